#pragma once
// The monitoring ping (transferencias/AvisoHttp): "<url>/start" as the run begins,
// then a POST of the outcome line to "<url>" when it went well or to
// "<url>/fail" when it failed. A run that never starts sends nothing, and that
// silence is what the monitor itself reports. A ping that fails changes nothing
// of the run: it is told on standard error and at the end of the run log line.
#include "Notificador.h"
#include "transferencias/AvisoHttp.h"

#include <QString>

#include <optional>

class NotificaMonitor : public Notificador {
public:
    explicit NotificaMonitor(TemposMonitor tempos = {}) : tempos_(tempos) {}
    // Each database's pings go to its own URL (AvisoURL of its section, or
    // Sistema's): one run's start and end to the URL its settings gave.
    void recomeca() override;
    void inicia(const Configuracao& cfg) override;
    // The end ping; its failure (or the start's) is the status's reason.
    std::optional<StatusAviso> antecipa(const Desfecho& desfecho) override;
    Resultado<> notifica(const Desfecho&) override { return {}; }
    // The monitor's period is the nightly run's: a point's ping every hour
    // would tell it the backup ran when only the points did.
    bool acompanhaPontos() const override { return false; }

private:
    // Tells standard error and keeps the reason for the line.
    void Falhou(const Falha& motivo);

    TemposMonitor tempos_;
    QString url_;          // without a final '/'; empty: no monitor
    std::optional<Falha> falhaInicio_;  // why the start ping failed, if it did
};
