/*
 * Turns one settings file into failures per database. Each database's settings are read as its run
 * would read them (ComoRoda), judged by the single-database rules of FalhasDaConfiguracao, and
 * wrapped in a FalhaDeBanco with that database's name. A section's own checks (a refused name, a
 * missing Origem) come before its rules. Name collisions are worked out last, from every
 * database's settings together. FalhasDoArquivo drops a section's failure that repeats Sistema's
 * for a key the section does not set; FalhasDoBanco keeps it.
 */
#include "core/ValidacaoBancos.h"

#include "ini/Bancos.h"
#include "configuracao/ColisaoDeNomes.h"

#include <algorithm>

namespace {

// The settings a run of `banco` would use.
Configuracao ComoRoda(const QString& arquivo, const QString& banco)
{
    Configuracao c = LeConfiguracao(ArquivoDoBanco{arquivo, banco});
    // Normalized before checking, so the rules judge the values a run would use rather than the
    // raw text of the file.
    NormalizaConfiguracao(c);
    return c;
}

bool MesmaFalha(const FalhaValidacao& a, const FalhaValidacao& b)
{
    // The tab is not compared, only key and sentence; the keys are compared as text, so two
    // pointers to equal names match.
    return QLatin1StringView(a.chave) == QLatin1StringView(b.chave) && a.mensagem == b.mensagem;
}

// The section's own checks: its name, and an Origem of its own (Sistema's
// would make it back up the same file as the first database).
QList<FalhaDeBanco> FalhasDaSecao(const QString& arquivo, const SecaoDeBanco& secao)
{
    // A refused section stops here: its missing Origem is not reported as well, the empty key
    // sends the user to no field, and the true flag makes TextoDaFalhaDeBanco leave out the "Base"
    // prefix.
    if (secao.recusa)
        return {FalhaDeBanco{secao.nome, {},
                             {AbaConfiguracao::Detalhes, "",
                              QStringLiteral("Seção [%1%2]: %3 A seção é ignorada pelo backup.")
                                  .arg(QLatin1String(PrefixoSecaoBanco), secao.nome, secao.recusa->texto())},
                             true}};
    // Only keys the section itself writes count, so an Origem inherited from Sistema does not
    // satisfy this check.
    if (!ChavesDoBanco(ArquivoDoBanco{arquivo, secao.nome}).contains(QStringLiteral("Origem"), Qt::CaseInsensitive))
        return {FalhaDeBanco{secao.nome, {},
                             {AbaConfiguracao::Detalhes, "Origem",
                              QStringLiteral("Detalhes: a base não tem Origem própria; sem ela a seção [%1%2] faria o "
                                             "backup da base de [Sistema].")
                                  .arg(QLatin1String(PrefixoSecaoBanco), secao.nome)},
                             false}};
    return {};
}

QList<FalhaDeBanco> Colisoes(const QString& arquivo, const QString& pastaPrograma)
{
    QList<Configuracao> todas;
    for (const QString& banco : BancosDoArquivo(arquivo))
        todas << ComoRoda(arquivo, banco);
    QList<FalhaDeBanco> falhas;
    // Another folder or server folder puts it right, as the sentence says: the
    // user is sent to Destino.
    for (const ColisaoDeNomes& c : ColisoesDeNomes(todas, pastaPrograma))
        falhas << FalhaDeBanco{c.bancoB, c.bancoA, {AbaConfiguracao::Detalhes, "Destino", c.falha.texto()}, false};
    return falhas;
}

QList<FalhaDeBanco> DaConfiguracao(const QString& banco, const QList<FalhaValidacao>& falhas)
{
    QList<FalhaDeBanco> daBase;
    for (const FalhaValidacao& f : falhas)
        daBase << FalhaDeBanco{banco, {}, f, false};
    return daBase;
}

}  // namespace

QList<FalhaDeBanco> FalhasDoArquivo(const QString& arquivo, const QString& pastaPrograma)
{
    // Sistema is read under the empty name; its failures are kept to recognise the ones the
    // sections inherit below.
    const QList<FalhaValidacao> doSistema = FalhasDaConfiguracao(ComoRoda(arquivo, {}));
    QList<FalhaDeBanco> falhas = DaConfiguracao({}, doSistema);
    for (const SecaoDeBanco& secao : SecoesDeBancos(arquivo)) {
        const QList<FalhaDeBanco> daSecao = FalhasDaSecao(arquivo, secao);
        falhas << daSecao;
        // A refused section is no database, so its settings are not judged.
        if (secao.recusa)
            continue;
        const QStringList proprias = ChavesDoBanco(ArquivoDoBanco{arquivo, secao.nome});
        for (const FalhaValidacao& f : FalhasDaConfiguracao(ComoRoda(arquivo, secao.nome))) {
            // Inherited means the section does not set the key and Sistema fails that key with the
            // same sentence: a blank GBAK in Sistema, repeated by a section without GBAK, is shown
            // once, under Sistema.
            const bool herdada = !proprias.contains(QLatin1StringView(f.chave), Qt::CaseInsensitive)
                                 && std::any_of(doSistema.begin(), doSistema.end(),
                                                [&](const FalhaValidacao& s) { return MesmaFalha(s, f); });
            if (!herdada)
                falhas << FalhaDeBanco{secao.nome, {}, f, false};
        }
    }
    falhas << Colisoes(arquivo, pastaPrograma);
    return falhas;
}

QList<FalhaDeBanco> FalhasDoBanco(const QString& arquivo, const QString& pastaPrograma, const QString& banco)
{
    QList<FalhaDeBanco> falhas;
    // The empty name is Sistema, which has no section of its own to check.
    if (!banco.isEmpty())
        for (const SecaoDeBanco& secao : SecoesDeBancos(arquivo))
            if (secao.nome.compare(banco, Qt::CaseInsensitive) == 0)
                falhas << FalhasDaSecao(arquivo, secao);
    falhas << DaConfiguracao(banco, FalhasDaConfiguracao(ComoRoda(arquivo, banco)));
    // A collision is kept whether `banco` is the later or the earlier database of its pair.
    for (const FalhaDeBanco& c : Colisoes(arquivo, pastaPrograma))
        if (c.banco.compare(banco, Qt::CaseInsensitive) == 0 || c.outroBanco.compare(banco, Qt::CaseInsensitive) == 0)
            falhas << c;
    return falhas;
}

QString TextoDaFalhaDeBanco(const FalhaDeBanco& f)
{
    // Sistema's failures and refused sections print the sentence alone; the others get "Base NAME:
    // " before it.
    QString texto = f.banco.isEmpty() || f.secaoRecusada ? f.falha.mensagem : QStringLiteral("Base %1: %2").arg(f.banco, f.falha.mensagem);
    // The key is added only when it is non-null and non-empty, giving for example "... (Origem)".
    if (f.falha.chave && *f.falha.chave)
        texto += QStringLiteral(" (") + QLatin1String(f.falha.chave) + QLatin1Char(')');
    return texto;
}
