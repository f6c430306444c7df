#include "agendamento/Crontab.h"

#include "agendamento/IntervaloPontos.h"

Resultado<QString> CitaParaCron(const QString& texto)
{
    if (texto.contains(QLatin1Char('\n')) || texto.contains(QLatin1Char('\r')))
        return Falha{QStringLiteral("O caminho \"%1\" tem uma quebra de linha: não cabe numa linha do crontab.").arg(texto),
                     {}, {}, TipoFalha::Comum};
    // In single quotes the shell takes every character as it is but the quote
    // itself, which is closed, given escaped and opened again. cron reads "\%"
    // as a '%' and leaves every other backslash for the shell.
    QString citado = texto;
    citado.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    citado = QLatin1Char('\'') + citado + QLatin1Char('\'');
    citado.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    return citado;
}

QString CamposCronDosPontos(int minutos)
{
    const PassoPontos passo = PassoDoIntervalo(minutos);
    if (passo.minutos > 0)
        return QStringLiteral("*/%1 * * * *").arg(passo.minutos);
    if (passo.horas == 1)
        return QStringLiteral("0 * * * *");
    if (passo.horas == 24)
        return QStringLiteral("0 0 * * *");
    return QStringLiteral("0 */%1 * * *").arg(passo.horas);
}

LinhasCrontab LinhasDoCrontab(const QList<AgendaDoBanco>& agendas, const QString& programaVaultrun)
{
    LinhasCrontab r;
    const Resultado<QString> programa = CitaParaCron(programaVaultrun);
    if (!programa) {
        r.falhas << programa.falha();
        return r;
    }
    for (const AgendaDoBanco& agenda : agendas) {
        if (agenda.recusa)
            r.falhas << *agenda.recusa;
        for (const QTime& t : agenda.horarios)
            r.linhas << QStringLiteral("%1 %2 * * * %3 --sem-janela --banco %4")
                            .arg(t.minute())
                            .arg(t.hour())
                            .arg(*programa, agenda.instancia);
    }
    // The recovery points after every full run's line: the administrator reads
    // the nightly runs first.
    for (const AgendaDoBanco& agenda : agendas) {
        if (agenda.recusaPontos)
            r.falhas << *agenda.recusaPontos;
        else if (agenda.pontos > 0)
            r.linhas << QStringLiteral("%1 %2 --sem-janela --incremental --banco %3")
                            .arg(CamposCronDosPontos(agenda.pontos), *programa, agenda.instancia);
    }
    return r;
}
