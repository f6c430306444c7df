#pragma once
// The restore window: rebuilds the database from a backup file or a runner's
// archive, after a last warning, and shows the outcome (gbak's report on failure).
// "Buscar no servidor" brings the archive back from an off-site destination
// first; an archive opens with the window's own "Senha do arquivo", filled from
// the settings, so one made with an older password still opens. "Pontos de
// recuperação" shows the moments of the last days that can be restored (the
// folder's, or the destinations'), full archives and nbackup points apart, and
// restores the one chosen (restauracao/RestauracaoPonto).
#include "configuracao/Configuracao.h"
#include "core/ContextoZozedad.h"
#include "restauracao/BuscaRemota.h"
#include "restauracao/RestauracaoPonto.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class TLinhaDoTempo;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class TFilenameEdit;
struct ResultadoRestauracao;

class TFm_Recupera : public QWidget {
    Q_OBJECT
public:
    // `valores` gives the settings as they stand when asked: gbak (GBAK), the
    // administrator's password (SYSDBAPass), the server (Host), the database
    // (Origem) and the backups' folder (Destino). It is asked each time the window
    // opens and again when a restore starts. `pastaPrograma` (with its separator)
    // holds restore.log and the scratch folder Restaura.
    TFm_Recupera(std::function<Configuracao()> valores, const QString& pastaPrograma, QWidget* parent = nullptr);

    // The CONFIG.ini the destinations read their accounts from; the one in
    // `pastaPrograma` unless set.
    void DefineArquivoConfiguracao(const QString& arquivo) { arquivoConfiguracao_ = arquivo; }
    // How the destinations of the settings are made (the composition root's);
    // this machine's unless set.
    void DefineDestinos(FabricaDestinos destinos) { destinos_ = std::move(destinos); }

    // The form afresh from the settings as they stand (each time the window opens).
    void PreencheFormulario();
    // "Buscar no servidor": lists the archives of the destinations on a worker
    // thread, the copies the rule of copies does not take for this program's
    // marked "não reconhecida" (restauracao/CopiasNossas), lets the operator
    // choose (TDialogoBusca: the newest copy of ours that passes, or one row,
    // also a marked one; all destinations or one), fetches and checks the
    // copies in turn on a worker thread until one reads whole
    // (BuscaAPrimeiraIntegra), its progress and each copy passed over on the
    // status line, then the last warning (naming the copies passed over and
    // why) and the restore, in which a copy gbak does not restore gives way to
    // the next (RestauraPrimeiraQueProva). The fetched copies are removed
    // afterwards, however it went (also when the warning is declined).
    void BuscaNoServidor();
    // "Mostrar pontos": lists on a worker thread the moments the source chosen
    // in CbOrigemPontos can restore (the Destino folder, or the destinations)
    // and shows those of the last days on the time line (LstPontos).
    void MostraPontos();
    // "Restaurar ponto": the moment chosen on the time line, after the last
    // warning (naming the moment and its files), restored on a worker thread
    // through the same guarded restore (RestauraAte): should it not pass its
    // proof, the older moments listed are tried in turn, and the note says
    // which moment was reached.
    void RestauraPontoEscolhido();
    // The restore the form asks for, after the last warning ("Recuperar backup").
    // It runs on a worker thread; its outcome is shown when it ends, and then
    // restauracaoTerminada is emitted.
    void Recupera();
    bool restaurando() const { return restaurando_; }
    void FechaRotina();
    // Enter moves to the next field as Tab does. True when the key was taken.
    bool TrataTecla(int tecla);

    QLabel* rotuloHost = nullptr;
    QLineEdit* caixaHost = nullptr;
    QLabel* rotuloBackup = nullptr;
    TFilenameEdit* FeBackup = nullptr;
    QLabel* rotuloBase = nullptr;
    TFilenameEdit* FeBase = nullptr;
    QPushButton* BtBuscar = nullptr;
    QLabel* rotuloSenhaZip = nullptr;
    QLineEdit* EdSenhaZip = nullptr;
    QCheckBox* correcaoVersao = nullptr;
    QLabel* LbCopia = nullptr;
    QComboBox* CbOrigemPontos = nullptr;  // "Pasta de backups", "Servidores"
    QPushButton* BtPontos = nullptr;
    TLinhaDoTempo* LstPontos = nullptr;
    QPushButton* BtRestaurarPonto = nullptr;
    QPushButton* botaoRecuperar = nullptr;
    QPushButton* botaoFechar = nullptr;
    // Under the outcome of a restore that went through: where the replaced
    // database was copied, a scratch database left behind.
    QLabel* LbNotas = nullptr;
    QPlainTextEdit* relatorio = nullptr;
    // Over the report on failure: "[ FALHA ]" and why, in one line.
    QLabel* LbMotivo = nullptr;
    // Under the report on failure: back to the form as it was filled in.
    QPushButton* BtVoltar = nullptr;
    void Volta();

signals:
    void restauracaoTerminada();
    // The time line was filled (or said why there is nothing to show).
    void pontosMostrados();
    // A search that ended without a restore: nothing found, the choice or the
    // last warning declined, or no copy that reads whole (the reason shown).
    void buscaTerminada();
    // Each text the status line shows, as it is shown.
    void statusMudou(const QString& texto);

protected:
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    bool restaurando_ = false;
    void Status(const QString& texto, const QColor& cor);
    void MostraFormulario();
    void MostraDesfecho(const ResultadoRestauracao& resultado);
    // The last warning, naming the database, the archive and its date, and the
    // newer copies passed over with why; true to go on.
    bool UltimoAviso(const QString& arquivo, const QString& data, const QStringList& puladas = {});
    // The restore the form asks for, of `backup`; a fetched copy is restored by
    // RestauraBuscado (and removed after).
    PedidoRestauracao PedidoDoFormulario(const Configuracao& valores) const;
    // `notasDaBusca` join the restore's notes (the copies passed over).
    void IniciaRestauracao(const PedidoRestauracao& pedido, const ArquivoBuscado& buscado,
                           const QStringList& notasDaBusca = {});
    // The same with how the restore is run on the worker.
    void IniciaRestauracao(const PedidoRestauracao& pedido,
                           std::function<ResultadoRestauracao(const PedidoRestauracao&)> restaura,
                           const QStringList& notasDaBusca);
    void Busca(const QList<ArquivoVisto>& copias);
    void Ocupa(bool ocupado);
    // Shows a worker's stage text on the status line, from any thread.
    std::function<void(const QString&)> StatusDoTrabalho();

    std::function<Configuracao()> valores_;
    QString pastaPrograma_;
    QString arquivoConfiguracao_;
    FabricaDestinos destinos_;
    QList<PontoEscolhido> pontos_;  // the moments on the time line, newest first
    QStackedLayout* paginas_ = nullptr;
    QWidget* formulario_ = nullptr;
    QWidget* falha_ = nullptr;
};
