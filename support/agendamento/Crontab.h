#pragma once
// The hand-install side of the schedules: the lines the administrator adds to
// root's crontab (crontab -e), one per database and time of day, and one per
// database that makes recovery points (Incremental).
#include "agendamento/AgendasDosBancos.h"
#include "nucleo/Resultado.h"

#include <QString>
#include <QStringList>

// `texto` as one word for the shell cron hands the command to (/bin/sh -c),
// with every '%' escaped as cron requires (an unescaped one ends the command).
// A line end cannot be put in a crontab line: refused.
Resultado<QString> CitaParaCron(const QString& texto);

// The five time fields of a line that runs every `minutos` minutes (an
// interval LeIntervaloPontos takes): "*/15 * * * *", "0 * * * *",
// "0 */2 * * *", "0 0 * * *".
QString CamposCronDosPontos(int minutos);

struct LinhasCrontab {
    // "30 2 * * * '/opt/x/Vaultrun' --sem-janela --banco Sistema", then
    // "*/15 * * * * '/opt/x/Vaultrun' --sem-janela --incremental --banco Sistema"
    QStringList linhas;
    // the schedules left out (a refused Horario or Incremental), or the program's path
    QList<Falha> falhas;
};

// The lines for `agendas`, each running `programaVaultrun` without a window on
// its database: its full runs at its times, then its recovery points.
LinhasCrontab LinhasDoCrontab(const QList<AgendaDoBanco>& agendas, const QString& programaVaultrun);
