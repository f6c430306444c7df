/*
 * Builds the run's destinations from one table and names the places where their archives are kept.
 * The rows come from VAULTRUN_DESTINOS, in its order, each made by a function defined beside its
 * destination's class.
 */
#include "destinos/Destinos.h"

#include "configuracao/Configuracao.h"
#include "destinos/TabelaDestinos.h"

#include <algorithm>

// Each destination's row, defined beside its class (support/destinos/Destino*.cpp).
#define VAULTRUN_DECLARA(Nome) LinhaDestino LinhaDestino##Nome();
VAULTRUN_DESTINOS(VAULTRUN_DECLARA)
#undef VAULTRUN_DECLARA

namespace {

const std::vector<LinhaDestino>& Tabela()
{
    // Built on the first call and kept for the rest of the program.
    static const std::vector<LinhaDestino> tabela = {
#define VAULTRUN_LINHA(Nome) LinhaDestino##Nome(),
        VAULTRUN_DESTINOS(VAULTRUN_LINHA)
#undef VAULTRUN_LINHA
    };
    return tabela;
}

}

QStringList LugaresDosDestinos(const Configuracao& cfg)
{
    QStringList lugares;
    for (const LinhaDestino& linha : Tabela())
        if (linha.lugar && linha.configurado(cfg))
            lugares << linha.lugar(cfg);
    return lugares;
}

ListaDestinos DestinosDe(const Configuracao& cfg, const QString& arquivoConfiguracao, TemposLimite tempos)
{
    ListaDestinos lista;
    // Two passes keep table order within each group: rows not marked depoisDosEnvios come first,
    // then the marked ones.
    for (const bool depois : {false, true})
        for (const LinhaDestino& linha : Tabela())
            if (linha.depoisDosEnvios == depois && linha.configurado(cfg))
                lista.push_back(linha.cria({arquivoConfiguracao, cfg.Banco}, tempos));
    return lista;
}
