#pragma once
// Zozedad's main window: the databases of CONFIG.ini in a list at the top, and
// every setting of the chosen one on the tabs, checked and saved; from it the
// restore and history windows are opened, and a run started, for that database. Its fields come from one table
// (CamposDaJanela): each row is built, filled, read back and given its place in
// the Tab order from there, so a setting the window shows is one row here beside
// its row in the settings table.
#include "configuracao/Configuracao.h"
#include "core/ContextoZozedad.h"
#include "core/Validacao.h"
#include "destinos/CampoJanela.h"

#include <QLatin1StringView>
#include <QWidget>

#include <QSet>

#include <functional>
#include <optional>
#include <span>
#include <vector>

class QLabel;
class QListWidget;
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

    // The databases (Un_PrincipalBancos.cpp). The list holds Sistema first, then
    // each [Banco:NOME] of the file in its order, then a database added or
    // duplicated and not saved yet. The tabs show the chosen one; for a further
    // database, a field whose key its section does not set shows Sistema's value
    // in grey, with "herdado de Sistema" in its tip, until the operator changes
    // it; its context menu takes it back to Sistema's. Saving writes Sistema
    // whole, or a further database's own keys only.
    //
    // The chosen database: its name, "" for Sistema.
    QString BancoEscolhido() const { return banco_; }
    // Chooses database `nome` ("Sistema" or "" for the first) as a click on the list does: with edits
    // not saved the operator is asked first, and may keep editing. True when it
    // is the chosen one afterwards.
    bool EscolheBanco(const QString& nome);
    // Asks a name (RecusaNomeDeBanco, and none the file or the list has already)
    // and shows a new database, not saved yet, with only Origem to fill in.
    void AdicionaBanco();
    // The same, with the chosen database's own keys (Origem among them) copied.
    void DuplicaBanco();
    // Renames the chosen further database: its section's header, in one write of
    // the file; every key and line under it stays.
    void RenomeiaBanco();
    // Removes the chosen further database's section after asking. Its archives
    // and copies stay where they are.
    void RemoveBanco();
    // Whether the field of `chave` shows Sistema's value for the chosen database.
    bool Herdado(QLatin1StringView chave) const;
    // The field of `chave` back to Sistema's value, and the key off the chosen
    // further database's own (its context menu's "Usar o valor de Sistema").
    void HerdaDeSistema(QLatin1StringView chave);
    // Whether the window holds something the file does not: a field changed, a
    // key taken or given back, a database not saved yet.
    bool HaAlteracoes() const;
    // The name of a database asked (title, suggested text); nothing when the
    // operator gives up. Tests replace it.
    std::function<std::optional<QString>(QWidget* dono, const QString& titulo, const QString& sugestao)> PedeNome;

    QListWidget* LstBancos = nullptr;
    QPushButton* BtAdicionarBanco = nullptr;
    QPushButton* BtDuplicarBanco = nullptr;
    QPushButton* BtRenomearBanco = nullptr;
    QPushButton* BtRemoverBanco = nullptr;
    // The chosen database's next scheduled run (ContextoZozedad::proximaExecucao);
    // hidden when it is not known.
    QLabel* LbProximaExecucao = nullptr;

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
    QWidget* MontaBancos();
    // The list afresh from the file (and the database not saved yet), `banco`
    // chosen in it, without the choice counting as the operator's.
    void PreencheLista(const QString& banco);
    // The tabs with database `banco` as the file has it.
    void MostraBanco(const QString& banco);
    // The tabs with `valores` of a database not in the file yet, whose own keys
    // are `chaves`.
    void MostraBancoNovo(const Configuracao& valores, const QStringList& chaves);
    // What every showing of a database does once lidos_ and proprias_ hold it:
    // the fields filled, a password an editor changed emptied and named, the
    // inherited fields marked, the values as shown kept to tell later edits by,
    // the next run.
    void ConcluiMostra();
    // True when the chosen database may be left: nothing unsaved, or the
    // operator lets it go (a database not saved yet is then dropped).
    bool PodeDeixarBanco();
    void TrocaBanco(int linha);
    // A name for a new or renamed database, asked until it is sound and unused
    // (`atual`: the database renamed, whose own name, in another case, is free).
    std::optional<QString> PedeNomeDeBanco(const QString& titulo, const QString& sugestao, const QString& atual);
    // The field of `m` marked as inherited or as the database's own.
    void MarcaHeranca(const CampoMontado& m);
    // The operator changed the field of `m`: its key becomes the database's own.
    void Alterado(const CampoMontado& m);
    void MenuDoCampo(const CampoMontado& m, QWidget* alvo, const QPoint& onde);
    // The keys a save of the chosen further database writes, in table order.
    QStringList ChavesAGravar() const;
    void MostraValor(const CampoMontado& m, const Configuracao& c);
    void MostraProximaExecucao();
    void LigaSenhaConfirmada(const CampoMontado& m);
    // Fills the fields from `c`; with `antes`, only those whose setting differs
    // between the two.
    void MostraValores(const Configuracao& c, const Configuracao* antes = nullptr);

    const ContextoZozedad contexto_;
    // Every database's times as the schedule last took them (at opening, or the
    // window's last change of them): a write that changes them is put into effect.
    QStringList agendasAplicadas_;
    void AtualizaAgendamento();
    const QString arquivoConfig_;
    Configuracao lidos_;
    std::vector<CampoMontado> campos_;

    QString banco_;                 // the chosen database ("" = Sistema)
    bool pendente_ = false;         // added or duplicated, not in the file yet
    Configuracao sistema_;          // Sistema's values, what a further database inherits
    QSet<QString> proprias_;        // the keys the chosen further database sets, as the table spells them
    QSet<QString> propriasLidas_;   // ... as shown, before any edit
    Configuracao mostrados_;        // the fields as shown, before any edit
    bool preenchendo_ = false;      // the window, not the operator, is filling the fields
};
