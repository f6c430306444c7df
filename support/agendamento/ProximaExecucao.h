#pragma once
// When a database runs next, as systemd computes it: `systemd-analyze calendar`
// of its times (it works where systemd is not running, a hand install's
// machine included; cron starts at the same minutes).
#include "configuracao/Configuracao.h"
#include "nucleo/Resultado.h"
#include "plataforma/Plataforma.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTime>

// The earliest "Next elapse" of systemd-analyze calendar's answer `saida`:
// each block's "(in UTC):" line, or its "Next elapse:" line when that is in UTC
// already (the machine's zone is UTC). A QDateTime in UTC.
Resultado<QDateTime> LeProximaExecucao(const QByteArray& saida);

// The next of `horarios` after now, by systemd-analyze run through `executor`.
Resultado<QDateTime> ProximaExecucao(const QList<QTime>& horarios, const ExecutorDeProcessos& executor);

// The next run of the database `fonte` names (its Horario, or Sistema's).
Resultado<QDateTime> ProximaExecucaoDoBanco(const ArquivoDoBanco& fonte, const ExecutorDeProcessos& executor);
