/*
 * Lists the e-mail and FTP field functions, in tab order.
 */
#include "destinos/JanelaDestinos.h"

namespace {

const CamposDeUmDestino Destinos[] = {
    CamposJanelaEmail,
    CamposJanelaFtp,
};

}  // namespace

std::span<const CamposDeUmDestino> CamposDosDestinos() { return Destinos; }
