#include "destinos/DeclaracoesDestinos.h"

#include <vector>

// Each destination's declaration, defined in its own file (settings/destinos/Declara*.cpp).
const DeclaracaoDestino& DeclaracaoEmail();
const DeclaracaoDestino& DeclaracaoFtp();
const DeclaracaoDestino& DeclaracaoS3();

namespace {

// In the order of the window's tabs.
const DeclaracaoDestino& (*const Destinos[])() = {
    DeclaracaoEmail,
    DeclaracaoFtp,
    DeclaracaoS3,
};

}  // namespace

std::span<const DeclaracaoDestino> DeclaracoesDosDestinos()
{
    static const std::vector<DeclaracaoDestino> todos = [] {
        std::vector<DeclaracaoDestino> v;
        for (const auto& declaracao : Destinos)
            v.push_back(declaracao());
        return v;
    }();
    return todos;
}
