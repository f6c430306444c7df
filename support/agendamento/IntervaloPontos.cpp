/*
 * Lists the recovery-point intervals a calendar can keep, checks an Incremental value against that
 * list, and splits a taken interval into a minute step or an hour step.
 */
#include "agendamento/IntervaloPontos.h"

#include <QStringList>

QList<int> IntervalosDePontos()
{
    QList<int> intervalos;
    // The divisors of 60 from 5 up give 5, 6, 10, 12, 15, 20, 30, 60. The hour loop starts at 2,
    // so 60 is not listed twice.
    for (int m = 5; m <= 60; ++m)
        if (60 % m == 0)
            intervalos << m;
    // h runs over 2, 3, 4, 6, 8, 12, 24, giving 120 through 1440.
    for (int h = 2; h <= 24; ++h)
        if (24 % h == 0)
            intervalos << h * 60;
    return intervalos;
}

Resultado<int> LeIntervaloPontos(int minutos)
{
    const QList<int> intervalos = IntervalosDePontos();
    if (minutos == 0 || intervalos.contains(minutos))
        return minutos;
    QStringList valores;
    for (int m : intervalos)
        valores << QString::number(m);
    // The last value is joined with "ou" rather than a comma, as in "…, 720 ou 1440 minutos".
    const QString ultimo = valores.takeLast();
    return Falha{QStringLiteral("Pontos de recuperação a cada %1 minutos não cabem no relógio: use 0 (desligado) "
                                "ou %2 ou %3 minutos.")
                     .arg(minutos)
                     .arg(valores.join(QStringLiteral(", ")), ultimo),
                 {}, {}, TipoFalha::Comum};
}

PassoPontos PassoDoIntervalo(int minutos)
{
    // Example: 30 gives {30, 0}, 60 gives {0, 1}, 720 gives {0, 12}.
    return minutos < 60 ? PassoPontos{minutos, 0} : PassoPontos{0, minutos / 60};
}
