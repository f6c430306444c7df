#include "LinhaDeComando.h"
#include "TraducaoQt.h"
#include "Un_Principal.h"
#include "configuracao/Configuracao.h"
#include "core/ContextoZozedad.h"
#include "janelas/Confirma.h"
#include "janelas/RelatorioFalha.h"
#include "nucleo/Trabalho.h"
#include "plataforma/Display.h"
#include "plataforma/ErroPadrao.h"
#include "plataforma/Plataforma.h"
#include "restauracao/RestauracaoInterrompida.h"

#include <QCoreApplication>
#include <QIcon>

namespace {

// Zozedad's composition root: the folder it is installed in and its CONFIG.ini
// are found here, once, and handed down with this machine's destinations, clock
// and process runner; nothing below looks any of them up again. Called once an
// application object exists (the folder is the program file's).
ContextoZozedad ContextoDestaInstalacao()
{
    ContextoZozedad contexto = ContextoDaMaquina(PastaPrograma(), ArquivoConfiguracao());
    contexto.agenda = [arquivo = contexto.arquivoConfiguracao, pasta = contexto.pastaPrograma] {
        return AplicaAgendamento(arquivo, pasta, RodaProcesso);
    };
    return contexto;
}

}  // namespace

int main(int argc, char** argv)
{
    // The command-line verbs need no display: they run before any window exists,
    // with no platform plugin loaded.
    if (argc > 1) {
        QCoreApplication app(argc, argv);
        return ExecutaLinhaDeComando(QCoreApplication::arguments(), ContextoDestaInstalacao());
    }

    // A display that is gone would make Qt abort while it loads its platform.
    if (const QByteArray plataforma = PlataformaQt(AmbienteDoProcesso()); !plataforma.isEmpty())
        qputenv("QT_QPA_PLATFORM", plataforma);
    AplicacaoProtegida app(argc, argv);
    InstalaTraducaoQt(app);
    // Only the name: a display name would be appended to every window title.
    QApplication::setApplicationName(QStringLiteral("Zozedad Backup"));
    // Desktops that name no icon theme still get the pictures of an installed one.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));

    const ContextoZozedad contexto = ContextoDestaInstalacao();
    TFm_Principal Fm_Principal(contexto);
    Fm_Principal.show();
    // A restore killed half way is put right first, on a worker (putting the
    // copy back is a whole restore), and told when it is done.
    IniciaTrabalho(
        &Fm_Principal,
        [pasta = contexto.pastaPrograma, arquivo = contexto.arquivoConfiguracao] {
            return RecuperaRestauracaoInterrompida(pasta, arquivo);
        },
        [](FimTrabalho<RecuperacaoRestauracao> fim) {
            if (fim.erro)
                std::rethrow_exception(fim.erro);
            if (fim.valor->texto.isEmpty())
                return;
            EscreveLinhaNoErroPadrao(QStringLiteral("Zozedad: ") + fim.valor->texto);
            // Put right is news; what could not be is an alert that says what to do.
            if (fim.valor->desfecho == DesfechoRecuperacao::Recuperada)
                Informa(fim.valor->texto, QStringLiteral("&Ok"));
            else
                Confirma(fim.valor->texto, QStringLiteral("&Ok"), QString());
        });
    return app.exec();
}
