#pragma once
// A backup run started by hand from the settings tool: the runner program that
// stands beside it (Vaultrun, the same program a scheduler starts) as a child
// process, with "--sem-janela" so that it opens no window and puts up no alert
// of its own, and "--json" so that it tells its outcome as data. The child
// prints its stage lines on standard error, read as they come and shown as they
// stand; its outcome is the JSON line of its standard output
// (registro/ResultadoExecucao), read once it has ended, on the thread this lives
// on. The run is the child's: its run log line, lock and notices are those of
// any run.
#include "plataforma/Plataforma.h"
#include "registro/ResultadoExecucao.h"

#include <QObject>
#include <QProcess>
#include <QString>

class ExecucaoAgora : public QObject {
    Q_OBJECT
public:
    // `pastaPrograma`: the folder of the runner program and its CONFIG.ini.
    explicit ExecucaoAgora(const QString& pastaPrograma = PastaPrograma(), QObject* parent = nullptr);
    ~ExecucaoAgora() override;

    // Starts the run unless one is in progress (then `recusada` says so and
    // nothing is started) or the runner cannot be started. True when started.
    bool inicia();
    bool emAndamento() const;
    // Ends the child at once (the operator closes the tool mid-run and says so):
    // the run's lock and record stay behind, and the next run reports it as
    // interrupted.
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
    void leErros();
    void trataLinha(const QByteArray& bytes);
    void conclui(int codigo, QProcess::ExitStatus estado);
    void falhaAoIniciar(QProcess::ProcessError erro);

    QString pasta_;
    QProcess* processo_ = nullptr;
    QByteArray resto_;   // a line of standard error not yet ended
    QByteArray saida_;   // standard output, whole
    QString ultima_;     // the last stage line read
};
