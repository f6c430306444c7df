/*
 * Test helpers for scratch files and for disk faults: making folders, writing and reading whole
 * files, sorted listings, and permission bits. DiscoPequeno mounts a tmpfs through the mount
 * command when built and lazily unmounts it when destroyed, but only if the mount succeeded.
 * Mount, remount and unmount go through Executa, and mount and remount count as done only on exit
 * code 0.
 */
#include "apoio/Arquivos.h"

#include "apoio/Processos.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

QString PastaTeste(const QTemporaryDir& dir, const QString& sub)
{
    QString caminho = sub.isEmpty() ? dir.path() : dir.path() + QLatin1Char('/') + sub;
    QDir().mkpath(caminho);
    return caminho;
}

bool GravaArquivo(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure, which is how a LimiteDeArquivo cap shows up here.
    return f.write(bytes) == bytes.size();
}

QByteArray LeArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList ConteudoPasta(const QString& pasta)
{
    QStringList nomes = QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    nomes.sort();
    return nomes;
}

DiscoPequeno::DiscoPequeno(const QString& pasta, const QString& tamanho) : pasta_(pasta)
{
    QDir().mkpath(pasta);
    // mode=0777 lets any user write to the small disk.
    montado_ = ::Executa(QStringLiteral("mount"),
                         {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                          QStringLiteral("size=") + tamanho + QStringLiteral(",mode=0777"), QStringLiteral("tmpfs"), pasta})
        == 0;
}

bool DiscoPequeno::SomenteLeitura() const
{
    return ::Executa(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), pasta_}) == 0;
}

DiscoPequeno::~DiscoPequeno()
{
    // The -l flag detaches the mount even while files on it are still open.
    if (montado_)
        ::Executa(QStringLiteral("umount"), {QStringLiteral("-l"), pasta_});
}

int ModoDe(const QString& caminho)
{
    struct stat info {};
    if (::stat(QFile::encodeName(caminho).constData(), &info) != 0)
        return -1;
    // The mask keeps the permission bits along with setuid, setgid and sticky, and drops the file
    // type: a regular file's 0100644 gives 0644.
    return int(info.st_mode & 07777);
}
