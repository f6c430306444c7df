#include "NotificaAlerta.h"

#include "Desfecho.h"

#include <QMetaObject>
#include <QThread>

NotificaAlerta::NotificaAlerta(QObject* janela, std::function<void(const QString&)> mostra)
    : janela_(janela), mostra_(std::move(mostra))
{
}

void NotificaAlerta::notifica(const Desfecho& desfecho)
{
    if (!desfecho.falhou() || !desfecho.alerta || !janela_ || !mostra_)
        return;
    const QString texto = TextoAlerta(desfecho);
    if (QThread::currentThread() == janela_->thread())
        mostra_(texto);
    else
        QMetaObject::invokeMethod(janela_, [this, texto] { mostra_(texto); }, Qt::BlockingQueuedConnection);
}
