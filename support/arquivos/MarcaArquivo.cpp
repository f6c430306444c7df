#include "arquivos/MarcaArquivo.h"

#include <QCryptographicHash>
#include <QFile>

std::optional<MarcaArquivo> MarcaDoArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash resumo(QCryptographicHash::Sha256);
    // addData(QIODevice*) cannot tell a read error from the end of the file:
    // the bytes read are counted against the size instead.
    qint64 lidos = 0;
    QByteArray bloco(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = arquivo.read(bloco.data(), bloco.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        resumo.addData(QByteArrayView(bloco.constData(), n));
        lidos += n;
    }
    return MarcaArquivo{lidos, resumo.result().toHex()};
}
