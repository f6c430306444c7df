#pragma once
// The runner's one window: a small progress window that starts a backup run on
// its first activation and ends the program when the run is over. The run itself
// is a job of the core (ExecucaoBackup.h) on a worker thread; the window only
// shows what the job tells it.
#include "Desfecho.h"

#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

class ImpressoraErroPadrao;
class ImpressoraJanela;
class Notificador;
class ProgressoEmSinais;
class QLabel;
class QProgressBar;
class SaidasProgresso;

class TFm_Executa : public QWidget {
    Q_OBJECT
public:
    // `semDisplay`: no one can see or answer the window; stage texts go to
    // standard error and no alert is shown.
    explicit TFm_Executa(bool semDisplay, QWidget* parent = nullptr);
    ~TFm_Executa() override;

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

    bool semDisplay_;
    std::unique_ptr<ImpressoraJanela> impressora_;
    std::unique_ptr<ProgressoEmSinais> sinais_;
    std::unique_ptr<ImpressoraErroPadrao> eco_;
    std::unique_ptr<SaidasProgresso> saidas_;
    std::vector<std::unique_ptr<Notificador>> notificadores_;
    std::optional<Desfecho> desfecho_;
    std::exception_ptr erro_;
};
