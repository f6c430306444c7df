#include "restauracao/PassosRestauracao.h"

#include "gbak/DesligamentoBase.h"
#include "gbak/FerramentasFirebird.h"
#include "restauracao/GuardaRestauracao.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// Drops a database through its server: isql connects with the account in its
// environment and reads the statement from its input, so neither the password
// nor the path passes through a command line of text.
Resultado<> ApagaPeloServidor(const PedidoRestauracao& p, const QString& banco)
{
    const QString isql = ProgramaIsql(ProgramaGbak(p.gbak));
    if (isql.isEmpty())
        return Falha{QStringLiteral("ferramenta isql não localizada")};
    const SaidaFerramenta s = RodaFerramenta(isql, {QStringLiteral("-q"), QStringLiteral("-b"), p.host + banco}, p.senha,
                                             QByteArrayLiteral("DROP DATABASE;\n"));
    // A gbak that failed before it created anything left nothing to drop.
    if (s.ok || (s.iniciada && BaseAusente(s.saida)))
        return {};
    return s.motivo;
}

}  // namespace

QString BancoProvisorio(const QString& banco) { return banco + QStringLiteral(".restaura.tmp"); }

Resultado<> RemoveProvisorio(const PedidoRestauracao& p, const QString& provisorio, bool local)
{
    if (local && (QFile::remove(provisorio) || !QFileInfo::exists(provisorio)))
        return {};
    const Resultado<> apagada = ApagaPeloServidor(p, provisorio);
    if (apagada)
        return {};
    // The note names the server's reason inside its own sentence, as the
    // operator has always read it.
    return Falha{QStringLiteral("A base provisória %1 não pôde ser removida (%2): apague-a para liberar o espaço.")
                     .arg(p.host + provisorio, apagada.falha().texto())};
}

bool TrocaPelaProvisoria(const PedidoRestauracao& p, GuardaRestauracao& guarda, const FerramentasDaBase& s,
                         const QString& banco, const QString& provisorio, bool local, bool desligada)
{
    const QFileInfo atual(banco);
    if (!local || !atual.isAbsolute() || atual.isSymLink() || !QFileInfo(provisorio).isFile())
        return false;
    const bool existe = atual.exists();
    if (existe && !atual.isFile())
        return false;
    const bool fecha = existe && !desligada;
    if (!guarda.trocando(fecha))
        return false;  // gbak's way asks for the journal too, and says why
    if (fecha && !FechaBaseLivre(s.gfix, p.senha, s.alvo).ok) {
        // Someone connected, or no gfix: whatever gfix did is undone, and
        // gbak decides, as it does for a server elsewhere.
        guarda.religaAgora();
        return false;
    }
    // rename() replaces the old file in one step: at no moment is there no
    // database at the path, nor half of one.
    if (::rename(QFile::encodeName(provisorio).constData(), QFile::encodeName(banco).constData()) == 0) {
        guarda.trocou();  // the new file is on line: it was never shut down
        return true;
    }
    if (fecha)
        guarda.religaAgora();
    return false;
}
