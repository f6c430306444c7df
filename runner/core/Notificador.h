#pragma once
// Who hears how a run ended. The run calls `inicia` of every notifier once, as
// soon as the settings are read, then `notifica` once with its outcome, in the
// order of its list: first those that only write, then it lets the run lock go,
// then those that wait for a person (the alert), so that an alert nobody answers
// holds nothing a later run needs. Among those that only write, the list order
// is kept: a notifier's `aviso` is appended to the outcome before the next one
// hears it, so the ones that add to the line (the monitoring ping) come first and
// the run log line (NotificaRegistro) and standard error after them.
#include <QString>

struct Configuracao;
struct Desfecho;

class Notificador {
public:
    virtual ~Notificador() = default;
    // The run begins with these settings; nothing by default.
    virtual void inicia(const Configuracao&) {}
    virtual void notifica(const Desfecho& desfecho) = 0;
    // After `notifica`: a text for the end of the run log line, starting with
    // "; ", or empty.
    virtual QString aviso() const { return {}; }
    // True when it may wait for someone to answer.
    virtual bool esperaPessoa() const { return false; }
};

// Appends the run log line to `registro.txt` of the program folder. Throws Erro
// when the file cannot be written (nothing else would tell).
class NotificaRegistro : public Notificador {
public:
    explicit NotificaRegistro(QString pastaPrograma) : pasta_(std::move(pastaPrograma)) {}
    void notifica(const Desfecho& desfecho) override;

private:
    QString pasta_;
};

// The outcome text on standard error, for runs nobody watches.
class NotificaErroPadrao : public Notificador {
public:
    void notifica(const Desfecho& desfecho) override;
};
