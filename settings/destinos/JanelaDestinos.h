#pragma once
// The fields each destination shows on its tab of the settings window, declared
// by the destination; the window lays them out in the order of
// CamposDosDestinos, after the general fields and before the notices.
#include "destinos/CampoJanela.h"

#include <span>

std::span<const CampoJanela> CamposJanelaEmail();
std::span<const CampoJanela> CamposJanelaFtp();

// Each destination's fields, in the order of the window's tabs.
using CamposDeUmDestino = std::span<const CampoJanela> (*)();
std::span<const CamposDeUmDestino> CamposDosDestinos();
