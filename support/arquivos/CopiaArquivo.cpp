#include "arquivos/CopiaArquivo.h"

#include "plataforma/Plataforma.h"
#include "plataforma/TextoLocal.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace {

// Qt words some refused writes (a full disk among them) as "Unknown error"; the
// system's own reason is still in errno right after the call.
QString MotivoDaEscrita(const QSaveFile& saida)
{
    if (errno != 0)
        return DeTextoLocal(std::strerror(errno));
    return saida.errorString();
}

}

Resultado<> CopiaArquivo(const QString& origem, const QString& destino)
{
    auto falha = [&](const QString& motivo) {
        return Falha{QStringLiteral("Falha ao copiar %1 para %2: %3").arg(origem, destino, motivo)};
    };
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        return falha(entrada.errorString());
    // What it copies is a backup or an archive: owner-only, from its first moment.
    // A missing target is first created empty and owner-only, so QSaveFile's
    // temporary copy starts owner-only too (it starts world-readable for a new
    // name); an existing one is replaced by an owner-only file.
    ReservaSoDoDono reserva(destino);
    if (!reserva.ok())
        return falha(DeTextoLocal(std::strerror(errno)));
    // QSaveFile writes beside the target and renames on commit; nothing is left
    // behind when it is dropped without a commit. Unbuffered, so a write the disk
    // refuses fails right here with the system's own reason ("No space left on
    // device"), not later in a flush that words it as an unknown error.
    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return falha(saida.errorString());
    if (!DefineModo(saida.handle(), ModoSoDoDono))
        return falha(DeTextoLocal(std::strerror(errno)));
    QByteArray bloco;
    constexpr qint64 tamanhoBloco = 1 << 20;
    while (!entrada.atEnd()) {
        bloco = entrada.read(tamanhoBloco);
        if (bloco.isEmpty() && entrada.error() != QFileDevice::NoError)
            return falha(entrada.errorString());
        errno = 0;
        if (saida.write(bloco) != bloco.size())
            return falha(MotivoDaEscrita(saida));
    }
    if (entrada.error() != QFileDevice::NoError)
        return falha(entrada.errorString());
    errno = 0;
    if (!saida.flush())
        return falha(MotivoDaEscrita(saida));
    // commit() syncs the data to disk before the rename.
    errno = 0;
    if (!saida.commit())
        return falha(MotivoDaEscrita(saida));
    reserva.mantem();
    return {};
}
