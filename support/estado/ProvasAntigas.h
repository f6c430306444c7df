#pragma once
// The proofs earlier versions kept in CONFIG.ini, moved into the runner's state.
//
// Before estado.ini, the moment of a destination's last good proof was a key of
// CONFIG.ini's [Sistema], "TProva<destination><database>" (ISO 8601, UTC), one
// per type of destination ("TProvaFTPBASE"), not per place. An upgrade that
// forgot them would make every installation prove all its places on its first
// run; one that kept reading them would keep run state in the operator's file.
// So the first run after the upgrade takes each one over, once: as the last
// proof of the place that type of destination names now (the place a
// destination is configured for is the one its last proof read, unless the
// settings changed since, and then the proof is due again within ProvaRemota
// days at the latest), and only where estado.ini holds nothing of that place
// yet. Then it marks the move done in estado.ini, and never reads the keys
// again. CONFIG.ini itself is not written (only the settings tool writes it);
// the old keys stay there as keys the settings tool does not know.
#include "nucleo/Resultado.h"

#include <QList>
#include <QString>

struct LugarDeProva {
    QString nome;        // the destination's short name, as the old key spelled it ("FTP")
    QString identidade;  // the place it names now (Destino::identidade())
};

// Moves the old keys of `nomeBanco` for `lugares`, once per estado.ini. A move
// the state file refuses is a failure the caller may pass over: the proofs are
// then due, as for a place never proven.
Resultado<> MoveProvasAntigas(const QString& arquivoConfig, const QString& nomeBanco, const QList<LugarDeProva>& lugares);
