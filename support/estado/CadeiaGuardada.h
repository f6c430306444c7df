#pragma once
// The chain of recovery points the runner is adding to, in its state file
// (estado.ini, subject "Pontos"): the name of the proven level 0 that each
// level 1 of the day is made against and proven with, and the mark (size and
// SHA-256) its archive in the destination folder had when it was packed and
// read back. Kept apart from the folder because nbackup bases a level 1 on the
// newest level 0 of the database's own history, whatever became of that
// level: a level 0 that failed its proof, or one a run died in the middle of,
// must make the next run open a new chain, though the previous chain's file is
// still there. The mark lets each run see that the archive every level 1 of
// the chain is restored on is still the one made (a chain whose level 0
// archive is gone or changed restores nothing).
//
//   [Pontos 7a1c...]
//   Identidade=localhost:/dados/BASE.FDB
//   Banco=BASE
//   Cadeia=BASE-13-12-2026-0300.nbk0
//   Arquivo=48213377 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08
//
// The place is the database file as the run names it (Host + Origem): a chain
// of one file is never continued on another. A section without "Cadeia" is a
// broken chain. "Arquivo" (bytes, then the digest in hex) is absent from the
// records of earlier versions, which knew no mark: such a chain is checked by
// its archive's presence alone.
#include "arquivos/MarcaArquivo.h"
#include "nucleo/Resultado.h"

#include <QString>

#include <optional>

struct CadeiaRegistrada {
    // The file name of the chain's raw level 0 (without folder), its archive's
    // name without ".zip"; empty: no chain (none yet, or broken).
    QString nivelZero;
    // Its archive's mark when it was packed; none in an earlier version's record.
    std::optional<MarcaArquivo> arquivo = std::nullopt;
    bool vazia() const { return nivelZero.isEmpty(); }
};

class CadeiaGuardada {
public:
    // `banco`: the key the database's state is kept under
    // (ChaveDeEstadoDoBanco); `arquivoConfig` empty: nothing kept.
    CadeiaGuardada(QString baseDeDados, QString banco, QString arquivoConfig);

    // The current chain; empty when there is none or it was broken. A mark
    // that does not read (a hand-edited line) is no mark.
    CadeiaRegistrada le() const;
    // Records `cadeia` as the current chain; `grava({})`: the chain is broken.
    Resultado<> grava(const CadeiaRegistrada& cadeia) const;

private:
    QString baseDeDados_;
    QString banco_;
    QString arquivoConfig_;
};
