#pragma once
// One scheduled run as a job no window owns: it starts ExecutaBackup on a worker
// thread (nucleo/Trabalho) and tells how the run goes through signals, delivered
// on the job's own thread. A window, standard error or a test may watch it; none
// of them starts it, and the outcome (--json, the exit code) is read off the job.
// QtCore only: the program without a display runs it under a core application.
#include "Desfecho.h"
#include "progresso/SaidaProgresso.h"

#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

class Notificador;

class TrabalhoBackup : public QObject {
    Q_OBJECT
public:
    // The install folder, its CONFIG.ini and the notifiers in order (owned by
    // the caller, alive until the job has ended), as the program's main decided.
    TrabalhoBackup(QString pastaPrograma, QString arquivoConfig, QList<Notificador*> notificadores,
                   QObject* parent = nullptr);
    ~TrabalhoBackup() override;

    // A progress sink called on the worker thread itself, beside the signals:
    // standard error's printer, whose lines must come out in order with the
    // outcome line the notifiers print there. Before inicia only.
    void acrescentaEco(SaidaProgresso* eco);
    // Starts the run; a second call does nothing (one job, one run).
    void inicia();
    // The outcome once `concluido` has been emitted; empty before, or when the
    // run ended with an error no stage caught.
    const std::optional<Desfecho>& desfecho() const { return desfecho_; }

signals:
    void iniciado();
    // The progress of the run (see progresso/SaidaProgresso.h), emitted on the
    // worker thread: a receiver on another thread gets it queued, in order, and
    // always before `concluido` or `erroInesperado`.
    void etapa(const QString& texto);
    void tempo(int decorridos, int esperados);
    void bytes(qint64 feito, qint64 total);
    // The run is over and every notifier has been told.
    void concluido(const Desfecho& desfecho);
    // The run ended with an exception no stage caught (not a notifier's own
    // failure: the run reports that itself); for the crash reporter.
    void erroInesperado(std::exception_ptr erro);

private:
    class Progresso;

    QString pastaPrograma_;
    QString arquivoConfig_;
    QList<Notificador*> notificadores_;
    std::unique_ptr<Progresso> progresso_;
    SaidasProgresso saidas_;
    bool iniciado_ = false;
    std::optional<Desfecho> desfecho_;
};
