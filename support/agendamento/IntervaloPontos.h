#pragma once
// Incremental: the minutes between a database's recovery points (nbackup), 0
// for none. One rule, read here, for the settings' check, the systemd timers and
// the crontab lines alike. Only intervals a calendar can keep are taken: the
// points fall at the same minutes of every hour (a divisor of 60: 5, 6, 10,
// 12, 15, 20, 30, 60) or at the same hours of every day (a multiple of 60 that
// divides 1440: 120, 180, 240, 360, 480, 720, 1440), so that the timer, cron
// and the operator all count them from midnight alike. 7 minutes would drift
// across the hour (and cron cannot say it at all); under 5 minutes the point
// and its proof would not end before the next one starts.
#include "nucleo/Resultado.h"

#include <QList>
#include <QString>

// The intervals taken, in minutes, smallest first (0, off, apart).
QList<int> IntervalosDePontos();

// `minutos` when it is 0 or one of IntervalosDePontos(); refused otherwise, the
// sentence naming the value and every interval taken.
Resultado<int> LeIntervaloPontos(int minutos);

// How a calendar counts an interval taken: every `minutos` minutes from the
// start of each hour (below 60), or every `horas` hours from midnight.
struct PassoPontos {
    int minutos = 0;  // 5 .. 30, or 0 when counted in hours
    int horas = 0;    // 1 .. 24, or 0 when counted in minutes
};
// The step of an interval LeIntervaloPontos took (> 0).
PassoPontos PassoDoIntervalo(int minutos);
