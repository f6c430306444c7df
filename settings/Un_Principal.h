#pragma once
// Zozedad's main window: every setting of CONFIG.ini on four tabs, checked and
// saved; from it the restore and history windows are opened. Its fields come from one table
// (CamposDaJanela): each row is built, filled, read back and given its place in
// the Tab order from there, so a setting the window shows is one row here beside
// its row in the settings table.
#include "configuracao/Configuracao.h"
#include "core/ContextoZozedad.h"
#include "core/Validacao.h"
#include "destinos/CampoJanela.h"

#include <QLatin1StringView>
#include <QWidget>

#include <functional>
#include <span>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TFm_Recupera;
class TPainelExecucao;
class TFm_Historico;

// The maker's web address at the end of both programs' captions.
inline constexpr const char* EnderecoFabricante = "www.vaultrun.com.br";

// A tab of the window. In order: Detalhes, the destinations' tabs in the order
// of their table (those declared after the notices aside), Avisos, then those.
struct AbaJanela {
    const char* nome;    // the page's object name
    const char* titulo;  // the tab's caption
};

std::span<const CampoJanela> CamposDaJanela();
std::span<const AbaJanela> AbasDaJanela();
// The place of `aba` among the window's tabs; -1 for none.
int IndiceDaAba(AbaConfiguracao aba);

class TFm_Principal : public QWidget {
    Q_OBJECT
public:
    // Everything it works with comes in `contexto` (the composition root's): the
    // CONFIG.ini it reads and writes; the folder (with its separator) of
    // restore.log, the scratch folder Restaura and the runner's registro.txt; the
    // destinations, the clock and the process runner it hands to its windows.
    explicit TFm_Principal(const ContextoZozedad& contexto, QWidget* parent = nullptr);
    // The same over this machine's destinations, clock and processes: a test's
    // own settings file and folder.
    TFm_Principal(const QString& arquivoConfig, const QString& pastaPrograma, QWidget* parent = nullptr);
    ~TFm_Principal() override;

    // The window made ready: the first tab, the version in the title, the boxes
    // filled from CONFIG.ini (the defaults where it has no value). A password an
    // editor changed in the file (Configuracao::SenhasAlteradas) comes empty,
    // marked "alterada fora do Zozedad: digite-a de novo", and a message names
    // them all once the window is up; a save is refused (ValidaConfiguracao)
    // until each is typed again.
    void CarregaConfiguracao();
    void SalvaConfiguracao();
    void AbreRestauracao();
    void AbreHistorico();
    void EscolhePasta(const QString& sufixo, QLineEdit* edit);
    // Enter moves to the next field as Tab does. True when the key was taken.
    bool TrataTecla(int tecla);

    const ContextoZozedad& Contexto() const { return contexto_; }

    // The settings as the boxes hold them now (passwords in clear); a password
    // an editor changed and nobody typed again stays in SenhasAlteradas.
    Configuracao ValoresDosCampos() const;

    // The field of a setting, by its key ("Host"); null for a key the window
    // does not show. Its kind is the row's: QLineEdit (Texto, Senha, Pasta,
    // Guardado), TFilenameEdit, QSpinBox, QCheckBox or QComboBox.
    QWidget* Campo(QLatin1StringView chave) const;

    // The folder browse; tests replace it.
    std::function<QString(QWidget* dono, const QString& titulo)> SelecionaPasta;

    QTabWidget* abas = nullptr;
    QPushButton* BtSalvar = nullptr;
    QPushButton* BtRestaurar = nullptr;
    QPushButton* BtHistorico = nullptr;

    TFm_Recupera* Fm_Recupera = nullptr;
    TPainelExecucao* PainelExecucao = nullptr;
    TFm_Historico* Fm_Historico = nullptr;

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    // A row of CamposDaJanela as built: the setting it holds, its field, and its
    // button (Pasta, Guardado and SenhaConfirmada rows only); a SenhaConfirmada
    // row's second box and its sentence.
    struct CampoMontado {
        const CampoJanela* linha;
        CampoDeConfiguracao membro;
        QWidget* campo;
        QPushButton* botao;
        QLineEdit* confirmacao = nullptr;
        QLabel* aviso = nullptr;
    };

    void MontaCampos();
    void LigaSenhaConfirmada(const CampoMontado& m);
    // Fills the fields from `c`; with `antes`, only those whose setting differs
    // between the two.
    void MostraValores(const Configuracao& c, const Configuracao* antes = nullptr);

    const ContextoZozedad contexto_;
    const QString arquivoConfig_;
    Configuracao lidos_;
    std::vector<CampoMontado> campos_;
};
