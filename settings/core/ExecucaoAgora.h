#pragma once
// A backup run started by hand from the settings tool: the runner program that
// stands beside it (Vaultrun, the same program a scheduler starts) as a child
// process, with "--sem-janela" so that it opens no window and puts up no alert
// of its own. The child prints its stage lines and its outcome line on standard
// error; this class reads them as they come, on the thread it lives on, and says
// what they mean. The run is the child's: its run log line, lock and notices are
// those of any run.
#include "plataforma/Plataforma.h"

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
    // A stage line of the child, as it printed it.
    void etapa(const QString& texto);
    // The child's outcome line without its leading "- " ("OK - ...", "FALHA - ..."),
    // and its exit code (-1 when it crashed).
    void terminou(const QString& desfecho, int codigo);
    // The run did not happen: another run holds the lock (found before starting,
    // or told by the child), or the runner could not be started.
    void recusada(const QString& motivo);

private:
    void leSaida();
    void trataLinha(const QByteArray& bytes);
    void conclui(int codigo, QProcess::ExitStatus estado);
    void falhaAoIniciar(QProcess::ProcessError erro);

    QString pasta_;
    QProcess* processo_ = nullptr;
    QByteArray resto_;   // a line not yet ended
    QString desfecho_;   // the last outcome line read
    QString ultima_;     // the last stage line read
};
