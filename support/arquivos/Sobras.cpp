#include "arquivos/Sobras.h"

#include "arquivos/NomeArquivo.h"
#include "plataforma/Plataforma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// One run's base name (the pruning's own pattern) followed by:
//  - .bkp, .log: gbak's backup and report; .bkp.tst: the test restore's scratch
//    database;
//  - .bkp.XXXXXX, .bkp.zip.XXXXXX (six letters): QSaveFile's name for a copy in
//    progress, where the file system cannot hold an unnamed file until the commit
//    (Windows, most network shares);
//  - hidden: ".<name>.bkp.zip.<base-36 number>", the archive Compacta builds
//    before giving it its name, and libzip's own file behind that one, the same
//    name plus six characters 0-9a-z (eight hex digits in libzip's Windows build).
// The database name is matched as the file system compares names: on a
// case-sensitive disk BASE and base are two databases; where case does not
// count they are one, whatever case a file was given.
QRegularExpression RegraSobras(const QString& nomeBanco)
{
    const QString execucao = QRegularExpression::wildcardToRegularExpression(
        PadraoExecucao(nomeBanco), QRegularExpression::UnanchoredWildcardConversion);
    return QRegularExpression(
        QStringLiteral("\\A(?:(?:%1)\\.(?:bkp|bkp\\.tst|log|bkp\\.%2|bkp\\.zip\\.%2)"
                       "|\\.(?:%1)\\.bkp\\.zip\\.[0-9a-z]{1,7}(?:\\.(?:[0-9a-z]{6}|[0-9a-f]{8}))?)\\z")
            .arg(execucao, QStringLiteral("[A-Za-z]{6}")),
        CaixaDosNomesDeArquivo() == Qt::CaseSensitive ? QRegularExpression::NoPatternOption
                                                      : QRegularExpression::CaseInsensitiveOption);
}

}

QStringList ApagaSobras(const QStringList& pastas, const QString& nomeBanco, const QDateTime& inicio)
{
    QStringList apagados;
    if (!inicio.isValid())
        return apagados;
    const QRegularExpression regra = RegraSobras(nomeBanco);
    for (const QString& pasta : pastas) {
        // QDir would take an empty path for the current folder.
        if (pasta.isEmpty())
            continue;
        const QFileInfoList achados = QDir(pasta).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& fi : achados) {
            if (fi.isSymLink() || !fi.isFile() || !regra.match(fi.fileName()).hasMatch())
                continue;
            // Modified since the start: this run's own, or those of a run that
            // started later (its failure is kept for inspection like any other).
            if (fi.lastModified() >= inicio)
                continue;
            if (QFile::remove(fi.filePath()))
                apagados << fi.filePath();
        }
    }
    return apagados;
}
