#pragma once
// The chain of recovery points the runner is adding to, in its state file
// (estado.ini, subject "Pontos"): the name of the proven level 0 that each
// level 1 of the day is made against and proven with. Kept apart from the
// folder because nbackup bases a level 1 on the newest level 0 of the
// database's own history, whatever became of that level: a level 0 that
// failed its proof, or one a run died in the middle of, must make the next
// run open a new chain, though the previous chain's file is still there.
//
//   [Pontos 7a1c...]
//   Identidade=localhost:/dados/BASE.FDB
//   Banco=BASE
//   Cadeia=BASE-13-12-2026-0300.nbk0
//
// The place is the database file as the run names it (Host + Origem): a chain
// of one file is never continued on another. A section without "Cadeia" is a
// broken chain.
#include "nucleo/Resultado.h"

#include <QString>

class CadeiaGuardada {
public:
    // `banco`: the key the database's state is kept under
    // (ChaveDeEstadoDoBanco); `arquivoConfig` empty: nothing kept.
    CadeiaGuardada(QString baseDeDados, QString banco, QString arquivoConfig);

    // The file name of the current chain's level 0 (without folder); empty
    // when there is none or it was broken.
    QString le() const;
    // Records `nivelZero` as the current chain; empty: the chain is broken.
    Resultado<> grava(const QString& nivelZero) const;

private:
    QString baseDeDados_;
    QString banco_;
    QString arquivoConfig_;
};
