#pragma once
// The procedure of one recovery point (Vaultrun --incremental): a copy state
// a killed run left is ended first, the point's name taken (its minute, or
// the next free one once it has come), the level chosen (a new chain's level
// 0, or a level 1 of the current chain), made with nbackup beside the current
// chain's level 0, proven with that chain (nbackup -R into a scratch database
// that gfix must pass), packed as an archive into the destination folder under
// a name nothing held, read back whole, and the folder's points pruned by
// whole chains (ManterPontos). It runs on the calling thread, tells its stages
// through the progress sink and answers one value.
//
// The raw files live in the folder of the levels (the settings' Log, or the
// destination folder without one): the current chain's level 0, named as its
// archive without ".zip", which every level 1 is proven against; a level 1
// only until it is packed. A new chain's level 0 replaces the previous one's
// only once it is proven, packed and read back. Which chain is current is the
// runner's state (estado/CadeiaGuardada), never a guess from the folder;
// a chain is recorded only once its level 0's archive is in the destination
// folder, with the mark (size, SHA-256) that every later run checks the
// archive against: a level 1 is only made on a level 0 a restore can have.
#include "nbackup/ComandosNbackup.h"
#include "nucleo/Falha.h"
#include "registro/ResultadoExecucao.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <QStringList>

#include <optional>

struct CadeiaRegistrada;
class Relogio;
class SaidaProgresso;

struct PedidoPonto {
    ServidorNbackup servidor;  // nbackup, gfix and fbstat, the account, the host
    QString origem;            // the database's file on this machine
    QString pastaNiveis;       // where the raw levels are made and kept
    QString pastaDestino;      // where the archives go (and the proof's scratch)
    QByteArray senhaZip;       // the archive's password, in clear; empty: not encrypted
    int manterPontos = 48;     // hours of points kept (PontosAApagar); <= 0 keeps all
    // When the run started: the point's name is this minute, or the first
    // later one that no point of the database holds yet (waited for on
    // `relogio`, so that no name is ever a moment still to come).
    QDateTime agora;
    // Where the current chain is kept (CadeiaGuardada): CONFIG.ini beside
    // estado.ini, and the database's key there (ChaveDeEstadoDoBanco).
    QString arquivoConfig;
    QString chaveEstado;
    SaidaProgresso& progresso;
    Relogio* relogio = nullptr;  // the clock the wait for a free minute runs on; null: the machine's
};

struct ResultadoPonto {
    // The level made or tried (none when the run stopped before choosing one)
    // and the size of its archive (-1 when none was made): the run's outcome
    // takes it whole.
    PontoExecucao feito;
    QString arquivo;        // the archive made, in the destination folder; empty on failure
    // The archives in the destination folder that `arquivo` is restored on, in
    // the order nbackup applies them (its chain's level 0 for a level 1; none
    // for a level 0): what a destination must hold besides it.
    QStringList abaixo;
    QDateTime cadeia;       // the moment of the chain's level 0
    // What was found and put right before the level, each said once: a copy
    // state a killed run left, ended; the chain's level 0 archive gone or
    // changed in the destination folder, a new chain opened instead. Empty
    // when nothing.
    QString nota;
    std::optional<Falha> falha;
    bool ok() const { return !falha.has_value(); }
};

// The level the next point is, and why a chain the state names was left.
struct ProximoNivel {
    int nivel = 0;
    // When the chain was left for its level 0's archive in `pastaDestino`
    // (missing, or not the one packed: another size or digest than the state
    // recorded, or unreadable), the sentence the run's line carries; empty
    // otherwise (no chain, a full run since, its raw level 0 gone).
    QString nota;
};

// 0 when `guardada` is empty, its raw level 0 is not in `pastaNiveis`, its
// name does not read as this database's level 0, a gbak archive in
// `pastaDestino` is as new as it (none since the last full run), or its
// archive in `pastaDestino` is missing or changed (checked against the mark
// the state kept; by presence alone for a record without one); 1 otherwise.
ProximoNivel NivelDoProximoPonto(const CadeiaRegistrada& guardada, const QString& nomeBanco, const QString& pastaNiveis,
                                 const QString& pastaDestino);

// The minute a point of `nomeBanco` started at `agora` is named after: that
// of `agora`, or, when a point of the database in `pastaDestino` (any level)
// or a raw level in `pastaNiveis` already carries it, the first later minute
// none does. Names are written once and each names its own moment, which
// every listing and restore relies on: two points of one minute would share a
// name (two levels 1 of one chain), the second writing over the first.
QDateTime MomentoDoPonto(const QDateTime& agora, const QString& nomeBanco, const QString& pastaNiveis,
                         const QString& pastaDestino);

ResultadoPonto FazPontoDeRecuperacao(const PedidoPonto& pedido);
