/*
 * A Qt window that overwrites a database with a restored backup, by one of three routes: a backup
 * file named in the form, a copy fetched from the servers, or a recovery point picked on a time
 * line. Each route reads the settings anew through valores_, asks a last confirmation and then
 * hands the long work to IniciaTrabalho on a worker thread. Ocupa marks the window busy for each
 * piece of work, so only one runs at a time and the window cannot close mid-restore. Stage texts
 * return through StatusDoTrabalho, and questions return through the request's pergunta callback.
 * The outcome lands in MostraDesfecho, which keeps the form or switches the stacked layout to the
 * failure page.
 */
#include "Un_Recupera.h"

#include "restauracao/Restauracao.h"
#include "restauracao/CopiasNossas.h"
#include "restauracao/RestauracaoCandidatas.h"
#include "restauracao/RestauracaoPonto.h"
#include "janelas/CamposFoco.h"
#include "janelas/DialogoBusca.h"
#include "janelas/LinhaDoTempo.h"
#include "janelas/Confirma.h"
#include "janelas/Icones.h"
#include "janelas/Nomeado.h"
#include "janelas/TFilenameEdit.h"
#include "janelas/TeclaEnter.h"
#include "nucleo/Trabalho.h"
#include "plataforma/ErroPadrao.h"
#include "plataforma/TextoLocal.h"
#include "progresso/SaidaProgresso.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Green marks progress, success and cancellation in the status line; red marks a failure.
const QColor Verde(0, 128, 0);
const QColor Vermelho(255, 0, 0);

// The font arrives by value, so only the returned copy is bold; the widget changes only once it is
// given back through setFont.
QFont Negrito(QFont f)
{
    f.setBold(true);
    return f;
}

// A fetch's stages and byte counts as texts for the window's status line
// (called on the worker).
class ProgressoNaJanela : public SaidaProgresso {
public:
    // The callback runs on the worker thread; StatusDoTrabalho's callback queues each text back to
    // the window.
    explicit ProgressoNaJanela(std::function<void(const QString&)> mostra) : mostra_(std::move(mostra)) {}
    void etapa(const QString& texto) override
    {
        etapa_ = texto;
        // Resetting the last percentage makes the first percentage of a new stage show even when
        // it equals the previous stage's last one.
        ultimo_ = -1;
        mostra_(texto);
    }
    // Time reports are dropped; only stages and byte counts reach the window.
    void tempo(int, int) override {}
    void bytes(qint64 feito, qint64 total) override
    {
        // An unknown or zero total shows nothing and avoids dividing by zero.
        if (total <= 0)
            return;
        // Integer division truncates: 512 of 2048 bytes gives 25. Further reports that still round
        // to 25 are skipped below, so the window gets at most one text per percent.
        const int porcento = int(feito * 100 / total);
        if (porcento == ultimo_)
            return;
        ultimo_ = porcento;
        mostra_(QStringLiteral("%1 %2%").arg(etapa_).arg(porcento));
    }

private:
    std::function<void(const QString&)> mostra_;
    QString etapa_;
    int ultimo_ = -1;
};

// The copies to try, in order, as the operator chose in the list; none when
// the list was closed.
QList<ArquivoVisto> EscolheNoDialogo(QWidget* pai, const ArquivosVistos& vistos)
{
    // The list is modal, so exec blocks until the operator accepts or closes it.
    TDialogoBusca dialogo(vistos, pai);
    if (dialogo.exec() != QDialog::Accepted)
        return {};
    return dialogo.copiasATentar();
}

// A sentence of the core (lower case first) as a message box shows it.
QString Frase(QString texto)
{
    // The guard keeps index 0 from being read on an empty text. For example, "nenhum arquivo"
    // becomes "Nenhum arquivo".
    if (!texto.isEmpty())
        texto[0] = texto[0].toUpper();
    return texto;
}

}  // namespace

// The settings file is the program folder plus the file name with no separator added, so
// pastaPrograma must already end in one. destinos_ is the factory every worker uses to build the
// list of destinations; by default it is DestinosDe.
TFm_Recupera::TFm_Recupera(std::function<Configuracao()> valores, const QString& pastaPrograma, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      valores_(std::move(valores)),
      pastaPrograma_(pastaPrograma),
      arquivoConfiguracao_(pastaPrograma + QStringLiteral("CONFIG.ini")),
      destinos_([](const Configuracao& cfg, const QString& arquivo) { return DestinosDe(cfg, arquivo); })
{
    setObjectName(QStringLiteral("Fm_Recupera"));
    setWindowTitle(QStringLiteral("Recuperar backup"));

    formulario_ = new QWidget(this);
    rotuloHost = Nomeado(new QLabel(QStringLiteral("Host :"), formulario_), "rotuloHost");
    caixaHost = Nomeado(new QLineEdit(formulario_), "caixaHost");
    rotuloBackup = Nomeado(new QLabel(QStringLiteral("Informe arquivo de backup para recuperar :"), formulario_), "rotuloBackup");
    FeBackup = Nomeado(new TFilenameEdit(QStringLiteral("Arquivo de Backup (*)"), formulario_), "FeBackup");
    BtBuscar = Nomeado(new QPushButton(QStringLiteral("Buscar no servidor"), formulario_), "BtBuscar");
    BtBuscar->setIcon(Icone(QStringLiteral("folder-remote"), QStyle::SP_DriveNetIcon));
    BtBuscar->setAutoDefault(true);
    connect(BtBuscar, &QPushButton::clicked, this, &TFm_Recupera::BuscaNoServidor);
    rotuloBase = Nomeado(new QLabel(QStringLiteral("Informe nome da base de dados :"), formulario_), "rotuloBase");
    FeBase = Nomeado(new TFilenameEdit(QStringLiteral("Base de Dados FDB (*.FDB *.fdb)"), formulario_), "FeBase");
    rotuloSenhaZip = Nomeado(new QLabel(QStringLiteral("Senha do arquivo:"), formulario_), "rotuloSenhaZip");
    EdSenhaZip = Nomeado(new QLineEdit(formulario_), "EdSenhaZip");
    EdSenhaZip->setEchoMode(QLineEdit::Password);
    correcaoVersao = Nomeado(new QCheckBox(QStringLiteral("Aplicar correção para mudança de versão 2.1 > 2.5"), formulario_), "correcaoVersao");
    CbOrigemPontos = Nomeado(new QComboBox(formulario_), "CbOrigemPontos");
    CbOrigemPontos->addItems({QStringLiteral("Pasta de backups"), QStringLiteral("Servidores")});
    BtPontos = Nomeado(new QPushButton(QStringLiteral("Mostrar &pontos"), formulario_), "BtPontos");
    BtPontos->setAutoDefault(true);
    connect(BtPontos, &QPushButton::clicked, this, &TFm_Recupera::MostraPontos);
    LstPontos = new TLinhaDoTempo(formulario_);
    BtRestaurarPonto = Nomeado(new QPushButton(QStringLiteral("Restaurar p&onto"), formulario_), "BtRestaurarPonto");
    BtRestaurarPonto->setAutoDefault(true);
    // The button stays off until a point is selected on the time line.
    BtRestaurarPonto->setEnabled(false);
    connect(BtRestaurarPonto, &QPushButton::clicked, this, &TFm_Recupera::RestauraPontoEscolhido);
    connect(LstPontos, &QTreeWidget::itemSelectionChanged, this,
            [this] { BtRestaurarPonto->setEnabled(!restaurando_ && LstPontos->escolhido().has_value()); });
    LbCopia = Nomeado(new QLabel(formulario_), "LbCopia");
    botaoRecuperar = Nomeado(new QPushButton(QStringLiteral("&Recuperar backup"), formulario_), "botaoRecuperar");
    botaoRecuperar->setIcon(Icone(QStringLiteral("document-revert"), QStyle::SP_DialogApplyButton));
    botaoFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar rotina"), formulario_), "botaoFechar");
    botaoFechar->setIcon(Icone(QStringLiteral("window-close"), QStyle::SP_DialogCloseButton));
    // A failure's page: why, then the whole report.
    falha_ = new QWidget(this);
    LbMotivo = Nomeado(new QLabel(falha_), "LbMotivo");
    LbMotivo->setWordWrap(true);
    LbMotivo->setTextFormat(Qt::PlainText);
    LbMotivo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LbMotivo->setStyleSheet(QStringLiteral("color: %1;").arg(Vermelho.name()));
    relatorio = Nomeado(new QPlainTextEdit(falha_), "relatorio");
    relatorio->setReadOnly(true);
    BtVoltar = Nomeado(new QPushButton(QStringLiteral("&Voltar"), falha_), "BtVoltar");
    BtVoltar->setIcon(Icone(QStringLiteral("go-previous"), QStyle::SP_ArrowBack));
    BtVoltar->setAutoDefault(true);
    connect(BtVoltar, &QPushButton::clicked, this, &TFm_Recupera::Volta);
    auto* paginaFalha = new QVBoxLayout(falha_);
    paginaFalha->setContentsMargins(0, 0, 0, 0);
    paginaFalha->addWidget(LbMotivo);
    paginaFalha->addWidget(relatorio, 1);
    paginaFalha->addWidget(BtVoltar, 0, Qt::AlignLeft);
    LbNotas = Nomeado(new QLabel(formulario_), "LbNotas");
    LbNotas->setWordWrap(true);
    LbNotas->setTextFormat(Qt::PlainText);
    LbNotas->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // These are the fields that name what gets destroyed and from what, plus the status and
    // failure reason.
    for (QWidget* w : {static_cast<QWidget*>(caixaHost), static_cast<QWidget*>(FeBackup), static_cast<QWidget*>(FeBase),
                       static_cast<QWidget*>(LbCopia), static_cast<QWidget*>(LbMotivo)})
        w->setFont(Negrito(w->font()));
    for (QPushButton* b : {botaoRecuperar, botaoFechar}) {
        b->setAutoDefault(true);  // Enter on the focused button presses it
        b->setIconSize(QSize(24, 24));
        b->setMinimumSize(176, 39);
    }
    connect(botaoRecuperar, &QPushButton::clicked, this, &TFm_Recupera::Recupera);
    connect(botaoFechar, &QPushButton::clicked, this, &TFm_Recupera::FechaRotina);

    auto* campos = new QVBoxLayout(formulario_);
    for (QWidget* w : {static_cast<QWidget*>(rotuloHost), static_cast<QWidget*>(caixaHost), static_cast<QWidget*>(rotuloBackup)})
        campos->addWidget(w);
    auto* linhaBackup = new QHBoxLayout;
    linhaBackup->addWidget(FeBackup, 1);
    linhaBackup->addWidget(BtBuscar);
    campos->addLayout(linhaBackup);
    for (QWidget* w : {static_cast<QWidget*>(rotuloBase), static_cast<QWidget*>(FeBase), static_cast<QWidget*>(rotuloSenhaZip),
                       static_cast<QWidget*>(EdSenhaZip), static_cast<QWidget*>(correcaoVersao)})
        campos->addWidget(w);
    // The time line of the points: where from, the line, and its button.
    campos->addWidget(Nomeado(new QLabel(QStringLiteral("Pontos de recuperação :"), formulario_), "rotuloPontos"));
    auto* linhaPontos = new QHBoxLayout;
    linhaPontos->addWidget(CbOrigemPontos, 1);
    linhaPontos->addWidget(BtPontos);
    linhaPontos->addWidget(BtRestaurarPonto);
    campos->addLayout(linhaPontos);
    campos->addWidget(LstPontos, 1);
    // The status and the buttons share one line: the buttons cover the status
    // while they are shown, and it is read once they are hidden.
    auto* linha = new QGridLayout;
    // The status label spans both columns under the two buttons. Hiding the buttons, as each route
    // does while it works, uncovers the status.
    linha->addWidget(LbCopia, 0, 0, 1, 2);
    linha->addWidget(botaoRecuperar, 0, 0);
    linha->addWidget(botaoFechar, 0, 1);
    campos->addSpacing(8);
    campos->addLayout(linha);
    campos->addWidget(LbNotas);
    campos->addStretch();

    // A failure's reason and report fill the whole window.
    paginas_ = new QStackedLayout(this);
    paginas_->addWidget(formulario_);
    paginas_->addWidget(falha_);

    const QList<QWidget*> ordem{FeBackup, BtBuscar, FeBase, EdSenhaZip, correcaoVersao, CbOrigemPontos, BtPontos,
                                LstPontos, BtRestaurarPonto, botaoRecuperar, botaoFechar, caixaHost, relatorio, BtVoltar};
    // The tab order chains each widget to the next in the list, so Tab crosses from the form to
    // the failure page's widgets only through the list's order.
    for (qsizetype i = 1; i < ordem.size(); ++i)
        QWidget::setTabOrder(ordem[i - 1], ordem[i]);
    PreparaCampos(this);
    resize(560, 520);
}

void TFm_Recupera::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    // Only a show the program asks for refills the form. A spontaneous one, such as restoring a
    // minimised window, keeps what the operator typed.
    if (!evento->spontaneous())
        PreencheFormulario();
}

void TFm_Recupera::PreencheFormulario()
{
    // Settings are read fresh at each show, so changes made elsewhere appear the next time the
    // window opens.
    const Configuracao valores = valores_();
    FeBackup->InitialDir = valores.Destino;
    // The backup field always starts empty, and its file dialog opens in the configured
    // destination folder.
    FeBackup->setText(QString());
    FeBase->setText(valores.Origem);
    caixaHost->setText(valores.Host);
    // The archive password is stored in the local text encoding and converted for the box.
    // PedidoDoFormulario converts it back.
    EdSenhaZip->setText(DeTextoLocal(valores.ZipSenha));
    MostraFormulario();
}

void TFm_Recupera::MostraFormulario()
{
    // MostraFormulario undoes everything a finished or failed run leaves: the failure page, the
    // notes, the status and the hidden buttons.
    paginas_->setCurrentWidget(formulario_);
    LbMotivo->clear();
    LbNotas->clear();
    Status(QString(), Verde);
    botaoRecuperar->show();
    botaoFechar->show();
    BtBuscar->setEnabled(true);
    FeBackup->setFocus();
}

// The fields stay as they were: a wrong path or a missing password is mended
// and tried again without typing it all anew.
void TFm_Recupera::Volta() { MostraFormulario(); }

// Every status change is also emitted through statusMudou, including the empty text that clears
// it.
void TFm_Recupera::Status(const QString& texto, const QColor& cor)
{
    LbCopia->setText(texto);
    LbCopia->setStyleSheet(QStringLiteral("color: %1;").arg(cor.name()));
    emit statusMudou(texto);
}

// Returns true only when the operator picks the second option; closing the box counts as no.
bool TFm_Recupera::UltimoAviso(const QString& arquivo, const QString& data, const QStringList& puladas)
{
    // What is about to be destroyed and by what, as the operator can check it;
    // and the newer copies that were passed over, so the operator knows this is
    // not the newest and why.
    QString antes;
    // Lines are broken with '\r' here, like the rest of the message.
    if (!puladas.isEmpty())
        antes = QStringLiteral("Cópias mais novas puladas:\r") + puladas.join(QLatin1Char('\r')) + QStringLiteral("\r\r");
    // The database line is the host box text followed directly by the base path with its quotes
    // removed.
    return Confirma(QStringLiteral("ATENÇÃO! ÚLTIMO AVISO !!!\r\rEstá rotina irá DESTRUIR a base existente, sobrepondo com "
                                    "a base recuperada de um backup.\r\rBase de dados: %1\rArquivo de backup: %2\r"
                                    "Data do backup: %3\r\r%4Você tem CERTEZA que deseja continuar?")
                         .arg(caixaHost->text() + FeBase->text().remove(QLatin1Char('"')), arquivo, data, antes),
                     QStringLiteral("&Não! Verificar informações."), QStringLiteral("&SIM, processar arquivo."))
        == RespostaDialogo::Opcao2;
}

// PedidoDoFormulario builds the restore request from the form's fields and from the settings
// passed in, so a caller running later work must pass the same settings it uses elsewhere.
PedidoRestauracao TFm_Recupera::PedidoDoFormulario(const Configuracao& valores) const
{
    PedidoRestauracao pedido;
    pedido.gbak = valores.GBAK;
    pedido.senha = valores.SYSDBAPass;
    // The window's own box opens the archive; a sentence about a password that
    // does not open it names the box once it no longer holds the settings' one.
    pedido.senhaZip = ParaTextoLocal(EdSenhaZip->text());
    // The comparison is made in the local encoding, on the same form the settings hold. An
    // unchanged box yields Configuracao.
    pedido.origemSenhaZip =
        pedido.senhaZip == valores.ZipSenha ? OrigemSenhaZip::Configuracao : OrigemSenhaZip::Restauracao;
    pedido.backup = FeBackup->text();
    pedido.host = caixaHost->text();
    pedido.banco = FeBase->text();
    pedido.correcaoVersao = correcaoVersao->isChecked();
    pedido.pastaPrograma = pastaPrograma_;
    // The database's own journal, lock and scratch folder: a restore of one
    // database never touches another's.
    pedido.bancoConfigurado = valores.Banco;
    pedido.destino = valores.Destino;
    pedido.copiasAnteriores = valores.CopiasAntesRestauracao;
    // The chain is built from the settings and the settings file path, not from the form.
    pedido.cadeia = CadeiaDaConfiguracao(valores, arquivoConfiguracao_);
    return pedido;
}

std::function<void(const QString&)> TFm_Recupera::StatusDoTrabalho()
{
    // Stage texts reach the window queued, ahead of the work's outcome; a window
    // destroyed meanwhile gets none.
    return [vivo = QPointer<QObject>(this), this](const QString& texto) {
        // Each call posts one status update to the window's thread. The QPointer lets a destroyed
        // window receive nothing instead of a dangling call.
        EnviaAoFioDe(vivo, [this, texto] { Status(texto, Verde); });
    };
}

// restaurando_ also makes closeEvent refuse to close while any work is running, not just a
// restore.
void TFm_Recupera::Ocupa(bool ocupado)
{
    restaurando_ = ocupado;
    // One piece of work at a time: no restore starts under a search.
    BtBuscar->setEnabled(!ocupado);
    botaoRecuperar->setEnabled(!ocupado);
    BtPontos->setEnabled(!ocupado);
    // The point button comes back only if a point is still selected.
    BtRestaurarPonto->setEnabled(!ocupado && LstPontos->escolhido().has_value());
}

void TFm_Recupera::Recupera()
{
    // The warning and the backup date use the name without quotes or surrounding blanks, but the
    // field below only loses its quotes.
    const QString semAspas = FeBackup->text().remove(QLatin1Char('"')).trimmed();
    // Declining leaves the fields untouched and starts nothing.
    if (!UltimoAviso(semAspas, DataDoBackup(semAspas)))
        return;
    // The file dialog's habit of quoting names with blanks: quotes are no part of
    // a name.
    FeBackup->setText(FeBackup->text().remove(QLatin1Char('"')));
    FeBase->setText(FeBase->text().remove(QLatin1Char('"')));
    // The work lambda calls RestauraBuscado only when the fetched value is ok; here a default
    // value is passed.
    IniciaRestauracao(PedidoDoFormulario(valores_()), {});
}

// This overload turns a fetched archive into the restore function the general overload runs.
void TFm_Recupera::IniciaRestauracao(const PedidoRestauracao& pedidoFormulario, const ArquivoBuscado& buscado,
                                     const QStringList& notasDaBusca)
{
    IniciaRestauracao(
        pedidoFormulario,
        [buscado](const PedidoRestauracao& pedido) { return buscado.ok ? RestauraBuscado(pedido, buscado) : Restaura(pedido); },
        notasDaBusca);
}

void TFm_Recupera::IniciaRestauracao(const PedidoRestauracao& pedidoFormulario,
                                     std::function<ResultadoRestauracao(const PedidoRestauracao&)> restaura,
                                     const QStringList& notasDaBusca)
{
    // Hiding the buttons uncovers the status line the worker's stage texts fill.
    botaoRecuperar->hide();
    botaoFechar->hide();
    PedidoRestauracao pedido = pedidoFormulario;
    // The restore runs on a worker thread while this window keeps painting.
    pedido.etapa = StatusDoTrabalho();
    // A question of the restore is a dialog on this window's thread; the worker
    // waits for the answer. A window gone meanwhile answers with the safe option.
    pedido.pergunta = [vivo = QPointer<TFm_Recupera>(this)](const PerguntaRestauracao& pergunta) {
        bool prossegue = false;
        // By the application, so a window destroyed meanwhile is only looked at
        // on its own thread.
        ExecutaNoFioDe(qApp, [vivo, &pergunta, &prossegue] {
            if (vivo)
                prossegue = Confirma(pergunta.texto, pergunta.cancela, pergunta.prossegue) == RespostaDialogo::Opcao2;
        });
        return prossegue;
    };
    // The window turns busy before the work starts, so no second click can queue another run.
    Ocupa(true);
    IniciaTrabalho(
        this,
        [pedido, restaura] { return restaura(pedido); },
        [this, notasDaBusca](FimTrabalho<ResultadoRestauracao> fim) {
            // The window is freed before any error is rethrown, so the buttons return on every
            // outcome.
            Ocupa(false);
            if (fim.erro)
                std::rethrow_exception(fim.erro);
            ResultadoRestauracao resultado = *fim.valor;
            // Notes from the server search follow the restore's own notes.
            resultado.notas += notasDaBusca;
            // A nonzero signal means the program was asked to stop during the restore. The outcome
            // goes to standard error instead of the window, and the finish signal is emitted
            // before the event loop ends.
            if (resultado.sinal != 0) {
                // The program was asked to end: it does, now that the restore
                // has undone its work, saying how it stands on standard error.
                EscreveLinhaNoErroPadrao(QStringLiteral("Zozedad: ")
                                         + (resultado.restaurado() ? QStringLiteral("[ Backup Restaurado. ]") : resultado.motivo()));
                for (const QString& nota : resultado.notas)
                    EscreveLinhaNoErroPadrao(QStringLiteral("Zozedad: ") + nota);
                emit restauracaoTerminada();
                // The event loop returns 1 whatever the restore's outcome.
                QCoreApplication::exit(1);
                return;
            }
            MostraDesfecho(resultado);
            emit restauracaoTerminada();
        });
}

// BuscaNoServidor lists the servers on the worker. Then, on the window's thread, it lets the
// operator choose copies and passes them to Busca, which fetches and restores.
void TFm_Recupera::BuscaNoServidor()
{
    const Configuracao valores = valores_();
    Status(QStringLiteral("[ Listando arquivos nos servidores ]"), Verde);
    Ocupa(true);
    const QString arquivoConfiguracao = arquivoConfiguracao_;
    IniciaTrabalho(
        this,
        [valores, arquivoConfiguracao, fabrica = destinos_] {
            ListaDestinos destinos = fabrica(valores, arquivoConfiguracao);
            ArquivosVistos vistos = ArquivosNosDestinos(destinos);
            // The listing is judged against the current time and the records the destinations keep
            // for this database's name.
            AplicaRegra(vistos, {QDateTime::currentDateTime(),
                                 RegistrosDosDestinos(destinos, NomeBanco(valores.Origem), arquivoConfiguracao)});
            return vistos;
        },
        [this](FimTrabalho<ArquivosVistos> fim) {
            Ocupa(false);
            Status(QString(), Verde);
            if (fim.erro)
                std::rethrow_exception(fim.erro);
            const ArquivosVistos& vistos = *fim.valor;
            // Nothing to choose from: why (a listing that failed is never "no archive").
            if (vistos.arquivos.isEmpty()) {
                // An empty second option gives the box a single Ok button.
                Confirma(Frase(SemArquivos(vistos)), QStringLiteral("&Ok"), QString());
                emit buscaTerminada();
                return;
            }
            const QList<ArquivoVisto> copias = EscolheNoDialogo(this, vistos);
            // A closed list ends the search with nothing changed.
            if (copias.isEmpty()) {
                emit buscaTerminada();
                return;
            }
            Busca(copias);
        });
}

void TFm_Recupera::MostraPontos()
{
    const Configuracao valores = valores_();
    // Index 1 is "Servidores"; any other index lists the backup folder.
    const bool servidores = CbOrigemPontos->currentIndex() == 1;
    const QString pasta = PastaDeUso(valores.Destino, pastaPrograma_);
    Status(servidores ? QStringLiteral("[ Listando arquivos nos servidores ]")
                      : QStringLiteral("[ Listando a pasta de backups ]"),
           Verde);
    Ocupa(true);
    const QString arquivoConfiguracao = arquivoConfiguracao_;
    IniciaTrabalho(
        this,
        [valores, arquivoConfiguracao, servidores, pasta, fabrica = destinos_] {
            std::pair<LugaresVistos, ContextoCopias> vistos;
            vistos.second.agora = QDateTime::currentDateTime();
            if (servidores) {
                ListaDestinos destinos = fabrica(valores, arquivoConfiguracao);
                vistos.first = ArquivosEPontosNosDestinos(destinos);
                vistos.second.registros = RegistrosDosDestinos(destinos, NomeBanco(valores.Origem), arquivoConfiguracao);
            } else {
                // The folder counts as the one place asked, even when it holds nothing.
                vistos.first.perguntados = 1;
                vistos.first.lugares << ArquivosEPontosNaPasta(pasta, NomeBanco(valores.Origem));
            }
            return vistos;
        },
        [this, pasta](FimTrabalho<std::pair<LugaresVistos, ContextoCopias>> fim) {
            Ocupa(false);
            Status(QString(), Verde);
            if (fim.erro)
                std::rethrow_exception(fim.erro);
            const LugaresVistos& vistos = fim.valor->first;
            const QList<PontoEscolhido> pontos = PontosParaRestaurar(vistos.lugares, pasta, fim.valor->second);
            // The whole line is kept, because RestauraPontoEscolhido takes its fallback points
            // from it in this order.
            pontos_ = pontos;
            LstPontos->Mostra(pontos);
            QStringList falhas;
            for (const FalhaListagem& f : vistos.falhas)
                falhas << QStringLiteral("%1: %2").arg(f.origem, f.motivo);
            // When nothing can be restored, that sentence comes first and any listing failures
            // follow, one per line.
            if (pontos.isEmpty())
                falhas.prepend(QStringLiteral("Nenhum backup nem ponto de recuperação desta base pode ser restaurado daí."));
            LbNotas->setText(falhas.join(QLatin1Char('\n')));
            emit pontosMostrados();
        });
}

void TFm_Recupera::RestauraPontoEscolhido()
{
    // Nothing selected: nothing happens. The button's enabling rule normally prevents this case.
    const std::optional<PontoEscolhido> ponto = LstPontos->escolhido();
    if (!ponto)
        return;
    QStringList arquivos;
    for (const ArquivoVisto& a : ponto->arquivos)
        arquivos << a.nome.nome;
    // The warning names every file of the point, joined by " + ", and the point's moment to the
    // minute.
    if (!UltimoAviso(arquivos.join(QStringLiteral(" + ")), ponto->ponto.momento.toString(QStringLiteral("dd/MM/yyyy HH:mm"))))
        return;
    FeBase->setText(FeBase->text().remove(QLatin1Char('"')));
    // The moment chosen, then the older ones on the line, each a way back
    // should the ones before it not pass their proof.
    QList<PontoEscolhido> candidatos{*ponto};
    bool depois = false;
    for (const PontoEscolhido& p : std::as_const(pontos_)) {
        if (depois)
            candidatos.append(p);
        else if (p.ponto.momento == ponto->ponto.momento && p.origem() == ponto->origem()
                 && p.ponto.ultimo().nome == ponto->ponto.ultimo().nome)
            depois = true;
    }
    const Configuracao valores = valores_();
    const QString arquivoConfiguracao = arquivoConfiguracao_;
    auto mostra = StatusDoTrabalho();
    IniciaRestauracao(
        PedidoDoFormulario(valores),
        [candidatos, valores, arquivoConfiguracao, mostra, fabrica = destinos_](const PedidoRestauracao& pedido) {
            ListaDestinos destinos = fabrica(valores, arquivoConfiguracao);
            ProgressoNaJanela progresso(mostra);
            return RestauraAte(pedido, candidatos, destinos, progresso).resultado;
        },
        {});
}

// Busca fetches the first intact copy among those chosen, asks the last warning with the copies
// skipped on the way, and then restores from it.
void TFm_Recupera::Busca(const QList<ArquivoVisto>& copias)
{
    const Configuracao valores = valores_();
    PedidoIntegra pedido;
    pedido.candidatos = copias;
    // Fetched into the database's own scratch folder, which its restore empties.
    pedido.pastaPrograma = PastaDaRestauracao(pastaPrograma_, valores.Banco);
    const PedidoRestauracao restauracao = PedidoDoFormulario(valores);
    // The fetch uses the same archive password, and the same account of where it came from, as the
    // restore would.
    pedido.senhaZip = restauracao.senhaZip;
    pedido.origemSenha = restauracao.origemSenhaZip;
    const QString arquivoConfiguracao = arquivoConfiguracao_;
    // The buttons are hidden before the work, as in IniciaRestauracao, so the fetch's progress is
    // readable.
    botaoRecuperar->hide();
    botaoFechar->hide();
    Ocupa(true);
    auto mostra = StatusDoTrabalho();
    IniciaTrabalho(
        this,
        [valores, arquivoConfiguracao, pedido, mostra, fabrica = destinos_] {
            ListaDestinos destinos = fabrica(valores, arquivoConfiguracao);
            ProgressoNaJanela progresso(mostra);
            return BuscaAPrimeiraIntegra(destinos, pedido, progresso);
        },
        [this, copias](FimTrabalho<CopiaIntegra> fim) {
            Ocupa(false);
            if (fim.erro)
                std::rethrow_exception(fim.erro);
            const CopiaIntegra& integra = *fim.valor;
            // A failed fetch is shown as a failed restore: its reason also becomes the report,
            // ending in a newline.
            if (!integra.buscado.ok) {
                MostraDesfecho(ResultadoRestauracao{Falha{integra.motivo}, ParaTextoLocal(integra.motivo) + '\n', {}});
                emit buscaTerminada();
                return;
            }
            QStringList puladas;
            for (const CopiaPulada& p : integra.puladas)
                puladas << TextoDaPulada(p);
            // From here on as with a local archive; the copy goes however it ends.
            if (!UltimoAviso(DescricaoDaCopia(integra.escolhido), DataDoArquivo(integra.escolhido), puladas)) {
                // A declined warning discards the fetched archive so it is not left in the scratch
                // folder.
                DescartaBuscado(integra.buscado.arquivo);
                MostraFormulario();
                emit buscaTerminada();
                return;
            }
            FeBase->setText(FeBase->text().remove(QLatin1Char('"')));
            QStringList notas;
            if (!puladas.isEmpty())
                notas << QStringLiteral("Cópias mais novas puladas: ") + puladas.join(QStringLiteral("; "));
            // The copy read whole first; those after it should gbak not restore it.
            const PedidoCandidatas pedido{copias.mid(integra.puladas.size()), {}, integra.buscado};
            const Configuracao valores = valores_();
            const QString arquivoConfiguracao = arquivoConfiguracao_;
            IniciaRestauracao(
                PedidoDoFormulario(valores),
                [pedido, valores, arquivoConfiguracao, mostra = StatusDoTrabalho(),
                 fabrica = destinos_](const PedidoRestauracao& restauracao) {
                    ListaDestinos destinos = fabrica(valores, arquivoConfiguracao);
                    ProgressoNaJanela progresso(mostra);
                    // RestauraPrimeiraQueProva runs on the worker with its own destination list
                    // and reports stages like the fetch did.
                    return RestauraPrimeiraQueProva(restauracao, pedido, destinos, progresso).resultado;
                },
                notas);
        });
}

// MostraDesfecho shows one of three outcomes: restored, cancelled, or failed.
void TFm_Recupera::MostraDesfecho(const ResultadoRestauracao& resultado)
{
    if (resultado.restaurado()) {
        Status(QStringLiteral("[ Backup Restaurado. ]"), Verde);
        // After success only Fechar comes back; Recuperar stays hidden, so the same restore cannot
        // be started twice without reopening the form.
        LbNotas->setText(resultado.notas.join(QLatin1Char('\n')));
        botaoFechar->show();
        botaoFechar->setFocus();
        return;
    }
    if (resultado.cancelado) {
        // Nothing was changed: the form, as it was filled in, and why it stopped.
        MostraFormulario();
        Status(QStringLiteral("[ Cancelado ]"), Verde);
        LbNotas->setText(resultado.motivo());
        return;
    }
    Status(QStringLiteral("[ FALHA ]"), Vermelho);
    LbMotivo->setText(QStringLiteral("[ FALHA ] ") + resultado.motivo());
    // The report comes from the tool in the local encoding and is converted for display.
    relatorio->setPlainText(DeTextoLocal(resultado.relatorio));
    // Why it failed comes first: the operator can often mend it alone.
    Confirma(resultado.motivo() + QStringLiteral("\r\rATENÇÃO ! Falha na execução da rotina !\rEntre em contato com a "
                                               "Ardenza Informática para análise do registro de backup."),
             QStringLiteral("&Verificar processo."), QString());
    paginas_->setCurrentWidget(falha_);
    relatorio->setFocus();
}

// close goes through closeEvent, so a busy window refuses.
void TFm_Recupera::FechaRotina() { close(); }

void TFm_Recupera::closeEvent(QCloseEvent* evento)
{
    // Closing while gbak replaces the database would leave nobody to tell how it
    // ended.
    if (restaurando_) {
        // Ignoring the event keeps the window open; the close request is simply dropped.
        evento->ignore();
        return;
    }
    QWidget::closeEvent(evento);
}

// EnterComoTab reports whether it handled the key; keyPressEvent passes everything else to
// QWidget.
bool TFm_Recupera::TrataTecla(int tecla) { return EnterComoTab(this, tecla); }

void TFm_Recupera::keyPressEvent(QKeyEvent* evento)
{
    if (!TrataTecla(evento->key()))
        QWidget::keyPressEvent(evento);
}
