#include "janelas/RelatorioFalha.h"

#include "nucleo/FalhaInesperada.h"

#include <QMessageBox>
#include <cstdlib>

namespace {
bool& displayDisponivel()
{
    static bool d = false;
    return d;
}
}

AplicacaoProtegida::AplicacaoProtegida(int& argc, char** argv)
    : QApplication(argc, argv),
      // Qt has settled on its platform by now: the offscreen one, chosen or fallen
      // back to, means no one can see a window.
      temDisplay_(QGuiApplication::platformName() != QStringLiteral("offscreen"))
{
    displayDisponivel() = temDisplay_;
}

void AplicacaoProtegida::ReportaFalha(const QString& texto)
{
    EscreveFalhaInesperada(texto);
    if (displayDisponivel())
        QMessageBox::critical(nullptr, QStringLiteral("Erro inesperado"), texto);
}

bool AplicacaoProtegida::notify(QObject* receptor, QEvent* evento)
{
    try {
        return QApplication::notify(receptor, evento);
    } catch (...) {
        ReportaFalha(TextoDaFalha(std::current_exception()));
    }
    std::exit(CodigoFalhaInesperada);
}
