#pragma once
// The last line of defence of a program: an error that no stage caught is
// reported and the program ends with exit code 3 instead of hanging with nobody
// to answer. Here the part without a display (standard error only); the widget
// application that also shows a dialog is janelas/RelatorioFalha.
#include <QCoreApplication>
#include <QString>

#include <exception>

// What was thrown, as a sentence: what() of the exception (in the locale's
// character set), or "erro desconhecido".
QString TextoDaFalha(std::exception_ptr erro);

// The line standard error gets for it: "Erro inesperado: " and the text.
void EscreveFalhaInesperada(const QString& texto);

// The exit code of a program ended by an error no stage caught.
inline constexpr int CodigoFalhaInesperada = 3;

// A core application (no platform plugin, no widget) whose event delivery is
// guarded: an exception out of a handler goes to standard error and ends the
// program with CodigoFalhaInesperada.
class AplicacaoSemJanela : public QCoreApplication {
public:
    AplicacaoSemJanela(int& argc, char** argv) : QCoreApplication(argc, argv) {}
    bool notify(QObject* receptor, QEvent* evento) override;
};
