#pragma once
// One start of the runner as a job no window owns: on a worker thread
// (nucleo/Trabalho) it backs up each database asked for in turn, in the file's
// order (ExecutaBackup: each with its own lock, line and notices; one failure
// never stops the next), and tells how it goes through signals, delivered on the
// job's own thread. A window, standard error or a test may watch it; none of
// them starts it, and the outcomes (--json, the exit code) are read off the job.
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

    // Only this database (Configuracao::Banco, as BancoDaOpcao gave it), not
    // every one of the file. Before inicia only.
    void soOBanco(const QString& banco);
    // Recovery points (ExecutaPonto) instead of full backups: of the database
    // soOBanco named, or else of each database whose Incremental is above 0
    // (each other one said so on standard error, and left out of the
    // outcomes). Before inicia only.
    void soPontos();
    // A progress sink called on the worker thread itself, beside the signals:
    // standard error's printer, whose lines must come out in order with the
    // outcome line the notifiers print there. Before inicia only.
    void acrescentaEco(SaidaProgresso* eco);
    // Starts the runs; a second call does nothing (one job, one start).
    void inicia();
    // The outcome of each database run, in the order they ran, once `concluido`
    // has been emitted; empty before, or when the job ended with an error no
    // stage caught.
    const QList<Desfecho>& desfechos() const { return desfechos_; }
    // The program's exit code: 0 when every run went well, 1 when any failed
    // (Desfecho::codigoSaida of each).
    int codigoSaida() const;

signals:
    void iniciado();
    // The progress of the runs (see progresso/SaidaProgresso.h), emitted on the
    // worker thread: a receiver on another thread gets it queued, in order, and
    // always before `concluido` or `erroInesperado`. Where the file holds more
    // than one database, or one further database runs alone, each stage text
    // begins with the name of the database being backed up ("FISCAL: ...").
    void etapa(const QString& texto);
    void tempo(int decorridos, int esperados);
    void bytes(qint64 feito, qint64 total);
    // Every run is over and every notifier has been told; the exit code.
    void concluido(int codigoSaida);
    // A run ended with an exception no stage caught (not a notifier's own
    // failure: the run reports that itself); for the crash reporter.
    void erroInesperado(std::exception_ptr erro);

private:
    class Progresso;

    QList<Desfecho> ExecutaTodos();

    QString pastaPrograma_;
    QString arquivoConfig_;
    QList<Notificador*> notificadores_;
    std::optional<QString> banco_;
    bool pontos_ = false;
    std::unique_ptr<Progresso> progresso_;
    SaidasProgresso saidas_;
    bool iniciado_ = false;
    QList<Desfecho> desfechos_;
};
