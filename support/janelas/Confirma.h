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

// What ended the dialog.
enum class RespostaDialogo {
    Prompt,   // the button that only prompts: "Selecione uma das opções ao lado => " / ">>"
    Fechado,  // the close box
    Opcao1,
    Opcao2,
};

// The buttons a dialog shows, left to right, each under its caption in turn.
enum class BotoesDialogo {
    DuasOpcoes,  // the prompt, the first option, the second
    UmaOpcao,    // the prompt and one option
    SoAOpcao,    // one option and no prompt: nothing is to be chosen
};

// What the message is: its icon and title follow it.
enum class TipoMensagem {
    Aviso,       // a question or something wrong: warning icon, "Atenção"
    Informacao,  // something that went right: information icon, "Informação"
};

// Shows the warning dialog until an option is picked: the prompt button, Enter and
// the close box bring it back (with a new beep); Escape does nothing. An empty
// option2 gives the one-option form. Opcao1 or Opcao2, nothing else.
RespostaDialogo Confirma(const QString& mensagem, const QString& opcao1, const QString& opcao2);

// Shows an information once, with no prompt button (nothing is to be chosen):
// its one button `opcao`, Enter, Escape and the close box all end it. No beep:
// the person asked for it and is looking.
void Informa(const QString& mensagem, const QString& opcao);

// Shows the dialog of the button set once, under the given captions (one per
// button of the set, in order), and says which button was pressed (Fechado for
// the close box).
RespostaDialogo DialogoOpcoes(const QString& mensagem, BotoesDialogo botoes, const QStringList& legendas,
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
    DialogoAviso(const QString& mensagem, BotoesDialogo botoes, const QStringList& legendas,
                 TipoMensagem tipo = TipoMensagem::Aviso, QWidget* parent = nullptr);

    // The text as shown (line ends made LF).
    QString text() const;
    // The buttons left to right.
    QList<QAbstractButton*> buttons() const { return botoes_; }
    QPushButton* defaultButton() const { return padrao_; }

    // The button that ended the dialog; Fechado when none did.
    RespostaDialogo Resposta() const { return resposta_; }

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    TipoMensagem tipo_;
    QLabel* texto_ = nullptr;
    QList<QAbstractButton*> botoes_;
    QPushButton* padrao_ = nullptr;
    RespostaDialogo resposta_ = RespostaDialogo::Fechado;
};
