#pragma once
// The schedules of every database of a CONFIG.ini put into effect: systemd
// timers on a package install, crontab lines to add on a hand install. What
// Zozedad --agendar does and the settings window's save calls.
#include "agendamento/AgendasDosBancos.h"
#include "nucleo/Falha.h"
#include "plataforma/Plataforma.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

enum class LadoAgendamento {
    Systemd,  // the package's template units schedule this install: drop-ins, systemctl
    Crontab,  // a hand install: the lines for root's crontab are told
};

// The system's units folders, where the package's template units are: the
// variable VAULTRUN_PASTA_SYSTEMD's folder (a test's) first, when set, then
// /etc/systemd/system, /lib/systemd/system, /usr/lib/systemd/system.
QStringList PastasUnidadesDoSistema();

// A package install is one whose template service, vaultrun@.service, stands
// in a system units folder and runs from `pastaPrograma` (its WorkingDirectory):
// a hand install on a machine that also has the package is still a hand
// install, and never enables timers that run another copy of the program. A
// hand install puts its units beside the programs, which no systemd reads.
LadoAgendamento LadoDaInstalacao(const QString& pastaPrograma,
                                 const QStringList& pastasSistema = PastasUnidadesDoSistema());

struct ProximaDoBanco {
    QString instancia;   // "Sistema" or NOME
    QDateTime quando;    // local time; invalid when it could not be computed
    std::optional<Falha> falha;
};

// A database that makes recovery points, and how often.
struct PontosDoBanco {
    QString instancia;
    int minutos;  // Incremental, > 0
};

struct ResultadoAgendamento {
    LadoAgendamento lado = LadoAgendamento::Crontab;
    // Systemd: where the drop-ins went, what was written and removed, and the
    // systemctl commands run and those still to run.
    QString pastaUnidades;
    QStringList gravados;
    QStringList removidos;
    bool systemdAtivo = false;
    QList<QStringList> executados;  // systemctl's arguments
    QList<QStringList> pendentes;   // not run (systemd is not running here) or failed
    // Crontab: the lines to add.
    QStringList linhasCrontab;
    // Each database's next run, in file order.
    QList<ProximaDoBanco> proximas;
    // The databases that make recovery points, in file order.
    QList<PontosDoBanco> pontos;
    QList<Falha> falhas;

    // Done: nothing failed and, on systemd's side, every command ran.
    bool feito() const { return falhas.isEmpty() && pendentes.isEmpty(); }
};

// Puts the schedules of `arquivo` into effect for the install in
// `pastaPrograma`: on systemd's side it writes the drop-ins under
// PastaUnidadesSystemd() and runs systemctl (root's work: the caller is root);
// on a hand install it only makes the lines. Every child runs through `executor`.
ResultadoAgendamento AplicaAgendamento(const QString& arquivo, const QString& pastaPrograma,
                                       const ExecutorDeProcessos& executor);

// What was done, as the operator reads it, one sentence or item a line (Zozedad
// --agendar prints it; the window may show it); the failures are apart, each
// its own Falha (`falhas`).
QStringList TextoDoAgendamento(const ResultadoAgendamento& r);
