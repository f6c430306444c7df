/*
 * Lists the run's databases and resolves --banco names. A refused section keeps its place under a
 * name its log line can carry, with a Falha that names the section and why. BancoDaOpcao, when
 * AchaBanco finds no match, fails with the display names of the file's databases.
 */
#include "BancosDaExecucao.h"

#include "ini/Bancos.h"

#include <QDir>
#include <QStringList>

QList<BancoDaExecucao> BancosDaExecucao(const QString& arquivo)
{
    // The first database is always in the list, even when the file has no [Banco:] sections.
    QList<BancoDaExecucao> bancos{{QString(), std::nullopt}};
    for (const SecaoDeBanco& s : SecoesDeBancos(arquivo))
        bancos.append({s.recusa ? NomeNaLinhaDeSecaoRecusada(s.nome) : s.nome,
                       s.recusa ? std::optional<Falha>(Falha{QStringLiteral("Seção [%1%2] ignorada: %3")
                                                                 .arg(QLatin1String(PrefixoSecaoBanco), s.nome, s.recusa->texto())})
                                : std::nullopt});
    return bancos;
}

QString NomeNaLinhaDeSecaoRecusada(const QString& nome)
{
    if (nome.isEmpty())
        return QStringLiteral("_");
    QString linha = nome;
    for (QChar& c : linha)
        if (c.isSpace())
            c = QLatin1Char('_');
    return linha;
}

Resultado<QString> BancoDaOpcao(const QString& arquivo, const QString& nome)
{
    if (const std::optional<QString> banco = AchaBanco(arquivo, nome))
        return *banco;
    QStringList nomes;
    for (const QString& b : BancosDoArquivo(arquivo))
        nomes << NomeExibidoDoBanco(b);
    return Falha{QStringLiteral("o banco \"%1\" não está em %2; os bancos dele são: %3.")
                     .arg(nome, QDir::toNativeSeparators(arquivo), nomes.join(QStringLiteral(", ")))};
}
