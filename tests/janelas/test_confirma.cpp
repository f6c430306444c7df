// The confirmation dialog, driven on the offscreen platform: a timer finds each
// dialog as it comes up and plays the next user action on it.
#include "janelas/Confirma.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Caption the tests expect on the leftmost button of the two-option layout;
// OPromptTemTrintaESeisCaracteres checks its 36 characters, the closing blank included.
const QString Prompt = QStringLiteral("Selecione uma das opções ao lado => ");

// The dialog's buttons left to right, by where they stand on screen.
std::vector<QAbstractButton*> BotoesPorPosicao(DialogoAviso* dialogo)
{
    // Hidden buttons are skipped, so an index counts only buttons a user could see and click.
    std::vector<QAbstractButton*> botoes;
    for (QAbstractButton* b : dialogo->buttons())
        if (b->isVisible())
            botoes.push_back(b);
    // Sorts by the x of each button's top-left corner mapped into its window, so the order is what
    // is on screen, not the order buttons() returns.
    std::sort(botoes.begin(), botoes.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
    });
    return botoes;
}

// Captions in on-screen order, left to right, for comparing with the captions handed to the
// dialog.
QStringList Legendas(DialogoAviso* dialogo)
{
    QStringList legendas;
    for (QAbstractButton* b : BotoesPorPosicao(dialogo))
        legendas << b->text();
    return legendas;
}

using Acao = std::function<void(DialogoAviso*)>;

// Clicks the button at index posicao, counted from the left: in the two-option layout Clica(0) is
// the prompt, Clica(1) the first option and Clica(2) the second.
Acao Clica(int posicao)
{
    return [posicao](DialogoAviso* d) {
        const auto botoes = BotoesPorPosicao(d);
        // An ASSERT inside a void lambda only leaves the lambda: the failure is recorded, nothing
        // is clicked, and the Operador's two-second check later clicks its way out.
        ASSERT_LT(posicao, int(botoes.size()));
        botoes[posicao]->click();
    };
}

// Sends the key press straight to the dialog object, past focus and shortcuts; Digita is the path
// a person's typing takes.
Acao Tecla(int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
{
    return [tecla, modificadores](DialogoAviso* d) {
        // Only a press is sent, no release.
        QKeyEvent evento(QEvent::KeyPress, tecla, modificadores);
        QCoreApplication::sendEvent(d, &evento);
    };
}

// A key the way a person types it, to the widget that has the focus, so that
// shortcuts (Alt + the underlined letter) see it too. Shortcuts belong to the
// active window: the key waits until the dialog is one.
void DigitaQuandoAtiva(QPointer<DialogoAviso> dialogo, int tecla, Qt::KeyboardModifiers modificadores)
{
    // The dialog may be closed and deleted while a retry waits; the QPointer then reads null and
    // the retries stop.
    if (!dialogo)
        return;
    if (!dialogo->isActiveWindow()) {
        // Asks for activation and tries again in 5 ms; there is no retry limit here.
        dialogo->activateWindow();
        QTimer::singleShot(5, [=] { DigitaQuandoAtiva(dialogo, tecla, modificadores); });
        return;
    }
    // Falls back to the dialog itself when no child holds the focus.
    QWidget* alvo = dialogo->focusWidget() ? dialogo->focusWidget() : dialogo.data();
    // QTest::keyClick sends both press and release through the normal event path, where shortcuts
    // are matched.
    QTest::keyClick(alvo, Qt::Key(tecla), modificadores);
}

// The raw pointer becomes a QPointer at this call, so the retry chain can see the dialog go away.
Acao Digita(int tecla, Qt::KeyboardModifiers modificadores)
{
    return [tecla, modificadores](DialogoAviso* d) { DigitaQuandoAtiva(d, tecla, modificadores); };
}

// Uses the close box's path; the result table expects RespostaDialogo::Fechado from it.
Acao FechaJanela()
{
    return [](DialogoAviso* d) { d->close(); };
}

// Escape, then (later, from the event loop) notes whether the dialog is still up
// and picks the button at `posicao`.
Acao EscapeDepoisClica(int posicao, bool* continuouAberto)
{
    return [posicao, continuouAberto](DialogoAviso* d) {
        // Escape goes straight to the dialog through Tecla, not through focus.
        Tecla(Qt::Key_Escape)(d);
        // Guarded pointer, so the delayed check sees null if Escape had deleted the dialog.
        QPointer<DialogoAviso> dialogo(d);
        // The 30 ms lets the event loop handle Escape first; a dialog that closed is then
        // invisible or null, and continuouAberto ends false.
        QTimer::singleShot(30, [dialogo, posicao, continuouAberto] {
            *continuouAberto = dialogo && dialogo->isVisible();
            // Clicking through a null pointer would crash, so a vanished dialog is only noted.
            if (dialogo)
                Clica(posicao)(dialogo);
        });
    };
}

// Plays one action on each new modal dialog. A dialog shown more times than
// scripted, or still up two seconds after its action, is a failure; the operator
// then clicks its way out, so a wrong loop cannot hang the test.
class Operador {
public:
    // The 5 ms timer fires inside the modal dialog's own event loop, so the Operador must exist
    // before the call that shows the dialog and live until that call returns.
    explicit Operador(std::vector<Acao> acoes) : roteiro(std::move(acoes))
    {
        // The lambda captures this; the timer is a member, so it stops firing when the Operador is
        // destroyed.
        QObject::connect(&relogio, &QTimer::timeout, [this] { Verifica(); });
        relogio.start(5);
    }
    // Showings handled so far, scripted or not.
    int Vezes() const { return vezes; }

private:
    void Verifica()
    {
        // Only the current modal widget is looked at, and only when it is a DialogoAviso.
        auto* dialogo = qobject_cast<DialogoAviso*>(QApplication::activeModalWidget());
        if (!dialogo)
            return;
        // The property marks this dialog object as handled, so later polls of the same object do
        // not replay an action on it.
        if (dialogo->property("operador_visto").toBool()) {
            // The timeout applies only to a dialog already acted on and still up.
            if (desdeAcao.elapsed() > 2000) {
                ADD_FAILURE() << "dialog still up after its action";
                // Restarting keeps the fallback click to once every two seconds instead of every 5
                // ms poll.
                desdeAcao.restart();
                // Index 1 is the first option in both layouts, which ends the dialog in every test
                // here.
                Clica(1)(dialogo);
            }
            return;
        }
        dialogo->setProperty("operador_visto", true);
        desdeAcao.restart();
        // vezes counts showings and indexes the script, so actions are consumed in the order
        // dialogs appear.
        if (vezes < int(roteiro.size())) {
            roteiro[vezes++](dialogo);
            return;
        }
        // Off script: try the buttons in turn from the right, and give up on a
        // dialog that no button ends.
        const int extra = vezes++ - int(roteiro.size());
        // A showing beyond the script is a failure even when the fallback below ends it.
        ADD_FAILURE() << "dialog shown more times than scripted";
        const auto botoes = BotoesPorPosicao(dialogo);
        // After 20 extra showings, or with no visible button to press, the process aborts, since
        // the modal loop would otherwise never return and the test would hang.
        if (extra >= 20 || botoes.empty()) {
            std::fprintf(stderr, "the dialog keeps coming back; giving up\n");
            std::abort();
        }
        // Walks from the rightmost button leftwards and wraps: with three buttons, extra 0, 1, 2,
        // 3 click indices 2, 1, 0, 2.
        botoes[botoes.size() - 1 - extra % botoes.size()]->click();
    }

    // One action per showing, in order.
    std::vector<Acao> roteiro;
    int vezes = 0;
    QTimer relogio;
    // Time since the last action or fallback click on the current dialog.
    QElapsedTimer desdeAcao;
};

// Counts top-level DialogoAviso widgets that still exist, hidden ones included, so a dialog hidden
// but never released still counts.
int MensagensAbertas()
{
    int abertas = 0;
    const auto janelas = QApplication::topLevelWidgets();
    for (QWidget* w : janelas)
        if (qobject_cast<DialogoAviso*>(w))
            ++abertas;
    return abertas;
}

class ConfirmaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The beep hook is replaced by a counter so tests can check when beeps happen; executor
        // mode starts off.
        DefineBeep([this] { ++beeps; });
        DefineTopoExecutor(false);
    }
    void TearDown() override
    {
        // Both hooks are reset so one test's settings never reach the next.
        DefineBeep({});
        DefineTopoExecutor(false);
    }
    int beeps = 0;
};

// --- Result codes of a single showing ------------------------------------------

struct CasoCodigo {
    const char* nome;
    BotoesDialogo botoes;
    QStringList legendas;
    // A factory, so each run builds a fresh action.
    std::function<Acao()> acao;
    // The code DialogoOpcoes must return for this action.
    RespostaDialogo codigo;
};

TEST_F(ConfirmaTest, DialogoOpcoesDevolveOCodigoDoQueFoiFeito)
{
    const QStringList duas{Prompt, "Sim", "Não"};
    const QStringList uma{">>", "Continuar"};
    const std::vector<CasoCodigo> casos{
        {"prompt", BotoesDialogo::DuasOpcoes, duas, [] { return Clica(0); }, RespostaDialogo::Prompt},
        {"opção 1", BotoesDialogo::DuasOpcoes, duas, [] { return Clica(1); }, RespostaDialogo::Opcao1},
        {"opção 2", BotoesDialogo::DuasOpcoes, duas, [] { return Clica(2); }, RespostaDialogo::Opcao2},
        {"Enter", BotoesDialogo::DuasOpcoes, duas, [] { return Tecla(Qt::Key_Return); }, RespostaDialogo::Prompt},
        {"fechar", BotoesDialogo::DuasOpcoes, duas, [] { return FechaJanela(); }, RespostaDialogo::Fechado},
        {">>", BotoesDialogo::UmaOpcao, uma, [] { return Clica(0); }, RespostaDialogo::Prompt},
        {"única opção", BotoesDialogo::UmaOpcao, uma, [] { return Clica(1); }, RespostaDialogo::Opcao1},
        {"Enter, uma opção", BotoesDialogo::UmaOpcao, uma, [] { return Tecla(Qt::Key_Enter); }, RespostaDialogo::Prompt},
        {"fechar, uma opção", BotoesDialogo::UmaOpcao, uma, [] { return FechaJanela(); }, RespostaDialogo::Fechado},
    };
    for (const CasoCodigo& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Built before the blocking call, with one scripted action.
        Operador operador({caso.acao()});
        EXPECT_EQ(DialogoOpcoes("Mensagem", caso.botoes, caso.legendas), caso.codigo);
        // DialogoOpcoes shows the dialog once whatever is done, unlike Confirma.
        EXPECT_EQ(operador.Vezes(), 1);
        EXPECT_EQ(MensagensAbertas(), 0) << "the dialog must be released";
    }
}

// --- Confirma's loop --------------------------------------------------------------

struct CasoConfirma {
    const char* nome;
    QString opcao2;
    std::function<std::vector<Acao>()> acoes;
    RespostaDialogo resultado;
    int vezes;
};

TEST_F(ConfirmaTest, RepeteOAvisoAteUmaOpcaoSerEscolhida)
{
    const std::vector<CasoConfirma> casos{
        {"opção 1", "Não", [] { return std::vector<Acao>{Clica(1)}; }, RespostaDialogo::Opcao1, 1},
        {"opção 2", "Não", [] { return std::vector<Acao>{Clica(2)}; }, RespostaDialogo::Opcao2, 1},
        {"prompt, Enter e fechar voltam",
         "Não",
         [] {
             // Four showings: the prompt, Enter and the close box each bring the warning back, and
             // only the second option ends it.
             return std::vector<Acao>{Clica(0), Tecla(Qt::Key_Return), FechaJanela(), Clica(2)};
         },
         RespostaDialogo::Opcao2,
         4},
        {"uma opção", "", [] { return std::vector<Acao>{Clica(1)}; }, RespostaDialogo::Opcao1, 1},
        {"uma opção: >> e fechar voltam",
         "",
         [] { return std::vector<Acao>{Clica(0), FechaJanela(), Tecla(Qt::Key_Enter), Clica(1)}; },
         RespostaDialogo::Opcao1,
         4},
    };
    for (const CasoConfirma& caso : casos) {
        SCOPED_TRACE(caso.nome);
        beeps = 0;
        // The beep count seen as each showing is acted on.
        std::vector<int> beepsAoMostrar;
        std::vector<Acao> acoes;
        for (Acao& acao : caso.acoes()) {
            // The wrapper captures beepsAoMostrar by reference; the vector outlives the Confirma
            // call that runs the wrappers.
            acoes.push_back([this, &beepsAoMostrar, acao](DialogoAviso* d) {
                beepsAoMostrar.push_back(beeps);
                acao(d);
            });
        }
        Operador operador(std::move(acoes));
        EXPECT_EQ(Confirma("Continuar?", "Sim", caso.opcao2), caso.resultado);
        EXPECT_EQ(operador.Vezes(), caso.vezes);
        // A fresh beep before every showing, none after the last.
        std::vector<int> esperado(caso.vezes);
        for (int i = 0; i < caso.vezes; ++i)
            esperado[i] = i + 1;
        EXPECT_EQ(beepsAoMostrar, esperado);
        EXPECT_EQ(beeps, caso.vezes);
        EXPECT_EQ(MensagensAbertas(), 0);
    }
}

TEST_F(ConfirmaTest, EscapeNaoFazNada)
{
    // The empty second option drives the one-option layout.
    for (const QString& opcao2 : {QStringLiteral("Não"), QString()}) {
        SCOPED_TRACE(opcao2.toStdString());
        bool continuouAberto = false;
        Operador operador({EscapeDepoisClica(1, &continuouAberto)});
        EXPECT_EQ(Confirma("Continuar?", "Sim", opcao2), RespostaDialogo::Opcao1);
        // True only if the dialog was still visible 30 ms after Escape.
        EXPECT_TRUE(continuouAberto);
        EXPECT_EQ(operador.Vezes(), 1);
    }
}

// --- What the dialog looks like --------------------------------------------------

struct Aparencia {
    QString titulo;
    QString texto;
    // Set only when the icon label shows the style's warning picture.
    bool iconeDeAviso = false;
    QStringList legendas;
    QString padrao;
    QString focado;
    bool quebraTexto = false;
    bool legendasInteiras = true;  // no button narrower than its caption needs
    bool botoesDentro = true;      // no button past the dialog's right edge
    QPoint centro;
    // Centre of the screen's available area, compared with centro to check centring.
    QPoint centroTela;
};

// The standard picture `qual`, as the dialog's icon label shows it.
bool MostraIcone(DialogoAviso* d, QStyle::StandardPixmap qual)
{
    // The label named "icone"; no label or an empty pixmap counts as no icon.
    auto* icone = d->findChild<QLabel*>(QStringLiteral("icone"));
    if (!icone || icone->pixmap().isNull())
        return false;
    const QPixmap mostrado = icone->pixmap();
    // The standard icon is rendered at the shown pixmap's device-independent size, so both images
    // can be compared pixel by pixel.
    const QPixmap padrao = d->style()->standardIcon(qual, nullptr, d).pixmap(mostrado.deviceIndependentSize().toSize());
    return mostrado.toImage() == padrao.toImage();
}

bool MostraIconeDeAviso(DialogoAviso* d) { return MostraIcone(d, QStyle::SP_MessageBoxWarning); }

// Records what the dialog shows, then clicks the button at index depois to end it.
Acao Observa(Aparencia* a, int depois)
{
    return [a, depois](DialogoAviso* d) {
        a->titulo = d->windowTitle();
        a->texto = d->text();
        a->iconeDeAviso = MostraIconeDeAviso(d);
        a->legendas = Legendas(d);
        a->padrao = d->defaultButton() ? d->defaultButton()->text() : QString();
        // focado stays empty unless a button holds the focus.
        if (auto* b = qobject_cast<QAbstractButton*>(d->focusWidget()))
            a->focado = b->text();
        if (auto* rotulo = d->findChild<QLabel*>(QStringLiteral("texto")))
            a->quebraTexto = rotulo->wordWrap();
        for (QAbstractButton* b : BotoesPorPosicao(d)) {
            // &= makes one narrow button enough to fail the check.
            a->legendasInteiras &= b->width() >= b->sizeHint().width();
            // Each button's right edge mapped into the dialog must not pass its width.
            a->botoesDentro &= b->mapTo(d, QPoint(b->width(), 0)).x() <= d->width();
        }
        a->centro = d->frameGeometry().center();
        // The available area leaves out what the platform reserves, such as panels.
        a->centroTela = d->screen()->availableGeometry().center();
        Clica(depois)(d);
    };
}

TEST_F(ConfirmaTest, DuasOpcoes)
{
    Aparencia a;
    Operador operador({Observa(&a, 2)});
    EXPECT_EQ(Confirma("Primeira linha\r\nSegunda\rTerceira\n", "Gravar", "Descartar"), RespostaDialogo::Opcao2);

    EXPECT_EQ(a.titulo, "Atenção");
    EXPECT_TRUE(a.iconeDeAviso);
    EXPECT_EQ(a.texto, "Primeira linha\nSegunda\nTerceira\n");
    EXPECT_TRUE(a.quebraTexto);
    EXPECT_EQ(a.legendas, (QStringList{Prompt, "Gravar", "Descartar"}));
    EXPECT_EQ(a.padrao, Prompt);
    EXPECT_EQ(a.focado, Prompt);
    EXPECT_TRUE(a.legendasInteiras);
    EXPECT_TRUE(a.botoesDentro);
    // Up to one pixel off the screen's centre is allowed for rounding.
    EXPECT_LE((a.centro - a.centroTela).manhattanLength(), 1);
}

TEST_F(ConfirmaTest, UmaOpcao)
{
    Aparencia a;
    Operador operador({Observa(&a, 1)});
    EXPECT_EQ(Confirma("Backup concluído.", "OK", ""), RespostaDialogo::Opcao1);

    EXPECT_EQ(a.titulo, "Atenção");
    EXPECT_TRUE(a.iconeDeAviso);
    EXPECT_EQ(a.legendas, (QStringList{">>", "OK"}));
    EXPECT_EQ(a.padrao, ">>");
    EXPECT_EQ(a.focado, ">>");
    EXPECT_TRUE(a.legendasInteiras);
    EXPECT_TRUE(a.botoesDentro);
    EXPECT_LE((a.centro - a.centroTela).manhattanLength(), 1);
}

// An information (a test that passed) is no alert: the information icon, its one
// button and nothing that only prompts; Enter, Escape, the button and the close
// box each end it at its first showing, without a beep.
TEST_F(ConfirmaTest, InformacaoSemBotaoMorto)
{
    const struct {
        const char* nome;
        std::function<Acao()> acao;
    } casos[] = {
        {"botão", [] { return Clica(0); }},
        {"Enter", [] { return Tecla(Qt::Key_Return); }},
        {"Escape", [] { return Tecla(Qt::Key_Escape); }},
        {"fechar", [] { return FechaJanela(); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        beeps = 0;
        QString titulo;
        bool iconeDeInformacao = false;
        // Starts true, so the check fails if the action never ran.
        bool iconeDeAviso = true;
        QStringList legendas;
        QString padrao;
        Operador operador({[&](DialogoAviso* d) {
            titulo = d->windowTitle();
            iconeDeInformacao = MostraIcone(d, QStyle::SP_MessageBoxInformation);
            iconeDeAviso = MostraIconeDeAviso(d);
            legendas = Legendas(d);
            padrao = d->defaultButton() ? d->defaultButton()->text() : QString();
            caso.acao()(d);
        }});
        // Informa's result is not checked; one showing and no beep are what count.
        Informa("Conexão OK.", "&OK");
        EXPECT_EQ(operador.Vezes(), 1);
        EXPECT_EQ(titulo, "Informação");
        EXPECT_TRUE(iconeDeInformacao);
        EXPECT_FALSE(iconeDeAviso);
        EXPECT_EQ(legendas, QStringList{"&OK"});
        EXPECT_EQ(padrao, "&OK");
        // An information never beeps, whichever action ends it.
        EXPECT_EQ(beeps, 0);
        EXPECT_EQ(MensagensAbertas(), 0);
    }
}

TEST_F(ConfirmaTest, OPromptTemTrintaESeisCaracteres)
{
    Aparencia a;
    Operador operador({Observa(&a, 1)});
    Confirma("Mensagem", "Sim", "Não");
    ASSERT_FALSE(a.legendas.isEmpty());
    // The prompt's length, counted in characters, is 36.
    EXPECT_EQ(a.legendas.front().size(), 36);
    EXPECT_EQ(a.legendas.front(), Prompt) << "the closing blank is part of the caption";
}

// --- Captions and texts of any length --------------------------------------------

struct CasoTamanho {
    const char* nome;
    QString mensagem;
    BotoesDialogo botoes;
    QStringList legendas;
};

std::vector<CasoTamanho> CasosTamanho()
{
    // About seventy characters repeated six times, enough to wrap; 'texto muito longo' repeats
    // this forty times more.
    const QString longa = QString("Não foi possível copiar o arquivo de backup para a pasta de "
                                  "destino. ")
                              .repeated(6);
    return {
        {"duas opções", "Confirma?", BotoesDialogo::DuasOpcoes, {Prompt, "Sim", "Não"}},
        {"uma opção", "Feito.", BotoesDialogo::UmaOpcao, {">>", "Continuar"}},
        {"legendas longas",
         "Confirma?",
         BotoesDialogo::DuasOpcoes,
         {Prompt, "Interromper o backup agora mesmo", "Deixar o backup seguir até o fim"}},
        {"texto que quebra", longa, BotoesDialogo::DuasOpcoes, {Prompt, "Tentar de novo", "Desistir"}},
        {"e comercial", "Confirma?", BotoesDialogo::DuasOpcoes, {Prompt, "Salvar & sair", "&Não"}},
        {"texto muito longo", longa.repeated(40), BotoesDialogo::DuasOpcoes, {Prompt, "Sim", "Não"}},
        {"muitas linhas", QString("linha do relatório do gbak\r").repeated(300), BotoesDialogo::UmaOpcao, {">>", "&OK"}},
        {"uma palavra sem fim", QString(3000, QLatin1Char('x')), BotoesDialogo::UmaOpcao, {">>", "&OK"}},
    };
}

// Whatever the text and captions: the captions are whole, the buttons inside the
// dialog, the dialog inside the screen, and a text that does not fit can be
// scrolled to its end.
TEST_F(ConfirmaTest, CabeNaTelaComLegendasInteiras)
{
    // Every case clicks index 1 and expects Opcao1, in both layouts.
    for (const CasoTamanho& caso : CasosTamanho()) {
        SCOPED_TRACE(caso.nome);
        bool legendasInteiras = true;
        bool botoesDentro = true;
        bool naTela = false;
        bool textoAlcancavel = false;
        QStringList legendas;
        Operador operador({[&](DialogoAviso* d) {
            legendas = Legendas(d);
            for (QAbstractButton* b : BotoesPorPosicao(d)) {
                legendasInteiras &= b->width() >= b->sizeHint().width();
                // Each button's bottom-right corner must lie within the dialog's width and height.
                botoesDentro &= b->mapTo(d, QPoint(b->width(), b->height())).x() <= d->width()
                    && b->mapTo(d, QPoint(b->width(), b->height())).y() <= d->height();
            }
            // frameGeometry includes the window frame, so the whole window must fit the available
            // area.
            naTela = d->screen()->availableGeometry().contains(d->frameGeometry());
            auto* rolagem = d->findChild<QScrollArea*>();
            auto* rotulo = d->findChild<QLabel*>(QStringLiteral("texto"));
            if (rolagem && rotulo) {
                // Either the whole text shows, or the scroll bars reach it.
                const QSize visivel = rolagem->viewport()->size();
                const QSize texto = rotulo->size();
                // A text fits when smaller than the viewport or when the scroll bar's maximum
                // covers the overflow: a 5000-pixel label in a 400-pixel viewport needs a maximum
                // of at least 4600.
                const bool cabeAltura = texto.height() <= visivel.height()
                    || rolagem->verticalScrollBar()->maximum() >= texto.height() - visivel.height();
                const bool cabeLargura = texto.width() <= visivel.width()
                    || rolagem->horizontalScrollBar()->maximum() >= texto.width() - visivel.width();
                // The label must also hold the dialog's whole text, not a cut copy.
                textoAlcancavel = cabeAltura && cabeLargura && rotulo->text() == d->text();
            }
            Clica(1)(d);
        }});
        EXPECT_EQ(DialogoOpcoes(caso.mensagem, caso.botoes, caso.legendas), RespostaDialogo::Opcao1);
        EXPECT_EQ(legendas, caso.legendas);
        EXPECT_TRUE(legendasInteiras);
        EXPECT_TRUE(botoesDentro);
        EXPECT_TRUE(naTela);
        EXPECT_TRUE(textoAlcancavel);
    }
}

// The underlined letter of an option answers with Alt, as a click would.
TEST_F(ConfirmaTest, AtalhoDaLegendaEscolheAOpcao)
{
    const struct {
        const char* nome;
        QString opcao1, opcao2;
        int tecla;
        RespostaDialogo resultado;
    } casos[] = {
        {"Alt+V, uma opção", QStringLiteral("&Verificar processo."), QString(), Qt::Key_V, RespostaDialogo::Opcao1},
        {"Alt+S, opção 1", QStringLiteral("&Sim"), QStringLiteral("&Não"), Qt::Key_S, RespostaDialogo::Opcao1},
        {"Alt+N, opção 2", QStringLiteral("&Sim"), QStringLiteral("&Não"), Qt::Key_N, RespostaDialogo::Opcao2},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Alt plus the letter after '&' in the caption, typed to the focused widget.
        Operador operador({Digita(caso.tecla, Qt::AltModifier)});
        EXPECT_EQ(Confirma("Continuar?", caso.opcao1, caso.opcao2), caso.resultado);
        EXPECT_EQ(operador.Vezes(), 1);
    }
}

void ProcessaEventos()
{
    // Several passes, so events posted while handling earlier ones, such as show and activation,
    // are processed too.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// --- Stay-on-top windows --------------------------------------------------------

struct EstadoTopo {
    bool outraWidget = false;
    bool outraNativa = false;
    bool principal = false;
    bool outraVisivel = false;
};

// The widget's own flag; NativaNoTopo checks the native window's flag, and the tests check both.
bool NoTopo(QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

bool NativaNoTopo(QWidget* w)
{
    return w->windowHandle() && w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

// In executor mode another stay-on-top window leaves the top while each dialog is up; the main
// window never does, and all come back afterwards.
TEST_F(ConfirmaTest, JanelasSempreNoTopoSaemDoTopoSoNoExecutor)
{
    for (const bool executor : {true, false}) {
        SCOPED_TRACE(executor ? "executor" : "configurador");
        QMainWindow principal;
        principal.setWindowFlag(Qt::WindowStaysOnTopHint);
        principal.show();
        QWidget outra;
        outra.setWindowFlag(Qt::WindowStaysOnTopHint);
        outra.show();
        QWidget comum;
        comum.show();
        ProcessaEventos();

        // Set after the windows are shown, so the mode is applied to windows already on top.
        DefineTopoExecutor(executor);
        std::vector<EstadoTopo> estados;
        auto observa = [&](Acao acao) {
            return [&, acao](DialogoAviso* d) {
                estados.push_back(
                    {NoTopo(&outra), NativaNoTopo(&outra), NoTopo(&principal), outra.isVisible()});
                acao(d);
            };
        };
        // Three showings: the close box and the prompt bring the warning back, and the first
        // option ends it.
        Operador operador({observa(FechaJanela()), observa(Clica(0)), observa(Clica(1))});
        EXPECT_EQ(Confirma("Mensagem", "Sim", "Não"), RespostaDialogo::Opcao1);
        ASSERT_EQ(estados.size(), 3u);
        for (const EstadoTopo& e : estados) {
            // outra keeps its stay-on-top flag, in both the widget and the native window, only
            // outside executor mode.
            EXPECT_EQ(e.outraWidget, !executor);
            EXPECT_EQ(e.outraNativa, !executor);
            EXPECT_TRUE(e.principal);
            // Leaving the top must not hide the window.
            EXPECT_TRUE(e.outraVisivel);
        }
        // After Confirma returns, outra is back on top in both senses and still shown.
        EXPECT_TRUE(NoTopo(&outra));
        EXPECT_TRUE(NativaNoTopo(&outra));
        EXPECT_TRUE(outra.isVisible());
        EXPECT_TRUE(NoTopo(&principal));
        // A window that was never on top is not put there.
        EXPECT_FALSE(NoTopo(&comum));
    }
}

TEST_F(ConfirmaTest, JanelaChamadaFmExecutaFicaNoTopo)
{
    // Found only by its object name; even in executor mode it stays on top.
    QWidget fmExecuta;
    fmExecuta.setObjectName("Fm_Executa");
    fmExecuta.setWindowFlag(Qt::WindowStaysOnTopHint);
    fmExecuta.show();
    ProcessaEventos();
    DefineTopoExecutor(true);
    bool noTopo = false;
    Operador operador({[&](DialogoAviso* d) {
        noTopo = NoTopo(&fmExecuta);
        Clica(1)(d);
    }});
    EXPECT_EQ(Confirma("Mensagem", "Sim", "Não"), RespostaDialogo::Opcao1);
    EXPECT_TRUE(noTopo);
    EXPECT_TRUE(NoTopo(&fmExecuta));
}

}  // namespace
