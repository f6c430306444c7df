#include "procedimento/ExecucaoEmAndamento.h"

#include <QDir>
#include <QLockFile>

namespace {

// ".Vaultrun" + ("." + NOME for a further database) + `fim`.
QString NomeDoBanco(const QString& pastaPrograma, const QString& banco, const QString& fim)
{
    const QString nome = QStringLiteral(".Vaultrun") + (banco.isEmpty() ? QString() : QLatin1Char('.') + banco) + fim;
    return QDir(pastaPrograma).filePath(nome);
}

}

QString ArquivoTravaExecucao(const QString& pastaPrograma, const QString& banco)
{
    return NomeDoBanco(pastaPrograma, banco, QStringLiteral(".lock"));
}

QString ArquivoInicioExecucao(const QString& pastaPrograma, const QString& banco)
{
    return NomeDoBanco(pastaPrograma, banco, QStringLiteral(".inicio"));
}

bool ExecucaoEmAndamento(const QString& pastaPrograma, const QString& banco)
{
    // The probe is the runner's own test: whatever QLockFile counts as held (a
    // live holder, on this machine or another) stops a run, and a stale lock
    // does not. Taken for an instant and let go at once; a run starting in that
    // very instant is told another is in progress, as with any two starts at once.
    QLockFile trava(ArquivoTravaExecucao(pastaPrograma, banco));
    trava.setStaleLockTime(0);
    if (!trava.tryLock(0))
        return trava.error() == QLockFile::LockFailedError;
    trava.unlock();
    return false;
}
