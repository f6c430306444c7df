#include "core/Validacao.h"

#include "configuracao/SenhaAlterada.h"
#include "destinos/DeclaracoesDestinos.h"
#include "plataforma/Plataforma.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QUrl>


namespace {

bool UrlDeMonitoramento(const QString& texto)
{
    const QUrl url(texto, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    return url.isValid() && (esquema == QLatin1String("http") || esquema == QLatin1String("https"))
        && !url.host().isEmpty();
}

// ---- Detalhes: what every run needs ----

// True when the server prefix names this machine: empty, a loopback name or
// address, or this machine's own name, with or without a port
// (localhost/3050:, \\servidor/3050\:).
bool HostDesteComputador(const QString& host)
{
    QString nome = host.trimmed();
    if (nome.endsWith(QLatin1Char(':')))
        nome.chop(1);
    if (nome.startsWith(QLatin1String("\\\\"))) {
        nome.remove(0, 2);
        if (nome.endsWith(QLatin1Char('\\')))
            nome.chop(1);
    }
    nome = nome.section(QLatin1Char('/'), 0, 0).trimmed();
    if (nome.startsWith(QLatin1Char('[')) && nome.endsWith(QLatin1Char(']')))
        nome = nome.mid(1, nome.size() - 2);
    if (nome.isEmpty() || nome.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    if (const QHostAddress endereco(nome); !endereco.isNull())
        return endereco.isLoopback();
    const QString maquina = QHostInfo::localHostName();
    return !maquina.isEmpty()
        && (nome.compare(maquina, Qt::CaseInsensitive) == 0
            || nome.compare(maquina.section(QLatin1Char('.'), 0, 0), Qt::CaseInsensitive) == 0);
}

// Every failure of the database, the gbak program and the archives kept, in the
// window's order; each field is judged on its own. gbak is looked for only when
// the server is this machine: the path then names the program here, and a run
// would find nothing to start.
QList<FalhaValidacao> FalhasDeDetalhes(const Configuracao& c)
{
    using A = AbaConfiguracao;
    QList<FalhaValidacao> falhas;
    if (HostDesteComputador(c.Host)) {
        if (c.GBAK.isEmpty())
            falhas.append({A::Detalhes, "GBAK", QStringLiteral("Detalhes: o utilitário gbak não está informado.")});
        else if (!Executavel(c.GBAK))
            falhas.append({A::Detalhes, "GBAK",
                           QStringLiteral("Detalhes: o utilitário gbak não foi encontrado ou não é executável: %1").arg(c.GBAK)});
    }
    if (c.Origem.trimmed().isEmpty())
        falhas.append({A::Detalhes, "Origem", QStringLiteral("Detalhes: o banco de dados não está informado.")});
    // 0 keeps every archive; fewer is no number of archives.
    if (c.Copias < 0)
        falhas.append({A::Detalhes, "Copias", QStringLiteral("Detalhes: cópias a manter não pode ser negativo.")});
    // The calendar's counts: 0 leaves the rule out.
    const struct {
        int valor;
        const char* chave;
        const char* rotulo;
    } calendario[] = {
        {c.ManterDiarios, "ManterDiarios", "um por dia, nos últimos dias"},
        {c.ManterSemanais, "ManterSemanais", "um por semana, nas últimas semanas"},
        {c.ManterMensais, "ManterMensais", "um por mês, nos últimos meses"},
    };
    for (const auto& regra : calendario)
        if (regra.valor < 0)
            falhas.append({A::Detalhes, regra.chave,
                           QStringLiteral("Detalhes: manter %1 não pode ser negativo.").arg(QString::fromUtf8(regra.rotulo))});
    // The copies of the database taken before a restore: 0 keeps them all, as above.
    if (c.CopiasAntesRestauracao < 0)
        falhas.append({A::Detalhes, "CopiasAntesRestauracao",
                       QStringLiteral("Detalhes: cópias da base antes de restaurar não pode ser negativo.")});
    if (c.ProvaRemota < 0)
        falhas.append({A::Detalhes, "ProvaRemota",
                       QStringLiteral("Detalhes: os dias entre as provas das cópias externas (ProvaRemota) não podem ser "
                                      "negativos; 0: nunca provar.")});
    return falhas;
}

// The tab of a setting's field: the destination's that declares it, else
// Detalhes, where the general passwords stand.
AbaConfiguracao AbaDaChave(QLatin1StringView chave)
{
    for (const DeclaracaoDestino& destino : DeclaracoesDosDestinos())
        for (const CampoJanela& campo : destino.campos())
            if (chave == QLatin1StringView(campo.chave))
                return campo.aba;
    return AbaConfiguracao::Detalhes;
}

// The passwords an editor changed in the file, all named in one sentence; the
// user is sent to the first.
std::optional<FalhaValidacao> FalhaSenhasAlteradas(const Configuracao& c, const QStringList& pendentes)
{
    QStringList chaves;
    for (const QString& chave : c.SenhasAlteradas)
        if (!pendentes.contains(chave))
            chaves << chave;
    if (chaves.isEmpty())
        return std::nullopt;
    const QByteArray primeira = chaves.first().toLatin1();
    return FalhaValidacao{AbaDaChave(QLatin1StringView(primeira)), NomeDaChave(QLatin1StringView(primeira)),
                          TextoSenhasAlteradas(chaves)};
}

}  // namespace

bool MostraAvisoSenhaArquivo(const QByteArray& gravada, const QByteArray& digitada)
{
    return !digitada.isEmpty() && digitada != gravada;
}

std::optional<FalhaValidacao> ValidaConfirmacao(AbaConfiguracao aba, const char* chave, const QString& legenda,
                                                const QByteArray& senha, const QByteArray& confirmacao)
{
    if (senha == confirmacao)
        return std::nullopt;
    QString campo = legenda;
    if (campo.endsWith(QLatin1Char(':')))
        campo.chop(1);
    return FalhaValidacao{aba, chave,
                          QStringLiteral("As senhas digitadas em \"%1\" e \"%2\" são diferentes: digite a mesma senha "
                                         "nas duas caixas. Nada foi gravado.")
                              .arg(campo, QString::fromUtf8(LegendaConfirmacao).chopped(1))};
}

std::optional<FalhaValidacao> ValidaMudanca(const Configuracao& antes, const Configuracao& depois, QLatin1StringView chave)
{
    QStringList pendentes;
    for (const FalhaValidacao& f : FalhasDeDetalhes(antes))
        if (chave != QLatin1StringView(f.chave))
            pendentes << QLatin1String(f.chave);
    // A password the file already had changed waits for its own --definir; the
    // save leaves its lines alone (GravaConfiguracao).
    for (const QString& senha : antes.SenhasAlteradas)
        if (chave != senha)
            pendentes << senha;
    return ValidaConfiguracao(depois, pendentes);
}

std::optional<FalhaValidacao> ValidaConfiguracao(const Configuracao& c, const QStringList& pendentes)
{
    using A = AbaConfiguracao;
    if (auto falha = FalhaSenhasAlteradas(c, pendentes))
        return falha;
    for (const FalhaValidacao& f : FalhasDeDetalhes(c))
        if (!pendentes.contains(QLatin1String(f.chave)))
            return f;
    // Each destination's port first, then the rest of each one's settings.
    for (const DeclaracaoDestino& destino : DeclaracoesDosDestinos())
        if (auto falha = destino.validaPorta(c))
            return falha;
    for (const DeclaracaoDestino& destino : DeclaracoesDosDestinos())
        if (auto falha = destino.valida(c))
            return falha;
    if (!c.AvisoURL.isEmpty() && !UrlDeMonitoramento(c.AvisoURL))
        return FalhaValidacao{A::Avisos, "AvisoURL",
                              QStringLiteral("Avisos: a URL de monitoramento deve começar com http:// ou https:// e "
                                             "nomear um servidor.")};
    return std::nullopt;
}
