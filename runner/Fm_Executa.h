#pragma once
// The runner's one window: a small progress window that starts a backup run on
// its first activation and ends the program when the run is over. The run itself
// is a job of the core (ExecucaoBackup.h) on a worker thread; the window only
// shows what the job tells it.
#include "Desfecho.h"

#include <QList>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

class ImpressoraJanela;
class Notificador;
class ProgressoEmSinais;
class QLabel;
class QProgressBar;
class SaidaProgresso;
class SaidasProgresso;

class TFm_Executa : public QWidget {
    Q_OBJECT
public:
    explicit TFm_Executa(QWidget* parent = nullptr);
    ~TFm_Executa() override;

    // What the run started on activation is, as the program's main built it: the
    // install folder, its CONFIG.ini, the notifiers in order (owned by main), and
    // a second progress sink beside the window's (standard error's); may be null.
    void defineExecucao(QString pastaPrograma, QString arquivoConfig, QList<Notificador*> notificadores,
                        SaidaProgresso* eco);
    // The run's outcome once it has ended; empty before, or when it failed with
    // an error no stage caught.
    const std::optional<Desfecho>& desfecho() const { return desfecho_; }

    void FormCreate();
    void FormActivate();
    // Starts the run on a worker thread; once it has ended, the program is asked
    // to end with its exit code.
    void ExecutaBackup();
    // Places the window in the middle of the screen.
    void CentraNaTela();

    QLabel* LbCopia = nullptr;
    QProgressBar* barraProgresso = nullptr;
    QLabel* LbPrevisao = nullptr;

    bool Iniciado = false;

protected:
    bool event(QEvent* e) override;

private:
    void Conclui();
    // Hides the transfer's gauge and texts and clears them once the run is over.
    void EscondeProgresso();

    std::unique_ptr<ImpressoraJanela> impressora_;
    std::unique_ptr<ProgressoEmSinais> sinais_;
    std::unique_ptr<SaidasProgresso> saidas_;
    QString pastaPrograma_;
    QString arquivoConfig_;
    QList<Notificador*> notificadores_;
    std::optional<Desfecho> desfecho_;
    std::exception_ptr erro_;
};
