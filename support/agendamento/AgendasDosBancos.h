#pragma once
// Each database of a CONFIG.ini with its times of day (its own Horario, or
// Sistema's when its section gives none), as the timers and the crontab lines
// are made from them.
#include "nucleo/Falha.h"

#include <QList>
#include <QString>
#include <QTime>

#include <optional>

struct AgendaDoBanco {
    QString banco;       // empty: the first database ([Sistema])
    QString instancia;   // its name in a timer's instance and on --banco: "Sistema" or NOME
    QList<QTime> horarios;  // empty when refused
    // Why its Horario names no time (LeHorarios), with the database named.
    std::optional<Falha> recusa;
};

// "Sistema" for the first database, its own name otherwise.
QString InstanciaDoBanco(const QString& banco);

// Every database of `arquivo` (BancosDoArquivo), in file order.
QList<AgendaDoBanco> AgendasDoArquivo(const QString& arquivo);
