// The runner's composition root: the command line, whether there is a window at
// all, the install folder and its CONFIG.ini, the progress printers, the
// notifiers and the run's job are decided and built here, and handed down;
// nothing below looks them up by itself.
#include "BancosDaExecucao.h"
#include "Fm_Executa.h"
#include "ImpressoraErroPadrao.h"
#include "NotificaAlerta.h"
#include "Notificadores.h"
#include "OpcoesExecucao.h"
#include "TrabalhoBackup.h"
#include "configuracao/Configuracao.h"
#include "janelas/Confirma.h"
#include "janelas/RelatorioFalha.h"
#include "nucleo/FalhaInesperada.h"
#include "plataforma/Display.h"
#include "plataforma/ErroPadrao.h"
#include "plataforma/Plataforma.h"
#include "plataforma/SaidaPadrao.h"
#include "registro/ResultadoExecucao.h"

#include <QMetaObject>

#include <memory>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

// The run's notifiers and its job, owned together: the job holds the
// notifiers' addresses until it ends.
struct Execucao {
    std::vector<std::unique_ptr<Notificador>> notificadores;
    std::unique_ptr<ImpressoraErroPadrao> eco;
    std::unique_ptr<TrabalhoBackup> trabalho;
};

// The job over the notifiers, `finais` told last (standard error's, or the
// alert). Without a display the stage texts go to standard error straight from
// the run's thread, so they come out in order with its outcome line.
Execucao MontaExecucao(bool semDisplay, std::vector<std::unique_ptr<Notificador>> finais, const std::optional<QString>& banco,
                       bool pontos)
{
    Execucao e;
    const QString pasta = PastaPrograma();
    const QString config = ArquivoConfiguracao();
    if (semDisplay) {
        e.eco = std::make_unique<ImpressoraErroPadrao>();
        finais.push_back(std::make_unique<NotificaErroPadrao>());
    }
    e.notificadores = NotificadoresDaExecucao(pasta, config, std::move(finais));
    QList<Notificador*> lista;
    for (const auto& n : e.notificadores)
        lista << n.get();
    e.trabalho = std::make_unique<TrabalhoBackup>(pasta, config, lista);
    if (banco)
        e.trabalho->soOBanco(*banco);
    if (pontos)
        e.trabalho->soPontos();
    e.trabalho->acrescentaEco(e.eco.get());
    // The loop ends once control is back in it; a failed run ends with code 1 so
    // a scheduler can tell.
    QObject::connect(e.trabalho.get(), &TrabalhoBackup::concluido, [](int codigo) { QCoreApplication::exit(codigo); });
    // Thrown again inside the event that delivered it, so the application's last
    // line of defence reports it (standard error, and a dialog where someone can
    // see one) and ends the program with its code.
    QObject::connect(e.trabalho.get(), &TrabalhoBackup::erroInesperado,
                     [](std::exception_ptr erro) { std::rethrow_exception(erro); });
    return e;
}

// Runs the loop until the job has ended; with --json, prints each database's
// outcome as one JSON line, in the order they ran, once every notifier has been
// told. The exit code is the job's.
int AteOFim(QCoreApplication& app, const TrabalhoBackup& trabalho, bool json)
{
    const int codigo = app.exec();
    if (json)
        for (const Desfecho& d : trabalho.desfechos())
            EscreveBytesNaSaidaPadrao(ResultadoEmJson(ResultadoDe(d)) + '\n');
    return codigo;
}

// The database --banco names, as the file spells it; nothing when every
// database runs. A name the file lacks is told on standard error, with the
// file's databases, and the program ends with the usage error's code before
// anything runs. Needs the application: the file is found beside the program.
Resultado<std::optional<QString>> BancoPedido(const OpcoesExecucao& opcoes)
{
    if (!opcoes.banco)
        return std::optional<QString>();
    const Resultado<QString> banco = BancoDaOpcao(ArquivoConfiguracao(), *opcoes.banco);
    if (!banco)
        return banco.falha();
    return std::optional<QString>(*banco);
}

int RecusaBanco(const Falha& falha)
{
    EscreveNoErroPadrao(QStringLiteral("Vaultrun: ") + falha.texto() + QLatin1Char('\n'));
    return CodigoErroDeUso;
}

// Started by a scheduler on a server, with a display that is gone, or by a
// program that shows the run itself: a core application and the job, and no
// platform plugin, no widget. Stage lines and the outcome line go to standard
// error for whoever reads it; the run log and the e-mail, FTP and monitor
// notices go as always.
int ExecutaSemJanela(int& argc, char** argv, const OpcoesExecucao& opcoes)
{
    AplicacaoSemJanela app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vaultrun"));
    const Resultado<std::optional<QString>> banco = BancoPedido(opcoes);
    if (!banco)
        return RecusaBanco(banco.falha());
    Execucao e = MontaExecucao(true, {}, *banco, opcoes.incremental);
    e.trabalho->inicia();
    return AteOFim(app, *e.trabalho, opcoes.json);
}

// Someone may be at the machine: the window watches the job, and a failure is
// put before that person.
int ExecutaComJanela(int& argc, char** argv, const QByteArray& plataforma, const OpcoesExecucao& opcoes)
{
    if (!plataforma.isEmpty())
        qputenv("QT_QPA_PLATFORM", plataforma);
    AplicacaoProtegida app(argc, argv);
    // Only the name: a display name would be appended to every window title.
    QApplication::setApplicationName(QStringLiteral("Vaultrun"));
    // A wrong name is a usage error, as on the road without a window: no window
    // opens for a run that will not happen.
    const Resultado<std::optional<QString>> banco = BancoPedido(opcoes);
    if (!banco)
        return RecusaBanco(banco.falha());
    DefineTopoExecutor(true);

    TFm_Executa janela;
    // A server that took the probe's connection and then refused the program
    // leaves Qt on its offscreen fallback: nobody sees the window, so the run
    // reports as one without a display.
    std::vector<std::unique_ptr<Notificador>> finais;
    if (app.temDisplay())
        finais.push_back(std::make_unique<NotificaAlerta>(&janela, [](const QString& texto) {
            Confirma(texto, QStringLiteral("&Verificar processo."), QString());
        }));
    Execucao e = MontaExecucao(!app.temDisplay(), std::move(finais), *banco, opcoes.incremental);
    janela.acompanha(*e.trabalho);
    janela.show();
    // Queued: the window's showing is handled before the run begins.
    QMetaObject::invokeMethod(e.trabalho.get(), &TrabalhoBackup::inicia, Qt::QueuedConnection);
    return AteOFim(app, *e.trabalho, opcoes.json);
}

}

int main(int argc, char** argv)
{
    // Read before any application exists: --sem-janela decides which one.
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    const OpcoesExecucao opcoes = LeOpcoesExecucao(argumentos);
    switch (opcoes.acao) {
    case OpcoesExecucao::Acao::Ajuda:
    case OpcoesExecucao::Acao::Versao:
        EscreveNaSaidaPadrao(opcoes.texto);
        return 0;
    case OpcoesExecucao::Acao::Erro:
        EscreveNoErroPadrao(opcoes.texto);
        return CodigoErroDeUso;
    case OpcoesExecucao::Acao::Executa:
        break;
    }
#ifdef Q_OS_UNIX
    // Whoever reads its standard error (the settings tool, a shell's pipe) may go
    // away mid-run: a line that finds no reader is lost, the backup is not.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // The one place that decides whether there is a window, before any
    // application exists: Qt would abort loading a platform on an unreachable
    // display. --sem-janela (the settings tool's "Executar backup agora") takes
    // the road without one even on a desktop, and probes no display server.
    const EscolhaJanela escolha = opcoes.semJanela ? EscolhaJanela{} : EscolheJanela(AmbienteDoProcesso());
    if (!escolha.janela)
        return ExecutaSemJanela(argc, argv, opcoes);
    return ExecutaComJanela(argc, argv, escolha.plataforma, opcoes);
}
