#pragma once
// The systemd side of the schedules. The package installs two template units,
// vaultrun@.service (runs `Vaultrun --banco %i`) and vaultrun@.timer; each
// database is one instance, vaultrun@<Sistema|NOME>.timer, whose times live in
// a drop-in this program writes, vaultrun@<INST>.timer.d/horario.conf, under
// the administrator's units folder. The plan (files, commands) is a value made
// apart from doing it, so what would run is seen and tested where systemctl
// cannot run.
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

// "*-*-* 02:30:00": one time of day as systemd's calendar reads it.
QString ExpressaoCalendario(const QTime& horario);

// The drop-in: OnCalendar= emptied (the template's 02:30 would stay besides),
// then one OnCalendar= per time.
QByteArray DropInDoHorario(const QList<QTime>& horarios);

// `pasta`/vaultrun@<instancia>.timer.d/horario.conf
QString CaminhoDropIn(const QString& pasta, const QString& instancia);

struct ArquivoAGravar {
    QString caminho;
    QByteArray conteudo;
};

struct PlanoSystemd {
    QList<ArquivoAGravar> gravar;  // one drop-in per database whose Horario is sound
    QStringList remover;           // drop-ins of databases no longer in the file
    QList<QStringList> comandos;   // systemctl's arguments, in the order they run
    QList<Falha> falhas;           // databases left as they were (a refused Horario)
};

// The plan for `agendas` in `pasta`: write each database's drop-in; remove the
// drop-in of every instance `pasta` holds one of that is no database now; then
// daemon-reload, enable --now each database's timer (a running one is re-armed
// by the reload with its new times), disable --now each removed one and, once
// every database has its own, the old single vaultrun.timer (it ran every
// database at 02:30: kept, it would run them twice). A database whose Horario
// is refused keeps its drop-in and timer as they are, and the old timer is left
// as it is too, since it may be all that backs that database up.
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
