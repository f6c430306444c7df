/*
 * Turns main's arguments into an OpcoesExecucao. Help is found by a plain scan before parsing;
 * then Qt's parser runs, and unknown options and positional arguments are refused; then version is
 * checked; then the run flags and a single non-blank --banco are read. Every error carries its
 * reason followed by the usage text.
 */
#include "OpcoesExecucao.h"

#include "nucleo/Versao.h"

#include <QCommandLineParser>

namespace {

const QString Uso = QStringLiteral(
    "uso: Vaultrun [--incremental] [--banco NOME] [--sem-janela] [--json]\n"
    "Faz o backup de cada banco configurado em CONFIG.ini (na pasta do programa), um após o outro,\n"
    "e registra o resultado de cada um em registro.txt.\n"
    "  --banco NOME   só o backup desse banco (Sistema: o da seção [Sistema])\n"
    "  --incremental  um ponto de recuperação (nbackup) em vez do backup completo: do banco de\n"
    "                 --banco, ou de cada banco com Incremental maior que 0\n"
    "  --sem-janela   sem janela nem alerta; etapas e resultado na saída de erro\n"
    "  --json         também o resultado, numa linha JSON, na saída padrão\n"
    "  -h, --help     mostra este texto\n"
    "  -v, --version  mostra a versão\n");

}

OpcoesExecucao LeOpcoesExecucao(const QStringList& argumentos)
{
    QCommandLineParser leitor;
    // "-help" or "-sem-janela" then read as long options, not as bundled single letters.
    leitor.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption semJanela(QStringLiteral("sem-janela"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption incremental(QStringLiteral("incremental"));
    const QCommandLineOption banco(QStringLiteral("banco"), QString(), QStringLiteral("NOME"));
    const QCommandLineOption ajuda(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versao(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    leitor.addOptions({semJanela, json, incremental, banco, ajuda, versao});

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
    // Every refusal returns through this, so only acao and texto differ from the defaults.
    const auto erro = [&o](const QString& motivo) {
        o.acao = OpcoesExecucao::Acao::Erro;
        o.texto = QStringLiteral("Vaultrun: ") + motivo + QStringLiteral("\n") + Uso;
        return o;
    };
    if (!leitor.parse(argumentos)) {
        // Only the first unknown option is named; other parse errors, such as --banco with no
        // value after it, use Qt's own text.
        if (const QStringList desconhecidas = leitor.unknownOptionNames(); !desconhecidas.isEmpty())
            return erro(QStringLiteral("opção desconhecida: ") + desconhecidas.first());
        return erro(leitor.errorText());
    }
    if (!leitor.positionalArguments().isEmpty())
        return erro(QStringLiteral("argumento inesperado: ") + leitor.positionalArguments().first());
    // Checked only after parsing succeeds, so a bad option beside -v is still an error, unlike
    // help.
    if (leitor.isSet(versao)) {
        o.acao = OpcoesExecucao::Acao::Versao;
        o.texto = QStringLiteral("Vaultrun ") + VersaoDoPrograma() + QLatin1Char('\n');
        return o;
    }
    o.semJanela = leitor.isSet(semJanela);
    o.json = leitor.isSet(json);
    o.incremental = leitor.isSet(incremental);
    if (leitor.isSet(banco)) {
        // Given twice, the runs asked for are not one: refused rather than guessed.
        const QStringList nomes = leitor.values(banco);
        if (nomes.size() > 1)
            return erro(QStringLiteral("--banco dado mais de uma vez"));
        // A value of only spaces counts as no name; the name kept is the trimmed one.
        if (nomes.first().trimmed().isEmpty())
            return erro(QStringLiteral("--banco sem o nome do banco"));
        o.banco = nomes.first().trimmed();
    }
    return o;
}
