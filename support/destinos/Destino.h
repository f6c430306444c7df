#pragma once
// A place an off-site copy of the archive goes to. The run sends the archive to
// each destination of its list in turn and keeps what each one answered; the run
// log line is formatted from those answers in one place.
#include <QString>

#include <functional>

class SaidaProgresso;

// What one destination did with the archive.
struct StatusCopia {
    QString destino;  // its short name, as the run log line shows it ("FTP", "Email")
    bool ok = false;
    // Its part of the run log line, without the leading "; ": "FTP OK",
    // "FTP: Authentication failed.", "Email sem conexão".
    QString texto;
    // No copy can go anywhere (the machine has no network): the destinations
    // after this one are not tried.
    bool interrompe = false;
};

class Destino {
public:
    virtual ~Destino() = default;
    virtual QString nome() const = 0;
    // Sends `arquivo` (a path) and says how it went; never throws. Stage texts and
    // byte counts go to `progresso`.
    virtual StatusCopia envia(const QString& arquivo, SaidaProgresso& progresso) = 0;
};

struct LeituraPorta;

// What a destination over one of the transfers does around its transport: no
// network → "<nome> sem conexão" (and nothing after it is tried); a port the
// settings cannot mean → its reason, never sent elsewhere (only a port's low 16
// bits would count) nor replaced by the default; otherwise the stage text, the
// byte counts to `progresso`, and the transport's "; "-prefixed text turned into
// data (ok when it is "; " + `textoOk`).
struct EnvioPorTransporte {
    QString nome;     // "FTP"
    QString etapa;    // "Enviando FTP"
    QString textoOk;  // "FTP OK"
};
StatusCopia EnviaPorTransporte(const EnvioPorTransporte& envio, const LeituraPorta& porta, SaidaProgresso& progresso,
                               const std::function<QString(std::function<void(qint64, qint64)> aoProgredir)>& transporte);
