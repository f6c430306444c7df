#pragma once
// The off-site destinations a run sends its archive to, in the order it tries
// them, as the settings configure them.
#include "destinos/Destino.h"
#include "transferencias/SessaoCurl.h"

#include <memory>
#include <vector>

struct Configuracao;

using ListaDestinos = std::vector<std::unique_ptr<Destino>>;

// What the run knows of a destination besides the Destino itself: its row of the
// table (TabelaDestinos.h), defined by the destination beside its class
// (`LinhaDestino<Nome>()` in Destino<Nome>.cpp).
struct LinhaDestino {
    // Whether the settings send to it: its server, recipient or bucket is given.
    bool (*configurado)(const Configuracao& cfg);
    std::unique_ptr<Destino> (*cria)(const QString& arquivoConfiguracao, TemposLimite tempos);
    // It sends after every destination that does not (the e-mail carries the
    // archive after the uploads).
    bool depoisDosEnvios = false;
};

// One destination for each row of the table (TabelaDestinos.h) whose settings are
// set in `cfg`, those after the uploads last. Each reads its account from `arquivoConfiguracao` again when it
// sends; `tempos` bounds its transfers.
ListaDestinos DestinosDe(const Configuracao& cfg, const QString& arquivoConfiguracao, TemposLimite tempos = {});
