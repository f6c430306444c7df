#pragma once
// The tests of the settings, one row each: the window's button on its tab and the
// word of "Zozedad --testar" both come from this table (a destination's row is
// declared by the destination, settings/destinos), so a new test is one
// file in verificacoes/ and one row here.
#include "core/Validacao.h"
#include "verificacoes/RespostaTeste.h"

#include <span>

struct Configuracao;

struct Verificacao {
    const char* nome;       // the word after --testar ("banco")
    const char* descricao;  // its line in the usage text
    AbaConfiguracao aba;    // the tab its button stands on
    const char* legenda;    // the button's caption
    const char* objeto;     // the button's object name
    // `pastaPrograma` (with its separator): where a relative folder of the
    // settings is taken from, as the run takes it.
    RespostaTeste (*testa)(const Configuracao&, const QString& pastaPrograma);
};

std::span<const Verificacao> Verificacoes();
