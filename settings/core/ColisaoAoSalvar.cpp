/*
 * Checks whether saving one database's settings would make archive names collide. It builds every
 * database of the file twice, as read now and as it would run after the save, and finds the
 * collisions of each set. It refuses the first collision after the save that involves the saved
 * database or that the file did not already have.
 */
#include "core/ColisaoAoSalvar.h"

#include "ini/Bancos.h"
#include "configuracao/ColisaoDeNomes.h"

#include <QList>

#include <algorithm>
#include <variant>

namespace {

// A collision names its pair in either order, so (A, B) matches (B, A).
bool MesmoPar(const ColisaoDeNomes& a, const ColisaoDeNomes& b)
{
    return (a.bancoA == b.bancoA && a.bancoB == b.bancoB) || (a.bancoA == b.bancoB && a.bancoB == b.bancoA);
}

}  // namespace

Configuracao SobreSistema(const Configuracao& sistema, const Configuracao& proprias, const QStringList& chaves)
{
    Configuracao c = sistema;
    // The database keeps its own name: Banco is never taken from sistema.
    c.Banco = proprias.Banco;
    for (const QString& chave : chaves)
        if (const std::optional<CampoDeConfiguracao> campo = CampoDaChave(QLatin1StringView(chave.toLatin1())))
            std::visit([&](auto membro) { membro(c) = membro(proprias); }, *campo);
    return c;
}

std::optional<Falha> ColisaoAoSalvar(const QString& arquivo, const QString& pastaPrograma, const Configuracao& valores)
{
    QList<Configuracao> antes;
    QList<Configuracao> depois;
    bool noArquivo = false;
    for (const QString& banco : BancosDoArquivo(arquivo)) {
        const Configuracao lida = LeConfiguracao({arquivo, banco});
        antes << lida;
        if (banco == valores.Banco) {
            noArquivo = true;
            depois << valores;
        } else if (valores.Banco.isEmpty()) {
            // Sistema saved: each further database over its new values.
            depois << SobreSistema(valores, lida, ChavesDoBanco({arquivo, banco}));
        } else {
            depois << lida;
        }
    }
    // A database the file does not hold yet joins only the after set, so any collision it makes
    // counts as new.
    if (!noArquivo)
        depois << valores;

    const QList<ColisaoDeNomes> tinha = ColisoesDeNomes(antes, pastaPrograma);
    for (const ColisaoDeNomes& c : ColisoesDeNomes(depois, pastaPrograma)) {
        const bool doSalvo = c.bancoA == valores.Banco || c.bancoB == valores.Banco;
        const bool nova = std::none_of(tinha.begin(), tinha.end(), [&](const ColisaoDeNomes& t) { return MesmoPar(t, c); });
        if (doSalvo || nova)
            return c.falha;
    }
    return std::nullopt;
}
