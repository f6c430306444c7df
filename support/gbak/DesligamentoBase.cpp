#include "gbak/DesligamentoBase.h"

#include "gbak/FerramentasFirebird.h"

namespace {

EstadoBase DeSaida(const SaidaFerramenta& s)
{
    return EstadoBase{s.ok, s.motivo};
}

}  // namespace

EstadoBase DesligaBase(const QString& gfix, const QByteArray& senha, const QString& alvo)
{
    if (gfix.isEmpty())
        return EstadoBase{false, QStringLiteral("ferramenta gfix não localizada")};
    return DeSaida(RodaFerramenta(gfix,
                                  {QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
                                   QString::number(EsperaDesligamento), alvo},
                                  senha));
}

EstadoBase FechaBaseLivre(const QString& gfix, const QByteArray& senha, const QString& alvo)
{
    if (gfix.isEmpty())
        return EstadoBase{false, QStringLiteral("ferramenta gfix não localizada")};
    return DeSaida(RodaFerramenta(
        gfix, {QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-attach"), QStringLiteral("0"), alvo},
        senha));
}

EstadoBase ReligaBase(const QString& gfix, const QString& isql, const QByteArray& senha, const QString& alvo)
{
    const SaidaFerramenta online = gfix.isEmpty()
        ? SaidaFerramenta{false, false, {}, QStringLiteral("ferramenta gfix não localizada")}
        : RodaFerramenta(gfix, {QStringLiteral("-online"), alvo}, senha);
    if (isql.isEmpty())
        return DeSaida(online);
    const SaidaFerramenta conexao = RodaFerramenta(isql, {QStringLiteral("-q"), QStringLiteral("-b"), alvo}, senha,
                                                   QByteArrayLiteral("SELECT 1 FROM RDB$DATABASE;\n"));
    if (conexao.ok)
        return EstadoBase{true, {}};
    return EstadoBase{false, online.ok ? conexao.motivo : online.motivo};
}
