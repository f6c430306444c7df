#pragma once
// After an upload to a place that keeps no versions (FTP, FTPS, SFTP, a bucket
// without versioning), what is there is held against what this program sent
// there and still keeps (CopiasEnviadas): a copy gone from the folder, or a
// file of another size under its name, is someone else's doing (the ransomware
// that holds the server's password deletes what it finds), and the run fails
// naming the destination and each copy (AlarmeAdulteracao), so that a person
// hears of it while the copies elsewhere still stand. The run's own copy has
// gone up already: the alarm does not stop it.
//
// The names this run's pruning let go leave the record: the destination's rule
// is applied to what the record and the listing hold together, as the pruning
// applied it to the folder before it deleted. Only what this program sent is
// held to: the first time it meets a place (no record of it: the upgrade, a new
// server or folder) the record starts with this run's copy, and a file put
// there by hand or by another machine, or deleted by the operator before, is
// none of its business. What was found is said once and leaves
// the record: nothing at such a place holds the original any more, and the next
// copies are held to the record again.
#include "retencao/Retencao.h"
#include "estado/CopiasEnviadas.h"
#include "registro/ResultadoExecucao.h"

#include <QStringList>

#include <optional>

class ListagemUnica;
struct ListagemDestino;

struct ConferenciaEnviadas {
    QStringList ausentes;   // recorded, kept by the rule, and not listed
    QStringList alteradas;  // listed with another size than sent
    QList<CopiaEnviada> registro;  // what to keep for the next run
};

// The listing `lista` (this database's copies, after the pruning) held against
// `anterior` (nothing: the place is new), with this run's upload `enviada`
// and the rule `regra` the pruning applied.
ConferenciaEnviadas ConfereEnviadas(const ListagemDestino& lista, const std::optional<QList<CopiaEnviada>>& anterior,
                                    const CopiaEnviada& enviada, const RegraRetencao& regra);

struct PedidoEnviadas {
    ListagemUnica& destino;
    const CopiasEnviadas& enviadas;
    CopiaEnviada enviada;  // what this run sent there
    // What the same run sent there ahead of it (the members of a recovery
    // point's chain the place lacked): held to from now on as well.
    QList<CopiaEnviada> adiante = {};
};

// The check of one destination after its upload, its record kept. Nothing to
// check where the destination keeps nothing it can list (a mailbox: no rule);
// a listing that fails checks nothing and only adds the upload to a record
// already kept.
std::optional<AlarmeAdulteracao> ConfereEnviadasNoDestino(const PedidoEnviadas& pedido);
