// The runner's composition root: the command line, the install folder and its
// CONFIG.ini, the window, the progress printers and the notifiers are decided
// and built here, and handed down; nothing below looks them up by itself.
#include "Fm_Executa.h"
#include "ImpressoraErroPadrao.h"
#include "NotificaAlerta.h"
#include "Notificadores.h"
#include "OpcoesExecucao.h"
#include "configuracao/Configuracao.h"
#include "janelas/Confirma.h"
#include "janelas/RelatorioFalha.h"
#include "plataforma/Display.h"
#include "plataforma/ErroPadrao.h"
#include "plataforma/Plataforma.h"
#include "registro/ResultadoExecucao.h"
#include "plataforma/TextoLocal.h"

#include <QMetaObject>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

void Escreve(std::FILE* saida, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), saida);
    std::fflush(saida);
}

}

int main(int argc, char** argv)
{
    // Read before Qt loads its platform: --sem-janela decides which one.
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    const OpcoesExecucao opcoes = LeOpcoesExecucao(argumentos);
    switch (opcoes.acao) {
    case OpcoesExecucao::Acao::Ajuda:
    case OpcoesExecucao::Acao::Versao:
        Escreve(stdout, ParaTextoLocal(opcoes.texto));
        return 0;
    case OpcoesExecucao::Acao::Erro:
        EscreveNoErroPadrao(opcoes.texto);
        return CodigoErroDeUso;
    case OpcoesExecucao::Acao::Executa:
        break;
    }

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
    if (opcoes.semJanela)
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

    const QString pasta = PastaPrograma();
    const QString config = ArquivoConfiguracao();
    TFm_Executa janela;

    // Without a display the stage texts and the outcome go to standard error;
    // with one, a failure is put before the person at the machine.
    std::unique_ptr<ImpressoraErroPadrao> eco;
    std::vector<std::unique_ptr<Notificador>> finais;
    if (!temDisplay) {
        eco = std::make_unique<ImpressoraErroPadrao>();
        finais.push_back(std::make_unique<NotificaErroPadrao>());
    } else {
        finais.push_back(std::make_unique<NotificaAlerta>(&janela, [](const QString& texto) {
            Confirma(texto, QStringLiteral("&Verificar processo."), QString());
        }));
    }
    const std::vector<std::unique_ptr<Notificador>> notificadores =
        NotificadoresDaExecucao(pasta, config, std::move(finais));
    QList<Notificador*> lista;
    for (const auto& n : notificadores)
        lista << n.get();
    janela.defineExecucao(pasta, config, lista, eco.get());

    janela.show();
    // The run starts on the first activation; where the platform never activates
    // the window (offscreen), this queued call starts it instead.
    QMetaObject::invokeMethod(&janela, &TFm_Executa::FormActivate, Qt::QueuedConnection);
    const int codigo = app.exec();
    // The outcome as data, once every notifier has been told: the exit code in it
    // is the program's.
    if (opcoes.json && janela.desfecho())
        Escreve(stdout, ResultadoEmJson(ResultadoDe(*janela.desfecho())) + '\n');
    return codigo;
}
