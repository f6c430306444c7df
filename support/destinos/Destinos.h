#pragma once
// The off-site destinations a run sends its archive to, in the order it tries
// them, as the settings configure them.
#include "destinos/Destino.h"
#include "transferencias/SessaoCurl.h"

#include <memory>
#include <vector>

struct Configuracao;
struct ArquivoDoBanco;

using ListaDestinos = std::vector<std::unique_ptr<Destino>>;

// What the run knows of a destination besides the Destino itself: its row of the
// table (TabelaDestinos.h), defined by the destination beside its class
// (`LinhaDestino<Nome>()` in Destino<Nome>.cpp).
struct LinhaDestino {
    // Whether the settings send to it: its server, recipient or bucket is given.
    bool (*configurado)(const Configuracao& cfg);
    std::unique_ptr<Destino> (*cria)(const ArquivoDoBanco& fonte, TemposLimite tempos);
    // It sends after every destination that does not (the e-mail carries the
    // archive after the uploads).
    bool depoisDosEnvios = false;
    // Where it keeps the archives it takes, as `Destino::identidade()` names it,
    // from these settings (no connection); null for one that keeps none it can
    // list (a mailbox). Two databases keeping archives of one name at one place
    // would prune and prove each other's (ColisaoDeNomes).
    QString (*lugar)(const Configuracao& cfg) = nullptr;
};

// The places that keep archives of the databases these settings send to, as
// each destination's `lugar` names them.
QStringList LugaresDosDestinos(const Configuracao& cfg);

// One destination for each row of the table (TabelaDestinos.h) whose settings are
// set in `cfg`, those after the uploads last. Each reads its account again when it
// sends, from `arquivoConfiguracao`, in the section of cfg's database (cfg.Banco); `tempos` bounds its transfers.
ListaDestinos DestinosDe(const Configuracao& cfg, const QString& arquivoConfiguracao, TemposLimite tempos = {});
