/*
 * Shows the alert only for a failed run whose alerta is set, running mostra on janela's thread;
 * any other case, or a window that is gone, shows nothing, and the empty Resultado is returned
 * every time.
 */
#include "NotificaAlerta.h"

#include "Desfecho.h"
#include "nucleo/Trabalho.h"

NotificaAlerta::NotificaAlerta(QObject* janela, std::function<void(const QString&)> mostra)
    : janela_(janela), mostra_(std::move(mostra))
{
}

Resultado<> NotificaAlerta::notifica(const Desfecho& desfecho)
{
    if (!desfecho.falhou() || !desfecho.alerta || !janela_ || !mostra_)
        return {};
    const QString texto = TextoAlerta(desfecho);
    ExecutaNoFioDe(janela_, [this, &texto] { mostra_(texto); });
    return {};
}
