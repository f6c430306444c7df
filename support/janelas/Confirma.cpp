/*
 * Modal message dialogs. DialogoAviso lays out an icon, the plain text in a scroll area and a row
 * of buttons; each button stores its RespostaDialogo and closes the dialog. Confirma shows the
 * dialog again, beeping each time, until the answer is neither Prompt nor Fechado, while Informa
 * shows one button once. Both first process pending events and, after DefineTopoExecutor(true),
 * lower the other stay-on-top windows while the dialog is up. DefineBeep replaces the system beep
 * for every later dialog.
 */
#include "janelas/Confirma.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace {

const QString LegendaPromptDuasOpcoes = QStringLiteral("Selecione uma das opções ao lado => ");
const QString LegendaPromptUmaOpcao = QStringLiteral(">>");

// The buttons of each set, left to right.
QList<RespostaDialogo> BotoesDoConjunto(BotoesDialogo botoes)
{
    using R = RespostaDialogo;
    // The Prompt button comes first, so captions line up by index: DuasOpcoes takes three
    // captions, the prompt's first.
    switch (botoes) {
    case BotoesDialogo::DuasOpcoes: return {R::Prompt, R::Opcao1, R::Opcao2};
    case BotoesDialogo::UmaOpcao: return {R::Prompt, R::Opcao1};
    case BotoesDialogo::SoAOpcao: return {R::Opcao1};
    }
    // Reached only for a value outside the three cases, which gives a dialog with no buttons.
    return {};
}

// How much of the screen the text may take before it scrolls.
constexpr double FracaoLarguraTela = 0.6;
constexpr double FracaoAlturaTela = 0.6;

// Function-local statics hold the settings of DefineTopoExecutor and DefineBeep for every dialog
// of the process.
bool& topoExecutor()
{
    static bool ativo = false;
    return ativo;
}

std::function<void()>& beepAtual()
{
    static std::function<void()> beep;
    return beep;
}

void Beep()
{
    if (beepAtual())
        beepAtual()();
    else
        QApplication::beep();
}

QString QuebrasDeLinha(QString texto)
{
    // "\r\n" is replaced first; otherwise it would become two line breaks.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}

QRect AreaDaTela(const QWidget* janela)
{
    const QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    // A fixed 1024×768 area stands in when no screen is known at all.
    return tela ? tela->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Takes the other stay-on-top windows out of the top band for its lifetime. The
// native window's flags are changed in place: setWindowFlags would re-create the
// window, hiding it.
class TopoSuspenso {
public:
    explicit TopoSuspenso(bool ativo)
    {
        if (!ativo)
            return;
        const auto janelasTopo = QApplication::topLevelWidgets();
        for (QWidget* janela : janelasTopo) {
            // Only visible stay-on-top top-level windows that are neither a QMainWindow nor
            // Fm_Executa are lowered and remembered.
            if (janela->isVisible() && janela->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
                && !JanelaPrincipal(janela)) {
                janelas << janela;
                PoeNoTopo(janela, false);
            }
        }
    }
    ~TopoSuspenso()
    {
        // QPointer skips windows destroyed while the dialog was up.
        for (const QPointer<QWidget>& janela : std::as_const(janelas))
            if (janela)
                PoeNoTopo(janela, true);
    }
    TopoSuspenso(const TopoSuspenso&) = delete;
    TopoSuspenso& operator=(const TopoSuspenso&) = delete;

private:
    static bool JanelaPrincipal(const QWidget* janela)
    {
        return qobject_cast<const QMainWindow*>(janela)
            || janela->objectName() == QLatin1String("Fm_Executa");
    }

    static void PoeNoTopo(QWidget* janela, bool noTopo)
    {
        const Qt::WindowFlags flags =
            janela->windowFlags().setFlag(Qt::WindowStaysOnTopHint, noTopo);
        if (QWindow* nativa = janela->windowHandle()) {
            janela->overrideWindowFlags(flags);
            nativa->setFlag(Qt::WindowStaysOnTopHint, noTopo);
        } else {
            // A window with no native window yet has nothing to hide, so its flags are set the
            // ordinary way.
            janela->setWindowFlags(flags);
        }
    }

    QList<QPointer<QWidget>> janelas;
};

}  // namespace

DialogoAviso::DialogoAviso(const QString& mensagem, BotoesDialogo botoes, const QStringList& legendas, TipoMensagem tipo,
                           QWidget* parent)
    : QDialog(parent), tipo_(tipo)
{
    const bool informacao = tipo == TipoMensagem::Informacao;
    setWindowTitle(informacao ? QStringLiteral("Informação") : QStringLiteral("Atenção"));

    auto* icone = new QLabel(this);
    icone->setObjectName(QStringLiteral("icone"));
    const int lado = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icone->setPixmap(style()
                         ->standardIcon(informacao ? QStyle::SP_MessageBoxInformation : QStyle::SP_MessageBoxWarning,
                                        nullptr, this)
                         .pixmap(lado, lado));
    icone->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    texto_ = new QLabel(QuebrasDeLinha(mensagem));
    texto_->setObjectName(QStringLiteral("texto"));
    texto_->setTextFormat(Qt::PlainText);
    texto_->setWordWrap(true);
    texto_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texto_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The text scrolls inside the dialog once it is taller (or, for a word longer
    // than a line, wider) than a good part of the screen; the limits are set when
    // the dialog knows its screen.
    auto* rolagem = new QScrollArea(this);
    rolagem->setObjectName(QStringLiteral("rolagem"));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setWidget(texto_);

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(icone, 0, Qt::AlignTop);
    corpo->addWidget(rolagem, 1);

    auto* fila = new QHBoxLayout;
    fila->addStretch(1);
    qsizetype indice = 0;
    for (const RespostaDialogo resposta : BotoesDoConjunto(botoes)) {
        // value() gives an empty caption when fewer captions than buttons are passed.
        auto* botao = new QPushButton(legendas.value(indice++), this);
        connect(botao, &QPushButton::clicked, this, [this, resposta] {
            resposta_ = resposta;
            done(QDialog::Accepted);
        });
        botoes_ << botao;
        fila->addWidget(botao);
        // The first button is the default, so Enter presses it; in Confirma that is the prompt
        // button, and Enter only shows the question again.
        if (!padrao_) {
            padrao_ = botao;
            botao->setDefault(true);
        }
    }

    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(corpo, 1);
    tudo->addLayout(fila);
    // Never narrower than the row of buttons with their whole captions.
    tudo->setSizeConstraint(QLayout::SetMinimumSize);
}

QString DialogoAviso::text() const { return texto_->text(); }

void DialogoAviso::keyPressEvent(QKeyEvent* evento)
{
    // No button of a question or an alert stands for "cancel": Escape leaves it
    // up. An information has nothing to choose: Escape ends it.
    if (tipo_ == TipoMensagem::Aviso && evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void DialogoAviso::showEvent(QShowEvent* evento)
{
    const QRect tela = AreaDaTela(this);
    auto* rolagem = findChild<QScrollArea*>(QStringLiteral("rolagem"));
    // The text's width is capped at 60% of the screen's available width (1152 px on a 1920 px
    // screen), and its height is measured at that width and capped at 60% of the height. The
    // scroll bar's width is added so a vertical bar does not cover the text.
    const int larguraTexto = qMin(texto_->sizeHint().width(), int(tela.width() * FracaoLarguraTela));
    const int alturaTexto = texto_->heightForWidth(larguraTexto);
    rolagem->setMinimumWidth(larguraTexto + rolagem->verticalScrollBar()->sizeHint().width());
    rolagem->setMinimumHeight(qMin(alturaTexto, int(tela.height() * FracaoAlturaTela)));
    // The dialog takes its new size before it is centred, so centring uses the final frame.
    adjustSize();
    QRect quadro = frameGeometry();
    quadro.moveCenter(tela.center());
    move(quadro.topLeft());
    if (padrao_)
        padrao_->setFocus();
    QDialog::showEvent(evento);
}

RespostaDialogo Confirma(const QString& mensagem, const QString& opcao1, const QString& opcao2)
{
    // Pending events are handled before the modal loop starts.
    QCoreApplication::processEvents();
    const TopoSuspenso topo(topoExecutor());
    const bool duasOpcoes = !opcao2.isEmpty();
    RespostaDialogo resposta = RespostaDialogo::Prompt;
    // Fechado also repeats the question, so closing the window never counts as an answer.
    while (resposta == RespostaDialogo::Prompt || resposta == RespostaDialogo::Fechado) {
        Beep();
        resposta = duasOpcoes
            ? DialogoOpcoes(mensagem, BotoesDialogo::DuasOpcoes, {LegendaPromptDuasOpcoes, opcao1, opcao2})
            : DialogoOpcoes(mensagem, BotoesDialogo::UmaOpcao, {LegendaPromptUmaOpcao, opcao1});
    }
    return resposta;
}

void Informa(const QString& mensagem, const QString& opcao)
{
    QCoreApplication::processEvents();
    const TopoSuspenso topo(topoExecutor());
    DialogoOpcoes(mensagem, BotoesDialogo::SoAOpcao, {opcao}, TipoMensagem::Informacao);
}

RespostaDialogo DialogoOpcoes(const QString& mensagem, BotoesDialogo botoes, const QStringList& legendas,
                              TipoMensagem tipo)
{
    // The dialog has no parent and lives on the stack; its answer is read after exec returns.
    DialogoAviso dialogo(mensagem, botoes, legendas, tipo);
    dialogo.exec();
    return dialogo.Resposta();
}

// Takes effect for the dialogs opened after the call.
void DefineTopoExecutor(bool ativo) { topoExecutor() = ativo; }

// An empty function restores QApplication::beep.
void DefineBeep(std::function<void()> beep) { beepAtual() = std::move(beep); }
