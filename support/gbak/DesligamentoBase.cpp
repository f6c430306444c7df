/*
 * Wraps gfix and isql runs into EstadoBase answers for taking a database off line, closing it only
 * while nobody is attached, and bringing it back on line, and tells a shut-down database apart
 * from other failures. Every tool run goes through RodaFerramenta, and DeSaida flattens its Falha
 * to one line of text. BaseDesligada reads the tool's words first and runs fbstat on the header
 * only when those words do not say shutdown.
 */
#include "gbak/DesligamentoBase.h"

#include "gbak/FerramentasFirebird.h"
#include "plataforma/TextoLocal.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

EstadoBase DeSaida(const SaidaFerramenta& s)
{
    // When the run succeeded, ok is true and motivo comes from the run's reason.
    return EstadoBase{s.ok, s.motivo.texto()};
}

}  // namespace

EstadoBase DesligaBase(const QString& gfix, const QByteArray& senha, const QString& alvo)
{
    if (gfix.isEmpty())
        return EstadoBase{false, QStringLiteral("ferramenta gfix não localizada")};
    // With EsperaDesligamento at 0 the command is "gfix -shut full -force 0 <alvo>", so
    // connections are cut without any waiting time.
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
    // A missing gfix becomes a failed result instead of an early return, so the isql check below
    // still decides: a database that is already on line counts as on line.
    const SaidaFerramenta online = gfix.isEmpty()
        ? SaidaFerramenta{false, false, {}, {QStringLiteral("ferramenta gfix não localizada"), {}}}
        : RodaFerramenta(gfix, {QStringLiteral("-online"), alvo}, senha);
    // Without isql there is no proof by connection, so gfix's own exit is the answer.
    if (isql.isEmpty())
        return DeSaida(online);
    const SaidaFerramenta conexao = RodaFerramenta(isql, {QStringLiteral("-q"), QStringLiteral("-b"), alvo}, senha,
                                                   QByteArrayLiteral("SELECT 1 FROM RDB$DATABASE;\n"));
    if (conexao.ok)
        return EstadoBase{true, {}};
    // If gfix succeeded but the connection failed, isql's reason is reported; if gfix failed,
    // gfix's reason is reported even though the later connection attempt failed too.
    return EstadoBase{false, (online.ok ? conexao.motivo : online.motivo).texto()};
}

namespace {

// Firebird's own message for a database that refuses connections because it is
// shut down, a line of its own: "database /dados/BASE.FDB shutdown", after
// gbak's "gbak: ERROR:" where gbak prints it. The whole line, so that no name a
// verbose report lists (a table "DATABASE SHUTDOWN") passes for it.
bool PalavrasDeDesligada(const QByteArray& texto)
{
    // MultilineOption makes ^ and $ match at each line, so every line is tested on its own; the
    // optional \r allows Windows line ends. For example, "gbak: ERROR:database /dados/BASE.FDB
    // shutdown" matches.
    static const QRegularExpression desligada(
        QStringLiteral("^[ \\t]*(?:gbak:[ \\t]*)?(?:ERROR[ \\t]*:[ \\t]*)?database[ \\t]+\\S.*[ \\t]shutdown[ \\t]*\\r?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return desligada.match(DeTextoLocal(texto)).hasMatch();
}

// The header's attributes line ("Attributes\t\tforce write, full shutdown").
bool CabecalhoDizDesligada(const QString& fbstat, const QString& arquivo)
{
    // Returns false instead of asking anything when there is no tool, no path, or no regular file
    // there.
    if (fbstat.isEmpty() || arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
        return false;
    // No password is passed: fbstat -h reads the file itself, not through the server.
    const SaidaFerramenta s = RodaFerramenta(fbstat, {QStringLiteral("-h"), arquivo}, {});
    if (!s.ok)
        return false;
    // trimmed() strips the tabs and a trailing \r, so both Unix and Windows output match the
    // "Attributes" prefix.
    for (const QByteArray& linha : s.saida.split('\n')) {
        const QByteArray limpa = linha.trimmed();
        if (limpa.startsWith("Attributes") && limpa.contains("shutdown"))
            return true;
    }
    return false;
}

}  // namespace

bool BaseDesligada(const QByteArray& saidaDaFerramenta, const QString& fbstat, const QString& arquivoLocal)
{
    // The || short-circuits, so the fbstat process runs only when the tool's words did not already
    // say shutdown.
    return PalavrasDeDesligada(saidaDaFerramenta) || CabecalhoDizDesligada(fbstat, arquivoLocal);
}

QString TextoBaseDesligada(const QString& alvo)
{
    return QStringLiteral("a base está desligada (shutdown); para religar: gfix -online %1").arg(alvo);
}
