#pragma once
// The systemd side of the schedules. The package installs two pairs of
// template units: vaultrun@.service (runs `Vaultrun --banco %i`) and
// vaultrun@.timer, the full runs; vaultrun-ponto@.service (runs `Vaultrun
// --incremental --banco %i`) and vaultrun-ponto@.timer, the recovery points.
// Each database is one instance of each, vaultrun@<Sistema|NOME>.timer and
// vaultrun-ponto@<Sistema|NOME>.timer, whose times live in a drop-in this
// program writes, <timer>.d/horario.conf, under the administrator's units
// folder; a database without points has no drop-in for them, and its points'
// timer is never enabled. The plan (files, commands) is a value made apart from
// doing it, so what would run is seen and tested where systemctl cannot run.
#include "agendamento/AgendasDosBancos.h"
#include "nucleo/Resultado.h"
#include "plataforma/Plataforma.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

// Where the drop-ins go: /etc/systemd/system, or the folder the variable
// VAULTRUN_PASTA_SYSTEMD names (a test's).
inline constexpr const char* PastaSystemdPadrao = "/etc/systemd/system";
QString PastaUnidadesSystemd();

// The name of the file, in each timer's drop-in folder, that this program owns.
inline constexpr const char* NomeDropInHorario = "horario.conf";

// "vaultrun@Sistema.timer", "vaultrun@FISCAL.timer".
QString TimerDaInstancia(const QString& instancia);
// "vaultrun-ponto@Sistema.timer": the database's recovery points.
QString TimerDePontosDaInstancia(const QString& instancia);

// "*-*-* 02:30:00": one time of day as systemd's calendar reads it.
QString ExpressaoCalendario(const QTime& horario);

// The drop-in: OnCalendar= emptied (the template's 02:30 would stay besides),
// then one OnCalendar= per time.
QByteArray DropInDoHorario(const QList<QTime>& horarios);

// `pasta`/vaultrun@<instancia>.timer.d/horario.conf
QString CaminhoDropIn(const QString& pasta, const QString& instancia);

// "*-*-* *:00/15:00" (every 15 minutes from the start of each hour),
// "*-*-* *:00:00" (each hour), "*-*-* 00/2:00:00" (every two hours from
// midnight), "*-*-* 00:00:00" (a day's): an interval of recovery points
// LeIntervaloPontos takes, as systemd's calendar reads it.
QString ExpressaoCalendarioPontos(int minutos);

// The points' drop-in: OnCalendar= emptied, then the interval's one line.
QByteArray DropInDosPontos(int minutos);

// `pasta`/vaultrun-ponto@<instancia>.timer.d/horario.conf
QString CaminhoDropInPontos(const QString& pasta, const QString& instancia);

struct ArquivoAGravar {
    QString caminho;
    QByteArray conteudo;
};

struct PlanoSystemd {
    // one drop-in per database whose Horario is sound, and one per database
    // whose Incremental asks for points
    QList<ArquivoAGravar> gravar;
    // drop-ins of databases no longer in the file, and of points turned off
    QStringList remover;
    QList<QStringList> comandos;   // systemctl's arguments, in the order they run
    QList<Falha> falhas;           // schedules left as they were (a refused Horario or Incremental)
};

// The plan for `agendas` in `pasta`: write each database's drop-in; remove the
// drop-in of every instance `pasta` holds one of that is no database now; then
// daemon-reload, enable --now each database's timer (a running one is re-armed
// by the reload with its new times), disable --now each removed one and, once
// every database has its own, the old single vaultrun.timer (it ran every
// database at 02:30: kept, it would run them twice). A database whose Horario
// is refused keeps its drop-in and timer as they are, and the old timer is left
// as it is too, since it may be all that backs that database up.
// The points likewise, after the full runs' commands: a database whose
// Incremental is above 0 gets its points' drop-in and timer enabled; one whose
// Incremental is 0, or that is gone, loses the drop-in `pasta` holds of it and
// has that timer disabled (a drop-in of this program is the mark that it
// enabled the timer: none, nothing to undo); a refused Incremental leaves the
// points' drop-in and timer as they are, and touches nothing else.
PlanoSystemd PlanejaSystemd(const QList<AgendaDoBanco>& agendas, const QString& pasta);

struct ResultadoSystemd {
    QStringList gravados;
    QStringList removidos;
    // True where systemd runs this machine (/run/systemd/system exists); when
    // not, the files are written all the same and no command runs.
    bool systemdAtivo = false;
    QList<QStringList> executados;  // systemctl's arguments of each command that went well
    QList<QStringList> pendentes;   // those not run (systemd not running) or that failed
    QList<Falha> falhas;
};

bool SystemdEmExecucao();

// Writes and removes the plan's files (0644: systemd reads them as any user),
// then, where systemd runs, runs each command through `executor`.
ResultadoSystemd AplicaPlanoSystemd(const PlanoSystemd& plano, bool systemdAtivo, const ExecutorDeProcessos& executor);
