#pragma once
// Horario: the times of day a database is backed up, as the operator types
// them ("02:30" or "02:30, 12:30"). One rule, read here, for the settings'
// check, the systemd timers and the crontab lines alike.
#include "nucleo/Resultado.h"

#include <QList>
#include <QString>
#include <QTime>

// The times `texto` names, in its order: one or more H:MM or HH:MM (00:00 to
// 23:59) separated by commas, blanks around each allowed. Refused, with the
// sentence naming the bad part: an empty text, a part that is no such time, an
// empty part (two commas in a row, a comma at an end), the same time twice.
Resultado<QList<QTime>> LeHorarios(const QString& texto);

// "02:30,12:30": the times as the timers and the window show them, always two
// digits each.
QString TextoDosHorarios(const QList<QTime>& horarios);
