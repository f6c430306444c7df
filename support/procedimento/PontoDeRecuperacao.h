#pragma once
// The procedure of one recovery point (Vaultrun --incremental): a copy state
// a killed run left is ended first, the level chosen (a new chain's level 0,
// or a level 1 of the current chain), made with nbackup beside the current
// chain's level 0, proven with that chain (nbackup -R into a scratch database
// that gfix must pass), packed as an archive into the destination folder and
// the folder's points pruned by whole chains (ManterPontos). It runs on the
// calling thread, tells its stages through the progress sink and answers one
// value.
//
// The raw files live in the folder of the levels (the settings' Log, or the
// destination folder without one): the current chain's level 0, named as its
// archive without ".zip", which every level 1 is proven against; a level 1
// only until it is packed. A new chain's level 0 replaces the previous one's
// only once it is proven. Which chain is current is the runner's state
// (procedimento/CadeiaGuardada), never a guess from the folder.
#include "nbackup/ComandosNbackup.h"
#include "nucleo/Falha.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class SaidaProgresso;

struct PedidoPonto {
    ServidorNbackup servidor;  // nbackup, gfix and fbstat, the account, the host
    QString origem;            // the database's file on this machine
    QString pastaNiveis;       // where the raw levels are made and kept
    QString pastaDestino;      // where the archives go (and the proof's scratch)
    QByteArray senhaZip;       // the archive's password, in clear; empty: not encrypted
    int manterPontos = 48;     // hours of points kept (PontosAApagar); <= 0 keeps all
    QDateTime agora;           // the point's moment: its name, the chain's rule, the pruning
    // Where the current chain is kept (CadeiaGuardada): CONFIG.ini beside
    // estado.ini, and the database's key there (ChaveDeEstadoDoBanco).
    QString arquivoConfig;
    QString chaveEstado;
    SaidaProgresso& progresso;
};

struct ResultadoPonto {
    // The level made or tried; none when the run stopped before choosing one.
    std::optional<int> nivel;
    QString arquivo;        // the archive made, in the destination folder; empty on failure
    qint64 bytes = -1;      // its size; -1 when none was made
    QDateTime cadeia;       // the moment of the chain's level 0
    // What was found and ended before the level (a copy state a killed run
    // left); empty when nothing.
    QString nota;
    std::optional<Falha> falha;
    bool ok() const { return !falha.has_value(); }
};

// The level the next point is: 0 when `cadeiaGuardada` (the state's level 0,
// a bare file name) is empty, its file is not in `pastaNiveis`, its name does
// not read as this database's level 0, or a gbak archive in `pastaDestino` is
// newer than it (none since the last full run); 1 otherwise.
int NivelDoProximoPonto(const QString& cadeiaGuardada, const QString& nomeBanco, const QString& pastaNiveis,
                        const QString& pastaDestino);

ResultadoPonto FazPontoDeRecuperacao(const PedidoPonto& pedido);
