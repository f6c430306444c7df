#pragma once
// Who hears how a run ended. The run calls every notifier of its list once with
// its outcome, in order: first those that only write (the run log line, standard
// error), then it lets the run lock go, then those that wait for a person (the
// alert), so that an alert nobody answers holds nothing a later run needs.
#include <QString>

struct Desfecho;

class Notificador {
public:
    virtual ~Notificador() = default;
    virtual void notifica(const Desfecho& desfecho) = 0;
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
