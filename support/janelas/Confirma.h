#pragma once
// The one modal dialog through which the programs ask, alert or inform. A
// question or an alert: a warning icon, the text, and a row of buttons whose
// first one only prompts for a choice, so that a key pressed for another window
// (the runner's alert comes up over someone's work) chooses nothing. An
// information (a test that passed): the information icon and its one button.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QLabel;
class QPushButton;

// Result codes of the dialog's buttons.
enum CodigoBotao : int {
    BotaoPrompt = 6,   // "Selecione uma das opções ao lado => " / ">>"
    BotaoFechado = 2,  // close box
    BotaoOpcao1 = 8,
    BotaoOpcao2 = 9,
};

// Button sets: bit 0 the prompt, bit 7 the first option, bit 8 the second.
inline constexpr unsigned BotoesDuasOpcoes = 0x181;
inline constexpr unsigned BotoesUmaOpcao = 0x81;
inline constexpr unsigned BotoesSoAOpcao = 0x80;

// What the message is: its icon and title follow it.
enum class TipoMensagem {
    Aviso,       // a question or something wrong: warning icon, "Atenção"
    Informacao,  // something that went right: information icon, "Informação"
};

// Shows the warning dialog until an option is picked: the prompt button, Enter and
// the close box bring it back (with a new beep); Escape does nothing. An empty
// option2 gives the one-option form. True for option1, false for option2.
bool Confirma(const QString& mensagem, const QString& opcao1, const QString& opcao2);

// Shows an information once, with no prompt button (nothing is to be chosen):
// its one button `opcao`, Enter, Escape and the close box all end it. No beep:
// the person asked for it and is looking.
void Informa(const QString& mensagem, const QString& opcao);

// Shows the dialog of the button set once, under the given captions (one per
// button of the set, in order), and returns the result code of the button pressed
// (BotaoFechado for the close box).
int DialogoOpcoes(const QString& mensagem, unsigned botoes, const QStringList& legendas,
                  TipoMensagem tipo = TipoMensagem::Aviso);

// The runner's build takes the program's other stay-on-top windows out of the top
// band while the dialog is up and puts them back after; the settings tool's does
// not. Off unless the program turns it on. "Other" means every visible top-level
// window with Qt::WindowStaysOnTopHint except the main window, which is any
// QMainWindow and the widget whose objectName is "Fm_Executa".
void DefineTopoExecutor(bool ativo);

// Replaces the beep that comes before each showing (tests only). An empty function
// restores QApplication::beep.
void DefineBeep(std::function<void()> beep);

// The dialog DialogoOpcoes shows. Its first button is the default one (Enter
// presses it) and has the focus; the buttons keep their captions whole; a text
// too long for the screen wraps and scrolls inside the dialog instead of pushing
// it past the screen's edges.
class DialogoAviso : public QDialog {
    Q_OBJECT
public:
    DialogoAviso(const QString& mensagem, unsigned botoes, const QStringList& legendas,
                 TipoMensagem tipo = TipoMensagem::Aviso, QWidget* parent = nullptr);

    // The text as shown (line ends made LF).
    QString text() const;
    // The buttons left to right.
    QList<QAbstractButton*> buttons() const { return botoes_; }
    QPushButton* defaultButton() const { return padrao_; }

    // The code of the button that ended the dialog; BotaoFechado when none did.
    int Codigo() const { return codigo_; }

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    TipoMensagem tipo_;
    QLabel* texto_ = nullptr;
    QList<QAbstractButton*> botoes_;
    QPushButton* padrao_ = nullptr;
    int codigo_ = BotaoFechado;
};
