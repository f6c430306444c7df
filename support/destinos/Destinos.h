#pragma once
// The off-site destinations a run sends its archive to, in the order it tries
// them, as the settings configure them.
#include "destinos/Destino.h"
#include "transferencias/SessaoCurl.h"

#include <memory>
#include <vector>

struct Configuracao;

using ListaDestinos = std::vector<std::unique_ptr<Destino>>;

// One destination for each row of the table (Destinos.cpp) whose settings are
// set in `cfg`. Each reads its account from `arquivoConfiguracao` again when it
// sends; `tempos` bounds its transfers.
ListaDestinos DestinosDe(const Configuracao& cfg, const QString& arquivoConfiguracao, TemposLimite tempos = {});
