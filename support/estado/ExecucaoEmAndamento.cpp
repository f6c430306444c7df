#include "estado/ExecucaoEmAndamento.h"

#include "plataforma/Relogio.h"
#include "estado/DiarioRestauracao.h"

#include <QDir>
#include <QLockFile>

#include <algorithm>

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

namespace {

// The probe is the holder's own test: whatever QLockFile counts as held (a
// live holder, on this machine or another) counts, and a stale lock does not.
// Taken for an instant and let go at once; a run starting in that very instant
// is told another is in progress, as with any two starts at once.
bool TravaViva(const QString& arquivo)
{
    QLockFile trava(arquivo);
    trava.setStaleLockTime(0);
    if (!trava.tryLock(0))
        return trava.error() == QLockFile::LockFailedError;
    trava.unlock();
    return false;
}

}

bool ExecucaoEmAndamento(const QString& pastaPrograma, const QString& banco)
{
    return TravaViva(ArquivoTravaExecucao(pastaPrograma, banco));
}

bool RestauracaoEmAndamento(const QString& pastaPrograma, const QString& banco)
{
    return TravaViva(ArquivoTravaRestauracao(pastaPrograma, banco));
}

ReservaContraExecucao::ReservaContraExecucao(const QString& pastaPrograma, const QString& banco)
    : trava_(ArquivoTravaExecucao(pastaPrograma, banco))
{
    // As the runner takes it: only a holder that is gone lets it go.
    trava_.setStaleLockTime(0);
}

ReservaContraExecucao::~ReservaContraExecucao()
{
    if (tomada_)
        trava_.unlock();
}

bool ReservaContraExecucao::toma(int esperaMs, Relogio& relogio)
{
    // A run ends when it ends: it is looked at again every quarter second
    // rather than waited on, so a restore asked just after a short point
    // starts as soon as the point is done.
    constexpr int Intervalo = 250;
    const qint64 fim = relogio.milissegundos() + std::max(esperaMs, 0);
    for (;;) {
        if (trava_.tryLock(0)) {
            tomada_ = true;
            return true;
        }
        if (trava_.error() != QLockFile::LockFailedError) {
            erro_ = true;
            return false;
        }
        const qint64 resta = fim - relogio.milissegundos();
        if (resta <= 0)
            return false;
        relogio.dorme(static_cast<int>(std::min<qint64>(resta, Intervalo)));
    }
}
