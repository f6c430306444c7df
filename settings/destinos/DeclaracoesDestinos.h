#pragma once
// What each destination declares to the settings tool, in one row: the fields of
// its tab, its checks and its test. The window lays the fields out in the order of
// DeclaracoesDosDestinos (the table's, TabelaDestinos.h), after the general
// fields and before the notices, each on its own tab (`aba`);
// FalhasDaConfiguracao runs every destination's port check, then every
// destination's other checks, in the same order; the tests stand between the
// database's and the notices', in the same order too.
#include "core/Validacao.h"
#include "core/Verificacoes.h"
#include "destinos/CampoJanela.h"

#include <optional>
#include <span>

// A destination's checks: each failure found goes to `falhas`, said to be of
// one key's rule or of several keys' (ColetaFalhas).
using ChecagemDestino = void (*)(const Configuracao& c, ColetaFalhas& falhas);

// A destination's tab: its page (`aba.nome`, the object name) and caption. The
// destinations' tabs stand in the table's order (TabelaDestinos.h), after the
// Detalhes tab; those `depoisDosAvisos` after the Avisos tab (the object storage
// came after it, and the window keeps the place its users know).
struct AbaDestino {
    AbaConfiguracao aba;
    const char* titulo;
    bool depoisDosAvisos;
};

struct DeclaracaoDestino {
    AbaDestino aba;
    std::span<const CampoJanela> (*campos)();
    ChecagemDestino validaPorta;  // its server's port
    ChecagemDestino valida;       // the rest of its settings
    const Verificacao& (*teste)();  // its test button and word of --testar
};

std::span<const DeclaracaoDestino> DeclaracoesDosDestinos();
