#include "destinos/DeclaracoesDestinos.h"

namespace {

// In the order of the window's tabs.
const DeclaracaoDestino Destinos[] = {
    {CamposJanelaEmail, ValidaPortaEmail, ValidaEmail, TesteEmail},
    {CamposJanelaFtp, ValidaPortaFtp, ValidaFtp, TesteFtp},
};

}  // namespace

std::span<const DeclaracaoDestino> DeclaracoesDosDestinos() { return Destinos; }
