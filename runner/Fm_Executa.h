#pragma once
// The runner's one window: a small progress window that watches a backup run.
// The run is a job of the core (TrabalhoBackup) that the program's main starts
// once the window is shown; the window starts nothing and only shows what the
// job tells it.
#include <QWidget>

#include <memory>

class ImpressoraJanela;
class QLabel;
class QProgressBar;
class TrabalhoBackup;

class TFm_Executa : public QWidget {
    Q_OBJECT
public:
    explicit TFm_Executa(QWidget* parent = nullptr);
    ~TFm_Executa() override;

    // Shows the job's stages and progress, minimizes itself when it starts, and
    // clears the gauge once it is over.
    void acompanha(const TrabalhoBackup& trabalho);

    void FormCreate();
    // Places the window in the middle of the screen.
    void CentraNaTela();

    QLabel* LbCopia = nullptr;
    QProgressBar* barraProgresso = nullptr;
    QLabel* LbPrevisao = nullptr;

private:
    // Hides the transfer's gauge and texts and clears them once the run is over.
    void EscondeProgresso();

    std::unique_ptr<ImpressoraJanela> impressora_;
};
