#include "verificacoes/TestaBanco.h"

#include "configuracao/Configuracao.h"
#include "gbak/ComandoGbak.h"
#include "gbak/RelatorioGbak.h"
#include "plataforma/Plataforma.h"
#include "plataforma/TextoLocal.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

struct Saida {
    bool terminou = false;  // false: not started, or stopped at the time limit
    int codigo = ProcessoNaoIniciado;
    QByteArray saida;
    QByteArray erros;
};

// The account travels in the environment, as in every gbak run: never on a
// command line another local user could read.
Saida Roda(const QString& programa, const QStringList& argumentos, const QByteArray& senha, int segundos)
{
    PedidoProcesso pedido;
    pedido.programa = programa;
    pedido.argumentos = argumentos;
    pedido.ambiente = AmbienteDaConta(senha);
    pedido.leSaida = true;
    pedido.leErros = true;
    pedido.limiteMs = qint64(segundos) * 1000;
    ResultadoProcesso r = RodaProcesso(pedido);
    Saida s;
    s.terminou = !r.esgotouTempo && r.codigo != ProcessoNaoIniciado;
    s.codigo = r.codigo;
    if (s.terminou) {
        s.saida = std::move(r.saida);
        s.erros = std::move(r.erros);
    }
    return s;
}

QString VersaoServidor(const Configuracao& cfg, int segundos)
{
    QString programa = QFileInfo(cfg.GBAK).absoluteDir().filePath(QStringLiteral("fbsvcmgr"));
#ifdef Q_OS_WIN
    programa += QStringLiteral(".exe");
#endif
    if (!Executavel(programa))
        return {};
    const Saida s = Roda(programa, {cfg.Host + QStringLiteral("service_mgr"), QStringLiteral("info_server_version")},
                         cfg.SYSDBAPass, segundos);
    if (!s.terminou || s.codigo != 0)
        return {};
    for (const QByteArray& linha : s.saida.split('\n')) {
        const QString texto = DeTextoLocal(linha).trimmed();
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
    if (cfg.Origem.trimmed().isEmpty())
        return {false, QStringLiteral("Falha no acesso ao banco: o banco de dados não está informado.")};
    if (cfg.GBAK.trimmed().isEmpty() || !Executavel(cfg.GBAK))
        return {false, falha + QStringLiteral("o gbak não foi encontrado em \"%1\".").arg(cfg.GBAK)};

    QTemporaryDir pasta;
    if (!pasta.isValid())
        return {false, falha + QStringLiteral("não foi possível criar uma pasta temporária: ") + pasta.errorString()};
    const Saida s = Roda(cfg.GBAK, ArgumentosTesteBanco(cfg, pasta.filePath(QStringLiteral("teste.fbk"))),
                         cfg.SYSDBAPass, segundos);
    if (!s.terminou && s.codigo == ProcessoNaoIniciado)
        return {false, falha + QStringLiteral("o gbak \"%1\" não pôde ser iniciado.").arg(cfg.GBAK)};
    if (!s.terminou)
        return {false, falha + QStringLiteral("o gbak não respondeu em %1 s e foi interrompido.").arg(segundos)};
    if (s.codigo != 0)
        return {false, falha + MotivoDaFalha(s.saida, s.erros, s.codigo).texto()};

    QString texto = QStringLiteral("Conexão com o banco OK: o gbak leu os metadados de %1 como %2.")
                        .arg(banco, QLatin1String(UsuarioAdministrador));
    const QString versao = VersaoServidor(cfg, segundos);
    texto += versao.isEmpty() ? QStringLiteral(" A versão do servidor não pôde ser lida.")
                              : QStringLiteral(" Versão do servidor: %1.").arg(versao);
    return {true, texto};
}
