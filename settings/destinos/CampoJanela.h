#pragma once
// One field of the settings window, described without widgets, so that a
// destination can declare the fields of its tab beside its checks and the window
// only builds what the rows say.
#include "core/Validacao.h"

// The kinds of field, each with the type of setting it holds.
enum class TipoCampo {
    Texto,    // edit box; a text setting
    Senha,    // edit box that shows no characters; a password
    Arquivo,  // file-name box with its browse button (`filtro`); a text setting
    Pasta,    // edit box with a folder browse button beside it (`botao`, `titulo`); a text setting
    Numero,   // spin box in bold over the whole int range; an integer setting
    Marca,    // check box captioned `legenda`; a yes/no setting
    Lista,    // drop-down list of the texts in `opcoes`; a text setting
    Guardado, // read-only box with a button (`botao`, captioned `titulo`) that empties it;
              // a text setting the programs write, which the user may only forget
    SenhaConfirmada,  // a password typed twice ("Confirme a senha:" below it), with a
                      // button (`botao`) that shows or hides the characters of both
};

// One field of the window. The rows stand in Tab order; a row whose tab or group
// caption differs from the previous row's opens a new framed group.
struct CampoJanela {
    const char* chave;    // the setting, as NomesDasChaves names it
    TipoCampo tipo;
    const char* nome;     // the widget's object name
    const char* legenda;  // the label on its left; a check box's own caption
    const char* dica;     // its tooltip; "" for none
    AbaConfiguracao aba;
    const char* grupo;               // the caption of its framed group
    const char* filtro = nullptr;    // Arquivo: the file dialog's filter
    const char* botao = nullptr;     // Pasta, Guardado, SenhaConfirmada: the button's object name
    const char* titulo = nullptr;    // Pasta: the browse dialog's title after "Informe pasta ";
                                     // Guardado: the button's caption
    const char* opcoes = nullptr;    // Lista: the options, separated by '|'
    bool naoNegativo = false;        // Numero: 0 is the least value
};
