#include "gbak/DiscoCheio.h"

#include <QDir>

#include <algorithm>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>

namespace {

// The tools' words for a write that found no room, each as they print it.
const QRegularExpression& Sinais()
{
    static const QRegularExpression sinais(
        QStringLiteral("Press return to reopen that file|Done with volume #|No space left on device|"
                       "free disk space exhausted|Not enough disk space|Disk quota exceeded|"
                       "There is not enough space on the disk|IO error writing[^\\n]*\\n[ \\t]*-Success"),
        QRegularExpression::CaseInsensitiveOption);
    return sinais;
}

}  // namespace

bool FaltouEspaco(QByteArrayView texto)
{
    return Sinais().match(QString::fromUtf8(texto.data(), texto.size())).hasMatch();
}

QString TextoBytesLivres(qint64 bytes)
{
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(std::max<qint64>(bytes, 0));
    return QLocale(QLocale::Portuguese, QLocale::Brazil)
        .formattedDataSize(bytes, bytes < 1000 * 1000 ? 0 : 1, QLocale::DataSizeSIFormat);
}

QString FraseDiscoCheio(const QString& pasta)
{
    // The folder's own file system: a mount point below the program's folder
    // (a small disk for the backups) has its own room.
    QStorageInfo disco(pasta);
    disco.refresh();
    const QString livres = disco.isValid() ? TextoBytesLivres(disco.bytesAvailable()) : QStringLiteral("? bytes");
    return QStringLiteral("disco cheio em %1 (restam %2 livres)").arg(QDir::toNativeSeparators(pasta), livres);
}

std::optional<Falha> FalhaDiscoCheio(const QString& pasta, const QList<QByteArray>& textos, const QString& original)
{
    for (const QByteArray& texto : textos) {
        if (!FaltouEspaco(texto))
            continue;
        if (!original.isEmpty())
            return Falha{FraseDiscoCheio(pasta), original};
        // The tool's own words in one line, as a run log line holds them.
        QString palavras = QString::fromLocal8Bit(texto).simplified();
        if (palavras.size() > 300)
            palavras = palavras.first(297) + QStringLiteral("...");
        return Falha{FraseDiscoCheio(pasta), palavras};
    }
    return std::nullopt;
}
