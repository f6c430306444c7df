/*
 * Sends the monitoring pings. inicia keeps the URL and sends the start ping, remembering why it
 * failed. antecipa sends the outcome line to the plain or /fail URL and returns a status whose
 * reason is the end ping's failure, or else the start's.
 */
#include "NotificaMonitor.h"

#include "Desfecho.h"
#include "Execucao.h"
#include "configuracao/Configuracao.h"

void NotificaMonitor::recomeca()
{
    url_.clear();
    // Cleared so one database's failed start is never reported on the next database's status.
    falhaInicio_.reset();
}

void NotificaMonitor::inicia(const Configuracao& cfg)
{
    url_ = UrlDoMonitor(cfg.AvisoURL);
    falhaInicio_.reset();
    if (url_.isEmpty())
        return;
    if (const Resultado<> ping = EnviaPing(url_ + QStringLiteral("/start"), {}, tempos_); !ping) {
        falhaInicio_ = ping.falha();
        Falhou(*falhaInicio_);
    }
}

std::optional<StatusAviso> NotificaMonitor::antecipa(const Desfecho& d)
{
    // An earlier run that died is told by its missing end ping, which the
    // monitor has already reported; this run's own outcome follows.
    if (url_.isEmpty() || d.tipo == TipoDesfecho::Interrompida)
        return {};
    // The body is the trimmed outcome text with control characters taken out, sent as UTF-8.
    const QString linha = TextoSemControles(TextoResultado(d).trimmed());
    const QString alvo = d.falhou() ? url_ + QStringLiteral("/fail") : url_;
    const Resultado<> ping = EnviaPing(alvo, linha.toUtf8(), tempos_);
    if (!ping)
        Falhou(ping.falha());
    // A good end ping still carries a failed start, so the status shows the start went unheard.
    return StatusAviso{TipoAviso::Monitor, ping ? falhaInicio_ : ping.falhaSeHouver()};
}

void NotificaMonitor::Falhou(const Falha& motivo)
{
    EscreveErroPadrao(TextoAviso({TipoAviso::Monitor, motivo}));
}
