#include "janelas/BotoesTeste.h"

#include "Un_Principal.h"
#include "janelas/Confirma.h"
#include "core/Verificacoes.h"
#include "nucleo/Trabalho.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

namespace {

void Botao(TFm_Principal* janela, const Verificacao& v)
{
    QWidget* pagina = janela->abas->widget(IndiceDaAba(v.aba));
    auto* botao = new QPushButton(QString::fromUtf8(v.legenda), pagina);
    botao->setObjectName(QLatin1String(v.objeto));
    botao->setAutoDefault(true);
    // At the foot of the tab, on the right, above the stretch that ends the page.
    auto* linha = new QHBoxLayout;
    linha->addStretch();
    linha->addWidget(botao);
    auto* colunas = qobject_cast<QBoxLayout*>(pagina->layout());
    colunas->insertLayout(colunas->count() - 1, linha);

    QObject::connect(botao, &QPushButton::clicked, janela, [janela, botao, teste = v.testa, pasta = janela->Contexto().pastaPrograma] {
        // The values are taken here, on the window's thread; the worker sees
        // only its own copy, as a save would store it (Host with its ':', a path
        // without the quotes it was pasted in).
        Configuracao valores = janela->ValoresDosCampos();
        NormalizaConfiguracao(valores);
        botao->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QPointer<QPushButton> vivo(botao);
        // Delivered on the window's thread once the test has ended, to the
        // application rather than the button: a window closed meanwhile still
        // gets its cursor back, and no alert.
        IniciaTrabalho(
            qApp, [valores, teste, pasta] { return teste(valores, pasta); },
            [vivo](FimTrabalho<RespostaTeste> fim) {
                QApplication::restoreOverrideCursor();
                if (!vivo)
                    return;
                vivo->setEnabled(true);
                if (fim.erro)
                    std::rethrow_exception(fim.erro);
                // A test that passed is news, not an alert.
                if (fim.valor->ok)
                    Informa(fim.valor->texto, QStringLiteral("&OK"));
                else
                    Confirma(fim.valor->texto, QStringLiteral("&OK"), QString());
            });
    });
}

}

void MontaBotoesTeste(TFm_Principal* janela)
{
    for (const Verificacao& v : Verificacoes())
        Botao(janela, v);
}
