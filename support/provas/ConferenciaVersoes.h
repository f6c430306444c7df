#pragma once
// After an upload to a destination that keeps versions, what is there is held
// against what this program wrote there (VersoesGravadas). This program writes
// each archive once and its retention deletes a version by its id, which lays no
// delete marker; so a delete marker that hides one of this database's archives
// or recovery points (the name's newest entry), or a version of one that this
// program did not write, is someone else's doing with the account's keys (AlarmeAdulteracao), and the run fails so that a person
// hears of it. The run's own copy has gone up already: the alarm does not stop it.
//
// The first time the program meets a place (no record of it: the upgrade, a new
// bucket or folder) it takes the versions and markers there as they are, without
// an alarm, and keeps them as known. A version whose id is not kept but whose
// ETag is that of one this program wrote under the same name is its own too (an
// upload sent again after a lost answer stores the same bytes twice). Versions
// and markers no longer listed are forgotten; what was found is never adopted,
// so every run that still finds it fails, until Zozedad --reparar puts this
// program's own version back over it (ReparoVersoes): a version of someone
// else's the repair laid a copy over is kept as dealt with, and passes.
//
// Recovery points are held to it as full archives are (a restore needs them as
// much); a record kept before points were takes the points there as they are,
// once.
#include "destinos/Destino.h"
#include "estado/VersoesGravadas.h"
#include "registro/ResultadoExecucao.h"

#include <QDateTime>

#include <optional>

class ListagemUnica;

struct ConferenciaVersoes {
    // What was found; nothing when the copies are as this program left them.
    std::optional<AlarmeAdulteracao> alarme;
    RegistroVersoes registro;  // what to keep for the next run
};

// The listing of `destino` held against `anterior` (nothing: the place is new)
// and the version this run's upload stored, `enviada`. `agora` tells whether
// the originals are locked still (the end of each lock as the listing says it).
ConferenciaVersoes ConfereVersoes(const QString& destino, const ListagemDestino& lista,
                                  const std::optional<RegistroVersoes>& anterior, const VersaoGravada& enviada,
                                  const QDateTime& agora);

struct PedidoConferencia {
    ListagemUnica& destino;
    const VersoesGravadas& gravadas;
    VersaoGravada enviada;  // what this run's upload stored there
    QDateTime agora;
    // What the same run stored there ahead of it (the members of a recovery
    // point's chain the place lacked): written by this program as well.
    QList<VersaoGravada> adiante = {};
};

// The check of one destination after its upload, its record kept. Nothing to
// check where the upload told no version (a store that keeps none); a listing
// that fails checks nothing and only adds the upload to a record already kept
// (a first record is only made from a listing, or every version already there
// would be taken for someone else's the next time).
std::optional<AlarmeAdulteracao> ConfereDestino(const PedidoConferencia& pedido);
