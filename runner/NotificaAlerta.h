#pragma once
// The failure alert, for runs someone can see: a one-option choice dialog on the
// window thread. The run waits until the option is picked; it has already
// written its line and let its lock go by then.
#include "Notificador.h"

#include <QObject>
#include <QPointer>

#include <functional>

class NotificaAlerta : public Notificador {
public:
    // `mostra` shows the text and returns once answered; it runs on `janela`'s thread.
    NotificaAlerta(QObject* janela, std::function<void(const QString&)> mostra);
    Resultado<> notifica(const Desfecho& desfecho) override;
    bool esperaPessoa() const override { return true; }

private:
    QPointer<QObject> janela_;
    std::function<void(const QString&)> mostra_;
};
