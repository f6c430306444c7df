#pragma once
// The run's metrics for the Prometheus node exporter's textfile collector:
// after each run, a file of the database's own in the folder of the setting
// Metricas: "vaultrun_<FILE>.prom" for the first database, as it always was
// (<FILE>: the database's file name, NomeBanco of Origem), and
// "vaultrun_<FILE>.<NOME>.prom" for a further one (ChaveDeEstadoDoBanco), which
// no other database's can be. Every series carries the label `database`: the
// first database's file name, as before a file could hold several databases (an
// upgraded installation's dashboards and alerts go on reading the same series),
// and a further database's NOME, as its run log line names it. The file is
// replaced whole (a temporary file in the same folder, then a rename),
// so the collector never reads half of it, and never read back. What only a good
// run knows (its time, its archive's size), the last measured gbak times and each
// place's last good copy are kept in the runner's state (FigurasGuardadas, in
// estado.ini) and told from there when the run failed; when each destination's
// copies were last proven is read from where the proofs keep it, so a run that
// proved nothing still tells it. A write that fails changes nothing of the run's
// verdict: it is told on standard error and at the end of the run log line
// ("Métricas: " + why).
//
// A database that makes recovery points (Vaultrun --incremental) writes the
// same file after each point: the point's own series (when the newest proven
// point was made, its level and size, and the interval they are made at) and
// everything else as the last full run left it (SeriesGuardadas); a full run
// writes the points' series as the last point run left them.
#include "Notificador.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// What the file says of one run.
struct Metricas {
    QString banco;  // the label `database`
    // The last full run: when it ended, Unix seconds (0: none known, both
    // series left out), and its verdict.
    qint64 ultimaExecucao = 0;
    bool sucesso = false;
    qint64 ultimoSucesso = 0;      // Unix seconds; 0: never
    qint64 tamanhoArquivo = 0;     // bytes of the last good run's archive
    double segundosBackup = 0;       // to the millisecond
    double segundosRestauracao = 0;
    qint64 arquivosGuardados = 0;  // this database's archives in Destino
    QList<QPair<QString, bool>> copias;  // ("ftp", ok), ("s3", ok), ("email", ok)
    // The last proof that passed of each destination ever proven, in Unix
    // seconds: ("FTP", when).
    QList<QPair<QString, qint64>> provas;
    // When each destination last took a copy, Unix seconds (0: never): this run's
    // time for a good copy, the one kept of the place's last good copy for a failed one.
    QMap<QString, qint64> ultimosEnvios;
    // The recovery points: when the newest proven one was made (Unix seconds,
    // 0: none), its level (-1: none; level and size are then left out) and
    // its archive's size, and the seconds between points (Incremental × 60,
    // 0: none are made), which an alert compares the point's age with.
    qint64 ultimoPonto = 0;
    int nivelPonto = -1;
    qint64 bytesPonto = 0;
    qint64 intervaloPontos = 0;
};

// The text of the file, in the Prometheus text format.
QString TextoMetricas(const Metricas& m);

class NotificaMetricas : public Notificador {
public:
    // `arquivoConfig`: the CONFIG.ini beside which the proofs of the off-site
    // copies are kept (ProvasGuardadas, in estado.ini); empty: none are told.
    explicit NotificaMetricas(QString arquivoConfig = {});
    void recomeca() override;
    void inicia(const Configuracao& cfg) override;
    // Writes the file; why it could not is the status's reason.
    std::optional<StatusAviso> antecipa(const Desfecho& desfecho) override;
    Resultado<> notifica(const Desfecho&) override { return {}; }

private:
    QString pasta_;    // empty: no metrics
    QString banco_;   // the database's file name: its archives and proofs are kept by it
    QString chave_;   // its figures and metrics file (ChaveDeEstadoDoBanco)
    QString rotulo_;  // the label `database`
    QString destino_;
    QStringList destinos_;  // the off-site destinations configured, as the line names them
    QStringList identidades_;  // which place each is, where its proofs are kept
    int intervaloPontos_ = 0;  // Incremental, minutes
    QString arquivoConfig_;
};
