#pragma once
// Answers the choice dialogs a window puts up while a test drives it: each dialog
// that comes up is noted and answered with the next option of the list, pressed
// by its caption (a dialog without that caption stays up, and the test hangs
// until its time-out). A dialog with no answer left gets its first option and
// counts as unexpected.
#include "janelas/Confirma.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <functional>

class RespondeDialogos {
public:
    explicit RespondeDialogos(QStringList respostas) : respostas_(std::move(respostas))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Responde(); });
        timer_.start();
    }

    QStringList mensagens;  // the text of each dialog, in order
    QStringList titulos;    // and its title ("Atenção", "Informação")
    QStringList inesperados;
    // Called while a dialog is up, just before it is answered: what the window
    // behind it shows then, without a second timer racing this one.
    std::function<void()> antesDeResponder = [] {};

private:
    void Responde()
    {
        const auto janelas = QApplication::topLevelWidgets();
        for (QWidget* w : janelas) {
            auto* dialogo = qobject_cast<DialogoAviso*>(w);
            if (!dialogo || !dialogo->isVisible())
                continue;
            const QList<QAbstractButton*> botoes = dialogo->buttons();
            if (respostas_.isEmpty()) {
                inesperados << dialogo->text();
                mensagens << dialogo->text();
                titulos << dialogo->windowTitle();
                // The first option: after the prompt, where there is one.
                botoes.value(botoes.size() > 1 ? 1 : 0)->click();
                return;
            }
            // The captions are set as the dialog comes up: until the answer's
            // caption is there, wait for the next tick.
            for (QAbstractButton* b : botoes)
                if (b->text() == respostas_.first()) {
                    antesDeResponder();
                    respostas_.removeFirst();
                    mensagens << dialogo->text();
                    titulos << dialogo->windowTitle();
                    b->click();
                    return;
                }
            return;
        }
    }

    QStringList respostas_;
    QTimer timer_;
};
