#pragma once
// A backup run started by hand from the settings tool: the runner program that
// stands beside it (Vaultrun, the same program a scheduler starts) as a child
// process, with "--sem-janela" so that it opens no window and puts up no alert
// of its own, and "--json" so that it tells its outcome as data. The child is
// run by the process runner it is given (RodaProcesso: it dies with this
// program) on a worker thread (nucleo/Trabalho); it prints its stage lines on
// standard error, each handed to this object's thread as it comes and shown as
// it stands; its outcome is the JSON line of its standard output
// (registro/ResultadoExecucao), read once it has ended. The run is the child's:
// its run log line, lock and notices are those of any run.
#include "plataforma/Plataforma.h"
#include "registro/ResultadoExecucao.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

// The runner's arguments for a run of database `banco` ("" for the first, which
// the command line calls "Sistema"): no window, the outcome as JSON, that
// database alone.
QStringList ArgumentosDaExecucao(const QString& banco);

class ExecucaoAgora : public QObject {
    Q_OBJECT
public:
    // `pastaPrograma`: the folder of the runner program and its CONFIG.ini;
    // `executor`: how the child is run and waited for.
    ExecucaoAgora(const QString& pastaPrograma, ExecutorDeProcessos executor, QObject* parent = nullptr);
    ~ExecucaoAgora() override;

    // Starts the run of database `banco` ("" for the first) unless one is in
    // progress (then `recusada` says so and nothing is started) or the runner
    // cannot be started. True when started.
    bool inicia(const QString& banco = {});
    bool emAndamento() const;
    // Ends the child at once, with what it started (the operator closes the
    // tool mid-run and says so), and says nothing more of it: the run's lock
    // and record stay behind, and the next run reports it as interrupted.
    void interrompe();

    // The runner program this starts.
    QString programa() const;

signals:
    // A line the child printed on standard error, as it printed it.
    void etapa(const QString& texto);
    // The child's outcome, its exit code as the child ended (-1 when it
    // crashed). A child that ended without telling one gets a FALHA outcome
    // saying so, with the last line it printed.
    void terminou(const ResultadoExecucao& resultado);
    // The run did not happen: another run holds the lock (found before starting,
    // or told by the child), or the runner could not be started.
    void recusada(const QString& motivo);

private:
    void trataLinha(const QByteArray& bytes);
    void conclui(const ResultadoProcesso& processo);

    QString pasta_;
    ExecutorDeProcessos executor_;
    QPointer<QThread> fio_;                      // the worker waiting for the child
    std::shared_ptr<ParadaProcesso> parada_;     // how interrompe stops it
    quint64 vez_ = 0;                            // which run the lines and the end belong to
    QString ultima_;                             // the last stage line read
};
