#pragma once
// A place an off-site copy of the archive goes to. The run sends the archive to
// each destination of its list in turn and keeps what each one answered; the run
// log line is formatted from those answers in one place.
#include <QString>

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
