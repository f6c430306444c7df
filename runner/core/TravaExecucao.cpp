#include "TravaExecucao.h"

#include "plataforma/DataHora.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

TravaExecucao::TravaExecucao(const QString& pastaPrograma, const QString& banco)
    : trava_(ArquivoTravaExecucao(pastaPrograma, banco)), registroInicio_(ArquivoInicioExecucao(pastaPrograma, banco))
{
    // A run may last hours: only a lock whose process is gone counts as stale,
    // never one that is merely old.
    trava_.setStaleLockTime(0);
}

TravaExecucao::~TravaExecucao() { libera(); }

bool TravaExecucao::adquire(const QDateTime& inicio)
{
    if (!trava_.tryLock(0))
        return false;
    adquirida_ = true;

    // Only a lock holder ever writes or clears the record, so what is found here
    // was left by a holder whose process is gone.
    QFile anterior(registroInicio_);
    if (anterior.open(QIODevice::ReadOnly)) {
        const QDateTime quando = QDateTime::fromString(QString::fromLatin1(anterior.readAll().trimmed()), Qt::ISODate);
        // A record that cannot be read still says a run died; its start is then
        // the record's own time, written as that run began.
        interrompida_ = quando.isValid() ? quando : QFileInfo(anterior).lastModified();
    }

    QSaveFile registro(registroInicio_);
    if (registro.open(QIODevice::WriteOnly)) {
        registro.write(inicio.toString(Qt::ISODateWithMs).toLatin1() + '\n');
        registro.commit();
    }
    return true;
}

void TravaExecucao::libera()
{
    if (!adquirida_)
        return;
    QFile::remove(registroInicio_);
    trava_.unlock();
    adquirida_ = false;
}

QString TextoExecucaoInterrompida(const QDateTime& inicio)
{
    return QStringLiteral("Execução interrompida; iniciada ") + FormatoC(inicio);
}
