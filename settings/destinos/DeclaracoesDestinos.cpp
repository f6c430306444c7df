/*
 * Gathers every destination's declaration into one list by expanding VAULTRUN_DESTINOS twice: once
 * to declare each Declaracao function and once to call them.
 */
#include "destinos/DeclaracoesDestinos.h"

#include "destinos/TabelaDestinos.h"

#include <vector>

// Each destination's declaration, defined in its own file (settings/destinos/Declara*.cpp).
#define VAULTRUN_DECLARA(Nome) const DeclaracaoDestino& Declaracao##Nome();
VAULTRUN_DESTINOS(VAULTRUN_DECLARA)
#undef VAULTRUN_DECLARA

std::span<const DeclaracaoDestino> DeclaracoesDosDestinos()
{
    // Filled once, on first call. The span returned views this static vector and keeps the table's
    // order.
    static const std::vector<DeclaracaoDestino> todos = [] {
        std::vector<DeclaracaoDestino> v;
#define VAULTRUN_LINHA(Nome) v.push_back(Declaracao##Nome());
        VAULTRUN_DESTINOS(VAULTRUN_LINHA)
#undef VAULTRUN_LINHA
        return v;
    }();
    return todos;
}
