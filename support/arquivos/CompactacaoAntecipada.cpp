#include "arquivos/CompactacaoAntecipada.h"

#include "arquivos/Compacta.h"

#include <QFile>

CompactacaoAntecipada::CompactacaoAntecipada(QString arquivo, QString arquivoZip, QByteArray senha)
    : arquivo_(std::move(arquivo)), arquivoZip_(std::move(arquivoZip))
{
    temporario_ = std::async(std::launch::async, [a = arquivo_, z = arquivoZip_, s = std::move(senha)] {
        return PreparaArquivo(a, z, s);
    });
}

CompactacaoAntecipada::~CompactacaoAntecipada() { Descarta(); }

Resultado<> CompactacaoAntecipada::Publica()
{
    const Resultado<QString> temporario = temporario_.get();
    if (!temporario)
        return temporario.falha();
    return PublicaArquivo(*temporario, arquivo_, arquivoZip_);
}

void CompactacaoAntecipada::Descarta()
{
    if (!temporario_.valid())
        return;
    // A packing that failed left nothing behind; one that threw (out of memory)
    // neither, and a destructor must not throw it on.
    try {
        if (const Resultado<QString> temporario = temporario_.get())
            QFile::remove(*temporario);
    } catch (...) {
    }
}
