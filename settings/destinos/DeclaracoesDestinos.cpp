#include "destinos/DeclaracoesDestinos.h"

namespace {

// In the order of the window's tabs.
const DeclaracaoDestino Destinos[] = {
    {CamposJanelaEmail, ValidaPortaEmail, ValidaEmail},
    {CamposJanelaFtp, ValidaPortaFtp, ValidaFtp},
};

}  // namespace

std::span<const DeclaracaoDestino> DeclaracoesDosDestinos() { return Destinos; }
