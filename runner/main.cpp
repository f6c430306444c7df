#include "janelas/Confirma.h"
#include "Fm_Executa.h"
#include "janelas/RelatorioFalha.h"
#include "plataforma/Display.h"

#include <QMetaObject>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

int main(int argc, char** argv)
{
    // Started by a scheduler on a server, or with a display that is gone: no
    // window system, no one to answer. Decided before Qt loads its platform, which
    // would abort on an unreachable display.
    if (const QByteArray plataforma = PlataformaQt(AmbienteDoProcesso()); !plataforma.isEmpty())
        qputenv("QT_QPA_PLATFORM", plataforma);
    // --sem-janela: started by a program that shows the run itself (the settings
    // tool's "Executar backup agora"). The run takes the no-display road even on
    // a desktop: no window, no alert to answer; its stage lines and outcome line
    // go to standard error for that program to read, and the run log and the
    // e-mail, FTP and monitor notices go as in a scheduled run.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--sem-janela") == 0)
            qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef Q_OS_UNIX
    // Whoever reads its standard error (the settings tool, a shell's pipe) may go
    // away mid-run: a line that finds no reader is lost, the backup is not.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    AplicacaoProtegida app(argc, argv);
    const bool temDisplay = app.temDisplay();
    // Only the name: a display name would be appended to every window title.
    QApplication::setApplicationName(QStringLiteral("Vaultrun"));
    DefineTopoExecutor(true);

    TFm_Executa Fm_Executa(!temDisplay);
    Fm_Executa.show();
    // The run starts on the first activation; where the platform never activates
    // the window (offscreen), this queued call starts it instead.
    QMetaObject::invokeMethod(&Fm_Executa, &TFm_Executa::FormActivate, Qt::QueuedConnection);
    return app.exec();
}
