#pragma once
// Each database of a CONFIG.ini with its times of day (its own Horario, or
// Sistema's when its section gives none) and the minutes between its recovery
// points (Incremental, likewise), as the timers and the crontab lines are made
// from them.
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
    // Minutes between its recovery points (Vaultrun --incremental); 0: none,
    // and 0 when refused.
    int pontos = 0;
    // Why its Incremental is no interval a timer keeps (no count as the file
    // holds it, NumeroDaChave, or outside LeIntervaloPontos), with
    // the database named. Apart from `recusa`: each schedule stands on its own.
    std::optional<Falha> recusaPontos = std::nullopt;
};

// "Sistema" for the first database, its own name otherwise.
QString InstanciaDoBanco(const QString& banco);

// Every database of `arquivo` (BancosDoArquivo), in file order.
QList<AgendaDoBanco> AgendasDoArquivo(const QString& arquivo);
