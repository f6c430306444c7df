#include "Un_Recupera.h"

#include "procedimento/Restauracao.h"
#include "janelas/CamposFoco.h"
#include "janelas/Confirma.h"
#include "janelas/Icones.h"
#include "janelas/Nomeado.h"
#include "janelas/TFilenameEdit.h"
#include "janelas/TeclaEnter.h"
#include "nucleo/Trabalho.h"
#include "plataforma/TextoLocal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QColor Verde(0, 128, 0);
const QColor Vermelho(255, 0, 0);

QFont Negrito(QFont f)
{
    f.setBold(true);
    return f;
}

}  // namespace

TFm_Recupera::TFm_Recupera(std::function<Configuracao()> valores, const QString& pastaPrograma, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), valores_(std::move(valores)), pastaPrograma_(pastaPrograma)
{
    setObjectName(QStringLiteral("Fm_Recupera"));
    setWindowTitle(QStringLiteral("Recuperar backup"));

    formulario_ = new QWidget(this);
    rotuloHost = Nomeado(new QLabel(QStringLiteral("Host :"), formulario_), "rotuloHost");
    caixaHost = Nomeado(new QLineEdit(formulario_), "caixaHost");
    rotuloBackup = Nomeado(new QLabel(QStringLiteral("Informe arquivo de backup para recuperar :"), formulario_), "rotuloBackup");
    FeBackup = Nomeado(new TFilenameEdit(QStringLiteral("Arquivo de Backup (*)"), formulario_), "FeBackup");
    rotuloBase = Nomeado(new QLabel(QStringLiteral("Informe nome da base de dados :"), formulario_), "rotuloBase");
    FeBase = Nomeado(new TFilenameEdit(QStringLiteral("Base de Dados FDB (*.FDB *.fdb)"), formulario_), "FeBase");
    correcaoVersao = Nomeado(new QCheckBox(QStringLiteral("Aplicar correção para mudança de versão 2.1 > 2.5"), formulario_), "correcaoVersao");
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
    for (QWidget* w : {static_cast<QWidget*>(rotuloHost), static_cast<QWidget*>(caixaHost), static_cast<QWidget*>(rotuloBackup),
                       static_cast<QWidget*>(FeBackup), static_cast<QWidget*>(rotuloBase), static_cast<QWidget*>(FeBase),
                       static_cast<QWidget*>(correcaoVersao)})
        campos->addWidget(w);
    // The status and the buttons share one line: the buttons cover the status
    // while they are shown, and it is read once they are hidden.
    auto* linha = new QGridLayout;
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

    const QList<QWidget*> ordem{FeBackup, FeBase, correcaoVersao, botaoRecuperar, botaoFechar, caixaHost, relatorio, BtVoltar};
    for (qsizetype i = 1; i < ordem.size(); ++i)
        QWidget::setTabOrder(ordem[i - 1], ordem[i]);
    PreparaCampos(this);
    resize(520, 300);
}

void TFm_Recupera::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    if (!evento->spontaneous())
        PreencheFormulario();
}

void TFm_Recupera::PreencheFormulario()
{
    const Configuracao valores = valores_();
    FeBackup->InitialDir = valores.Destino;
    FeBackup->setText(QString());
    FeBase->setText(valores.Origem);
    caixaHost->setText(valores.Host);
    MostraFormulario();
}

void TFm_Recupera::MostraFormulario()
{
    paginas_->setCurrentWidget(formulario_);
    LbMotivo->clear();
    LbNotas->clear();
    Status(QString(), Verde);
    botaoRecuperar->show();
    botaoFechar->show();
    FeBackup->setFocus();
}

// The fields stay as they were: a wrong path or a missing password is mended
// and tried again without typing it all anew.
void TFm_Recupera::Volta() { MostraFormulario(); }

void TFm_Recupera::Status(const QString& texto, const QColor& cor)
{
    LbCopia->setText(texto);
    LbCopia->setStyleSheet(QStringLiteral("color: %1;").arg(cor.name()));
}

void TFm_Recupera::Recupera()
{
    // What is about to be destroyed and by what, as the operator can check it.
    const QString semAspas = FeBackup->text().remove(QLatin1Char('"')).trimmed();
    if (Confirma(QStringLiteral("ATENÇÃO! ÚLTIMO AVISO !!!\r\rEstá rotina irá DESTRUIR a base existente, sobrepondo com "
                                "a base recuperada de um backup.\r\rBase de dados: %1\rArquivo de backup: %2\r"
                                "Data do backup: %3\r\rVocê tem CERTEZA que deseja continuar?")
                     .arg(caixaHost->text() + FeBase->text().remove(QLatin1Char('"')), semAspas, DataDoBackup(semAspas)),
                 QStringLiteral("&Não! Verificar informações."), QStringLiteral("&SIM, processar arquivo.")))
        return;
    botaoRecuperar->hide();
    botaoFechar->hide();
    // The file dialog's habit of quoting names with blanks: quotes are no part of
    // a name.
    FeBackup->setText(FeBackup->text().remove(QLatin1Char('"')));
    FeBase->setText(FeBase->text().remove(QLatin1Char('"')));

    const Configuracao valores = valores_();
    PedidoRestauracao pedido;
    pedido.gbak = valores.GBAK;
    pedido.senha = valores.SYSDBAPass;
    pedido.senhaZip = valores.ZipSenha;
    pedido.backup = FeBackup->text();
    pedido.host = caixaHost->text();
    pedido.banco = FeBase->text();
    pedido.correcaoVersao = correcaoVersao->isChecked();
    pedido.pastaPrograma = pastaPrograma_;
    pedido.destino = valores.Destino;
    pedido.copiasAnteriores = valores.CopiasAntesRestauracao;
    // The restore runs on a worker thread while this window keeps painting; its
    // stage texts reach the window queued, ahead of its outcome. They go by the
    // application, so a window destroyed meanwhile is only looked at on its own
    // thread.
    pedido.etapa = [vivo = QPointer<TFm_Recupera>(this)](const QString& texto) {
        QMetaObject::invokeMethod(
            qApp, [vivo, texto] { if (vivo) vivo->Status(texto, Verde); }, Qt::QueuedConnection);
    };
    // A question of the restore is a dialog on this window's thread; the worker
    // waits for the answer. A window gone meanwhile answers with the safe option.
    pedido.pergunta = [vivo = QPointer<TFm_Recupera>(this)](const PerguntaRestauracao& pergunta) {
        bool prossegue = false;
        QMetaObject::invokeMethod(
            qApp,
            [vivo, &pergunta, &prossegue] {
                if (vivo)
                    prossegue = !Confirma(pergunta.texto, pergunta.cancela, pergunta.prossegue);
            },
            Qt::BlockingQueuedConnection);
        return prossegue;
    };
    restaurando_ = true;
    IniciaTrabalho(this, [pedido] { return Restaura(pedido); }, [this](FimTrabalho<ResultadoRestauracao> fim) {
        restaurando_ = false;
        if (fim.erro)
            std::rethrow_exception(fim.erro);
        MostraDesfecho(*fim.valor);
        emit restauracaoTerminada();
    });
}

void TFm_Recupera::MostraDesfecho(const ResultadoRestauracao& resultado)
{
    if (resultado.restaurado) {
        Status(QStringLiteral("[ Backup Restaurado. ]"), Verde);
        LbNotas->setText(resultado.notas.join(QLatin1Char('\n')));
        botaoFechar->show();
        botaoFechar->setFocus();
        return;
    }
    if (resultado.cancelado) {
        // Nothing was changed: the form, as it was filled in, and why it stopped.
        MostraFormulario();
        Status(QStringLiteral("[ Cancelado ]"), Verde);
        LbNotas->setText(resultado.motivo);
        return;
    }
    Status(QStringLiteral("[ FALHA ]"), Vermelho);
    LbMotivo->setText(QStringLiteral("[ FALHA ] ") + resultado.motivo);
    relatorio->setPlainText(DeTextoLocal(resultado.relatorio));
    // Why it failed comes first: the operator can often mend it alone.
    Confirma(resultado.motivo + QStringLiteral("\r\rATENÇÃO ! Falha na execução da rotina !\rEntre em contato com a "
                                               "Ardenza Informática para análise do registro de backup."),
             QStringLiteral("&Verificar processo."), QString());
    paginas_->setCurrentWidget(falha_);
    relatorio->setFocus();
}

void TFm_Recupera::FechaRotina() { close(); }

void TFm_Recupera::closeEvent(QCloseEvent* evento)
{
    // Closing while gbak replaces the database would leave nobody to tell how it
    // ended.
    if (restaurando_) {
        evento->ignore();
        return;
    }
    QWidget::closeEvent(evento);
}

bool TFm_Recupera::TrataTecla(int tecla) { return EnterComoTab(this, tecla); }

void TFm_Recupera::keyPressEvent(QKeyEvent* evento)
{
    if (!TrataTecla(evento->key()))
        QWidget::keyPressEvent(evento);
}
