#pragma once
// Who hears how a run ended. The run tells the notifiers of its list in phases,
// each phase in list order: first every notifier may add a status of its own to
// the outcome (antecipa: the e-mail notice and the monitoring ping say whether
// they went), then those that only write are told (the run log line, standard
// error), then it lets the run
// lock go, then those that wait for a person (the alert), so that an alert nobody
// answers holds nothing a later run needs. A notifier that could not do its part
// returns its Falha: that is reported on standard error and fails the exit code;
// the others are told all the same.
// Before all of it, as soon as the settings are read, `inicia` tells every
// notifier that the run begins (the monitoring ping's start).
#include "nucleo/Resultado.h"
#include "registro/ResultadoExecucao.h"

#include <QString>

#include <optional>

struct Configuracao;
struct Desfecho;

class Notificador {
public:
    virtual ~Notificador() = default;
    // A run of one database is about to begin: what an earlier run (another
    // database's, told by the same notifiers) left must not reach this one,
    // which may never call inicia (the lock refused it). Nothing by default.
    virtual void recomeca() {}
    // The run begins with these settings; nothing by default.
    virtual void inicia(const Configuracao&) {}
    virtual Resultado<> notifica(const Desfecho& desfecho) = 0;
    // True when it may wait for someone to answer.
    virtual bool esperaPessoa() const { return false; }
    // False for one that follows the full runs alone and hears nothing of a
    // recovery point's run (Vaultrun --incremental).
    virtual bool acompanhaPontos() const { return true; }
    // The first phase, before anyone's notifica(): a notifier whose own outcome
    // belongs in the run's report does its work here and returns its status;
    // nothing when it had nothing to do. It sees the statuses of the notifiers
    // before it in the list.
    virtual std::optional<StatusAviso> antecipa(const Desfecho& desfecho)
    {
        (void)desfecho;
        return {};
    }
};

// Appends the run log line to `registro.txt` of the program folder. Its Falha,
// when the file cannot be written, names the file and why (nothing else would
// tell).
class NotificaRegistro : public Notificador {
public:
    explicit NotificaRegistro(QString pastaPrograma) : pasta_(std::move(pastaPrograma)) {}
    Resultado<> notifica(const Desfecho& desfecho) override;

private:
    QString pasta_;
};

// The outcome text on standard error, for runs nobody watches: "- OK - ...",
// led by "Base NOME " for a further database.
class NotificaErroPadrao : public Notificador {
public:
    Resultado<> notifica(const Desfecho& desfecho) override;
};
