/*
 * Tests the database settings by having gbak make a metadata-only backup into a temporary folder,
 * then asks fbsvcmgr beside gbak for the server version. Checks on the settings come first, each
 * failure sentence prefixed with the database name. gbak's start, time-out or exit code decides
 * the verdict, and the version only adds a sentence.
 */
#include "verificacoes/TestaBanco.h"

#include "configuracao/Configuracao.h"
#include "gbak/ComandoGbak.h"
#include "gbak/ExecutaGbak.h"
#include "gbak/FerramentasFirebird.h"
#include "gbak/RelatorioGbak.h"
#include "plataforma/Plataforma.h"
#include "plataforma/Relogio.h"
#include "plataforma/TextoLocal.h"
#include "progresso/SaidaProgresso.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Empty on any trouble (no fbsvcmgr beside gbak, a failed run, no version line); the caller
// reports that as unreadable, not as a failure.
QString VersaoServidor(const Configuracao& cfg, int segundos)
{
    QString programa = QFileInfo(cfg.GBAK).absoluteDir().filePath(QStringLiteral("fbsvcmgr"));
#ifdef Q_OS_WIN
    programa += QStringLiteral(".exe");
#endif
    if (!Executavel(programa))
        return {};
    const SaidaFerramenta s = RodaFerramenta(programa, {cfg.Host + QStringLiteral("service_mgr"), QStringLiteral("info_server_version")},
                                             cfg.SYSDBAPass, std::nullopt, qint64(segundos) * 1000);
    if (!s.ok)
        return {};
    for (const QByteArray& linha : s.saida.split('\n')) {
        const QString texto = DeTextoLocal(linha).trimmed();
        // The text after the 15-character "Server version:" label, trimmed: "Server version:  ABC
        // " gives "ABC".
        if (texto.startsWith(QLatin1String("Server version:")))
            return texto.mid(15).trimmed();
    }
    return {};
}

// gbak's arguments for the test: the database as gbak names it, into `backup`.
QStringList ArgumentosTesteBanco(const Configuracao& cfg, const QString& backup)
{
    return {QStringLiteral("-b"), QStringLiteral("-m"), cfg.Host + cfg.Origem, backup};
}

}

RespostaTeste TestaBanco(const Configuracao& cfg, int segundos)
{
    const QString banco = cfg.Host + cfg.Origem;
    const QString falha = QStringLiteral("Falha no acesso ao banco %1: ").arg(banco);
    // An empty Origem gets its own sentence, since the prefix would name no database.
    if (cfg.Origem.trimmed().isEmpty())
        return {false, QStringLiteral("Falha no acesso ao banco: o banco de dados não está informado.")};
    if (cfg.GBAK.trimmed().isEmpty() || !Executavel(cfg.GBAK))
        return {false, falha + QStringLiteral("o gbak não foi encontrado em \"%1\".").arg(cfg.GBAK)};

    // The backup file lands in a temporary folder that is removed with it when pasta goes out of
    // scope, so the test leaves no file.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        return {false, falha + QStringLiteral("não foi possível criar uma pasta temporária: ") + pasta.errorString()};
    // The account travels in the environment, as in every gbak run: never on a
    // command line another local user could read.
    const ComandoGbak comando{cfg.GBAK, ArgumentosTesteBanco(cfg, pasta.filePath(QStringLiteral("teste.fbk"))), cfg.SYSDBAPass};
    SemProgresso semProgresso;
    const ResultadoGbak r = ExecutaGbak(comando, 0, semProgresso, RelogioReal(), qint64(segundos) * 1000);
    // Failures are told in order: gbak not started, time-out, then a non-zero exit, whose reason
    // MotivoDaFalha draws from gbak's output and errors.
    if (r.saida == ProcessoNaoIniciado)
        return {false, falha + QStringLiteral("o gbak \"%1\" não pôde ser iniciado.").arg(cfg.GBAK)};
    if (r.esgotouTempo)
        return {false, falha + QStringLiteral("o gbak não respondeu em %1 s e foi interrompido.").arg(segundos)};
    if (r.saida != 0)
        return {false, falha + MotivoDaFalha(r.saidaPadrao, r.erros, r.saida).texto()};

    QString texto = QStringLiteral("Conexão com o banco OK: o gbak leu os metadados de %1 como %2.")
                        .arg(banco, QLatin1String(UsuarioAdministrador));
    const QString versao = VersaoServidor(cfg, segundos);
    texto += versao.isEmpty() ? QStringLiteral(" A versão do servidor não pôde ser lida.")
                              : QStringLiteral(" Versão do servidor: %1.").arg(versao);
    return {true, texto};
}
