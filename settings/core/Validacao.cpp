#include "core/Validacao.h"

#include "agendamento/Horarios.h"
#include "agendamento/IntervaloPontos.h"
#include "ini/SenhaAlterada.h"
#include "destinos/DeclaracoesDestinos.h"
#include "plataforma/Plataforma.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QUrl>

#include <utility>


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

// The integer key `chave` whose stored text its rule refused
// (Configuracao::ValoresRecusados): said as a rule of that key. True when it was.
bool RecusaDoArquivo(const Configuracao& c, const char* chave, ColetaFalhas& falhas)
{
    const ValorRecusado* recusado = c.Recusado(QLatin1StringView(chave));
    if (!recusado)
        return false;
    falhas.DaChave({AbaConfiguracao::Detalhes, chave, QStringLiteral("Detalhes: ") + recusado->frase});
    return true;
}

// The Detalhes tab's rules, in the window's order; each field is judged on its
// own. gbak is looked for only when the server is this machine: the path then
// names the program here, and a run would find nothing to start.
void ValidaDetalhes(const Configuracao& c, ColetaFalhas& falhas)
{
    using A = AbaConfiguracao;
    if (HostDesteComputador(c.Host)) {
        if (c.GBAK.isEmpty())
            falhas.DeVariasChaves({A::Detalhes, "GBAK", QStringLiteral("Detalhes: o utilitário gbak não está informado.")});
        else if (!Executavel(c.GBAK))
            falhas.DeVariasChaves({A::Detalhes, "GBAK",
                                   QStringLiteral("Detalhes: o utilitário gbak não foi encontrado ou não é executável: %1")
                                       .arg(c.GBAK)});
    }
    if (c.Origem.trimmed().isEmpty())
        falhas.DaChave({A::Detalhes, "Origem", QStringLiteral("Detalhes: o banco de dados não está informado.")});
    // 0 keeps every archive; fewer is no number of archives.
    if (c.Copias < 0)
        falhas.DaChave({A::Detalhes, "Copias", QStringLiteral("Detalhes: cópias a manter não pode ser negativo.")});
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
            falhas.DaChave({A::Detalhes, regra.chave,
                            QStringLiteral("Detalhes: manter %1 não pode ser negativo.").arg(QString::fromUtf8(regra.rotulo))});
    // The copies of the database taken before a restore: 0 keeps them all, as above.
    if (c.CopiasAntesRestauracao < 0)
        falhas.DaChave({A::Detalhes, "CopiasAntesRestauracao",
                        QStringLiteral("Detalhes: cópias da base antes de restaurar não pode ser negativo.")});
    if (c.ProvaRemota < 0)
        falhas.DaChave({A::Detalhes, "ProvaRemota",
                        QStringLiteral("Detalhes: os dias entre as provas das cópias externas (ProvaRemota) não podem ser "
                                       "negativos; 0: nunca provar.")});
    // The times of day: the timers and the crontab lines are made from them.
    if (const Resultado<QList<QTime>> horarios = LeHorarios(c.Horario); !horarios)
        falhas.DaChave({A::Detalhes, "Horario", QStringLiteral("Detalhes: ") + horarios.falha().frase});
    // The recovery points: their timer and crontab line are made from it. A
    // text the file holds that is no count is named first: the field holds a
    // default nobody chose, whose own checks would say nothing true.
    if (!RecusaDoArquivo(c, "Incremental", falhas))
        if (const Resultado<int> pontos = LeIntervaloPontos(c.Incremental); !pontos)
            falhas.DaChave({A::Detalhes, "Incremental", QStringLiteral("Detalhes: ") + pontos.falha().frase});
    if (!RecusaDoArquivo(c, "ManterPontos", falhas) && c.ManterPontos < 0)
        falhas.DaChave({A::Detalhes, "ManterPontos",
                        QStringLiteral("Detalhes: as horas em que os pontos de recuperação são mantidos (ManterPontos) "
                                       "não podem ser negativas; 0: manter todos.")});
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
std::optional<FalhaValidacao> FalhaSenhasAlteradas(const Configuracao& c)
{
    const QStringList& chaves = c.SenhasAlteradas;
    if (chaves.isEmpty())
        return std::nullopt;
    const QByteArray primeira = chaves.first().toLatin1();
    return FalhaValidacao{AbaDaChave(QLatin1StringView(primeira)), NomeDaChave(QLatin1StringView(primeira)),
                          TextoSenhasAlteradas(chaves)};
}

// Every rule, in the window's order.
ColetaFalhas Coleta(const Configuracao& c)
{
    ColetaFalhas falhas;
    // Of several keys: --definir of another key stores, and the save leaves the
    // changed password's lines as they are (GravaConfiguracao) until it is typed
    // again.
    if (auto senhas = FalhaSenhasAlteradas(c))
        falhas.DeVariasChaves(std::move(*senhas));
    ValidaDetalhes(c, falhas);
    // Each destination's port first, then the rest of each one's settings.
    for (const DeclaracaoDestino& destino : DeclaracoesDosDestinos())
        destino.validaPorta(c, falhas);
    for (const DeclaracaoDestino& destino : DeclaracoesDosDestinos())
        destino.valida(c, falhas);
    if (!c.AvisoURL.isEmpty() && !UrlDeMonitoramento(c.AvisoURL))
        falhas.DaChave({AbaConfiguracao::Avisos, "AvisoURL",
                        QStringLiteral("Avisos: a URL de monitoramento deve começar com http:// ou https:// e nomear um "
                                       "servidor.")});
    return falhas;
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

void ColetaFalhas::DaChave(FalhaValidacao falha)
{
    todas_.append(std::move(falha));
    daChave_.append(true);
}

void ColetaFalhas::DeVariasChaves(FalhaValidacao falha)
{
    todas_.append(std::move(falha));
    daChave_.append(false);
}

QList<FalhaValidacao> ColetaFalhas::DasRegrasDe(QLatin1StringView chave) const
{
    QList<FalhaValidacao> daChave;
    for (qsizetype i = 0; i < todas_.size(); ++i)
        if (daChave_[i] && chave == QLatin1StringView(todas_[i].chave))
            daChave.append(todas_[i]);
    return daChave;
}

QList<FalhaValidacao> FalhasDaConfiguracao(const Configuracao& c)
{
    return Coleta(c).Todas();
}

std::optional<FalhaValidacao> ValidaConfiguracao(const Configuracao& c)
{
    const QList<FalhaValidacao> falhas = FalhasDaConfiguracao(c);
    if (falhas.isEmpty())
        return std::nullopt;
    return falhas.front();
}

std::optional<FalhaValidacao> ValidaChave(const Configuracao& c, QLatin1StringView chave)
{
    const QList<FalhaValidacao> falhas = Coleta(c).DasRegrasDe(chave);
    if (falhas.isEmpty())
        return std::nullopt;
    return falhas.front();
}
