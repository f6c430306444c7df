#pragma once
// The monitoring ping over HTTP, in the healthchecks.io convention that Uptime
// Kuma's and Cronitor's compatible endpoints follow too: the setting AvisoURL
// names a check, and "<url>/start", "<url>", "<url>/fail" and "<url>/log" are
// its start, success, failure and "log an event, change nothing" endpoints. The
// run's pings (runner/core/NotificaMonitor) and the settings tool's test of the
// Avisos tab both go through here.
#include "nucleo/Resultado.h"

#include <QByteArray>
#include <QString>

struct TemposMonitor {
    int conexaoSegundos = 10;
    int totalSegundos = 30;  // the whole request, answer included
};

// The check's URL as the endpoints are built on it: AvisoURL without blanks at
// the ends and without final '/' (so "<url>/start" never holds "//"); empty: no
// monitor.
QString UrlDoMonitor(const QString& avisoUrl);

// One request to `url` (http or https): a POST of `corpo` (text/plain, UTF-8).
// Fails on anything but a 2xx answer.
Resultado<> EnviaPing(const QString& url, const QByteArray& corpo, const TemposMonitor& tempos);
