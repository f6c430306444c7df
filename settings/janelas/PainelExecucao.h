#pragma once
// "Executar backup agora" on the settings window: the button, and the line under
// the tabs that shows the run's stages and then its outcome (green when it went
// well, red otherwise). The run is ExecucaoAgora's; this only shows what it says.
// Nothing of the window is saved first: the run reads CONFIG.ini as it stands.
#include "plataforma/Plataforma.h"

#include <QWidget>

#include <functional>

class ExecucaoAgora;
class QLabel;
class QPushButton;

class TPainelExecucao : public QWidget {
    Q_OBJECT
public:
    // `pastaPrograma`: the folder of the runner program and its CONFIG.ini;
    // `executor`: how the runner is run.
    TPainelExecucao(const QString& pastaPrograma, ExecutorDeProcessos executor, QWidget* parent = nullptr);
    ~TPainelExecucao() override;

    // Whether the window may close now. While a run is in progress the operator
    // is asked: waiting keeps the window open; interrupting ends the run.
    bool PodeFechar();

    // Which database the button runs: its name ("" for the first), or why it
    // cannot run now (a database not saved yet is not in CONFIG.ini, which is
    // what the run reads). The window sets it; unset, the first database.
    struct BancoDaExecucao {
        QString banco;
        QString recusa;  // empty: it can run
    };
    std::function<BancoDaExecucao()> Banco;

    // The button is placed by the window, in its row of buttons.
    QPushButton* BtExecutarAgora = nullptr;
    QLabel* LbExecucao = nullptr;
    ExecucaoAgora* Execucao = nullptr;

private:
    void BtExecutarAgoraClick();
    void Mostra(const QString& texto, const char* cor);
};
