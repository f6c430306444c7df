#include "nucleo/Trabalho.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace trabalho_detalhe {

void Inicia(QThread* fio, QObject* receptor, std::function<void()> entrega)
{
    // The receiver as the connection's context: destroyed, it takes the
    // delivery with it. Queued, so the delivery comes after whatever the work
    // posted to that thread while it ran.
    QObject::connect(fio, &QThread::finished, receptor, std::move(entrega), Qt::QueuedConnection);
    QObject::connect(fio, &QThread::finished, fio, &QObject::deleteLater);
    if (QCoreApplication* aplicacao = QCoreApplication::instance())
        QObject::connect(aplicacao, &QCoreApplication::aboutToQuit, fio, [fio] { fio->wait(); });
    fio->start();
}

}  // namespace trabalho_detalhe

void ExecutaNoFioDe(QObject* receptor, const std::function<void()>& acao)
{
    QPointer<QObject> vivo(receptor);
    if (!vivo)
        return;
    if (QThread::currentThread() == vivo->thread())
        acao();
    else
        QMetaObject::invokeMethod(vivo, acao, Qt::BlockingQueuedConnection);
}

void EnviaAoFioDe(const QPointer<QObject>& receptor, std::function<void()> acao)
{
    // By the application, which outlives every receiver: the receiver itself is
    // looked at only on its own thread, when the call arrives.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [receptor, acao = std::move(acao)] {
            if (receptor)
                acao();
        },
        Qt::QueuedConnection);
}
