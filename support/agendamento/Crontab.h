#pragma once
// The hand-install side of the schedules: the lines the administrator adds to
// root's crontab (crontab -e), one per database and time of day.
#include "agendamento/AgendasDosBancos.h"
#include "nucleo/Resultado.h"

#include <QString>
#include <QStringList>

// `texto` as one word for the shell cron hands the command to (/bin/sh -c),
// with every '%' escaped as cron requires (an unescaped one ends the command).
// A line end cannot be put in a crontab line: refused.
Resultado<QString> CitaParaCron(const QString& texto);

struct LinhasCrontab {
    QStringList linhas;   // "30 2 * * * '/opt/x/Vaultrun' --sem-janela --banco Sistema"
    QList<Falha> falhas;  // the databases left out (a refused Horario), or the program's path
};

// The lines for `agendas`, each running `programaVaultrun` without a window on
// its database.
LinhasCrontab LinhasDoCrontab(const QList<AgendaDoBanco>& agendas, const QString& programaVaultrun);
