#include "procedimento/ExecucaoEmAndamento.h"

#include <QDir>
#include <QLockFile>

QString ArquivoTravaExecucao(const QString& pastaPrograma)
{
    return QDir(pastaPrograma).filePath(QStringLiteral(".Vaultrun.lock"));
}

QString ArquivoInicioExecucao(const QString& pastaPrograma)
{
    return QDir(pastaPrograma).filePath(QStringLiteral(".Vaultrun.inicio"));
}

bool ExecucaoEmAndamento(const QString& pastaPrograma)
{
    // The probe is the runner's own test: whatever QLockFile counts as held (a
    // live holder, on this machine or another) stops a run, and a stale lock
    // does not. Taken for an instant and let go at once; a run starting in that
    // very instant is told another is in progress, as with any two starts at once.
    QLockFile trava(ArquivoTravaExecucao(pastaPrograma));
    trava.setStaleLockTime(0);
    if (!trava.tryLock(0))
        return trava.error() == QLockFile::LockFailedError;
    trava.unlock();
    return false;
}
