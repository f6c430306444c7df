#include "OpcoesExecucao.h"

#include "nucleo/Versao.h"

#include <QCommandLineParser>

namespace {

const QString Uso = QStringLiteral(
    "uso: Vaultrun [--sem-janela] [--json]\n"
    "Faz o backup configurado em CONFIG.ini (na pasta do programa) e registra o resultado em registro.txt.\n"
    "  --sem-janela   sem janela nem alerta; etapas e resultado na saída de erro\n"
    "  --json         também o resultado, numa linha JSON, na saída padrão\n"
    "  -h, --help     mostra este texto\n"
    "  -v, --version  mostra a versão\n");

}

OpcoesExecucao LeOpcoesExecucao(const QStringList& argumentos)
{
    QCommandLineParser leitor;
    leitor.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption semJanela(QStringLiteral("sem-janela"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption ajuda(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versao(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    leitor.addOptions({semJanela, json, ajuda, versao});

    OpcoesExecucao o;
    // Help wins over whatever else was typed, wrong options included: someone
    // unsure of them asks for it. After "--" every argument is an argument.
    const qsizetype fim = argumentos.indexOf(QStringLiteral("--"), 1);
    for (const QString& a : argumentos.mid(1, fim < 0 ? -1 : fim - 1))
        if (a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("-help")) {
            o.acao = OpcoesExecucao::Acao::Ajuda;
            o.texto = Uso;
            return o;
        }
    const auto erro = [&o](const QString& motivo) {
        o.acao = OpcoesExecucao::Acao::Erro;
        o.texto = QStringLiteral("Vaultrun: ") + motivo + QStringLiteral("\n") + Uso;
        return o;
    };
    if (!leitor.parse(argumentos)) {
        if (const QStringList desconhecidas = leitor.unknownOptionNames(); !desconhecidas.isEmpty())
            return erro(QStringLiteral("opção desconhecida: ") + desconhecidas.first());
        return erro(leitor.errorText());
    }
    if (!leitor.positionalArguments().isEmpty())
        return erro(QStringLiteral("argumento inesperado: ") + leitor.positionalArguments().first());
    if (leitor.isSet(versao)) {
        o.acao = OpcoesExecucao::Acao::Versao;
        o.texto = QStringLiteral("Vaultrun ") + VersaoDoPrograma() + QLatin1Char('\n');
        return o;
    }
    o.semJanela = leitor.isSet(semJanela);
    o.json = leitor.isSet(json);
    return o;
}
