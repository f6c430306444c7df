#pragma once
// What each destination declares to the settings tool, in one row: the fields of
// its tab, its checks and its test. The window lays the fields out in the order of
// DeclaracoesDosDestinos, after the general fields and before the notices;
// ValidaConfiguracao runs every destination's port check, then every
// destination's other checks, in the same order; the tests stand between the
// database's and the notices', in the same order too.
#include "core/Validacao.h"
#include "core/Verificacoes.h"
#include "destinos/CampoJanela.h"

#include <optional>
#include <span>

using ChecagemDestino = std::optional<FalhaValidacao> (*)(const Configuracao&);

struct DeclaracaoDestino {
    std::span<const CampoJanela> (*campos)();
    ChecagemDestino validaPorta;  // its server's port, when the destination is in use
    ChecagemDestino valida;       // the rest of its settings
    const Verificacao& (*teste)();  // its test button and word of --testar
};

std::span<const DeclaracaoDestino> DeclaracoesDosDestinos();
