#pragma once
// The off-site destinations a run sends its archive to, in the order it tries
// them, as the settings configure them.
#include "destinos/ContextoDestino.h"
#include "destinos/Destino.h"
#include "transferencias/SessaoCurl.h"

#include <memory>
#include <vector>

struct Configuracao;

using ListaDestinos = std::vector<std::unique_ptr<Destino>>;

// What every destination of `cfg`'s database shares: the database's name stem,
// the calendar, the points' hours, and where the runner's state is kept.
ContextoDestino ContextoDoBanco(const Configuracao& cfg, const QString& arquivoConfiguracao, TemposLimite tempos = {});

// The places that keep archives of the databases these settings send to, as
// each destination's `lugar` names them.
QStringList LugaresDosDestinos(const Configuracao& cfg);

// One destination for each row of the table (TabelaDestinos.h) whose settings are
// set in `cfg`, those after the uploads last, each built once from its own
// settings struct and the database's context (ContextoDoBanco); `tempos` bounds
// its transfers.
ListaDestinos DestinosDe(const Configuracao& cfg, const QString& arquivoConfiguracao, TemposLimite tempos = {});
