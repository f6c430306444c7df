#pragma once
// What each kind of run keeps for the metrics file the other kind writes. A
// database's one file (NotificaMetricas) is written whole by its full runs and
// by its recovery points (Vaultrun --incremental) alike, and never read back:
// a point run, every few minutes, must write again what the last full run said
// of itself (its end, its verdict, each destination's copy), and a full run what
// the newest proven point was. Both live in the runner's state (estado.ini,
// subject "Metricas", no place, the database's ChaveDeEstadoDoBanco), beside the
// figures FigurasGuardadas keeps:
//
//   [Metricas 5d1e...]
//   Identidade=
//   Banco=BASE
//   Execucao=2026-12-13T02:34:11Z 1
//   Copia1=ftp 1
//   Copia2=s3 0
//   Ponto=2026-12-13T14:00:02Z 1 1048576
#include "nucleo/Resultado.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

struct SeriesGuardadas {
    // The last full run: when it ended (invalid: none kept yet, as before the
    // first full run of a version that keeps it), whether it went well, and
    // each destination's copy as the metrics name it, ("ftp", ok), in order.
    QDateTime ultimaExecucao;
    bool sucesso = false;
    QList<QPair<QString, bool>> copias;
    // The newest recovery point that was made, proven and sent (a point run
    // that went well): when it was made (invalid: none yet), its nbackup level
    // and the size of its archive.
    QDateTime ultimoPonto;
    int nivelPonto = -1;
    qint64 bytesPonto = 0;
    bool operator==(const SeriesGuardadas&) const = default;
};

// What is kept for the database `chave` beside `arquivoConfig` (an empty one:
// nothing); a record missing or that does not read is as never kept.
SeriesGuardadas LeSeriesGuardadas(const QString& chave, const QString& arquivoConfig);

// Replaces it; fails with why the file refused the write.
Resultado<> GravaSeriesGuardadas(const QString& chave, const QString& arquivoConfig, const SeriesGuardadas& series);
