#pragma once
// Whether a database is in the middle of a physical copy, read from its header
// (fbstat -h on the file: no connection needed). While nbackup copies, the
// server writes every change to "<database>.delta" instead of the file
// ("backup lock" in the header); the end of the copy merges the delta back
// ("backup merge" while it does). nbackup takes that state itself and ends it
// when it ends, but a copy whose process was killed (SIGKILL, a power cut)
// leaves it behind: the delta grows with every change, and the next nbackup -B
// is refused ("Database is already in the physical backup mode").
#include "nbackup/ComandosNbackup.h"
#include "nucleo/Falha.h"

#include <QByteArray>

enum class EstadoBackupFisico {
    Normal,     // no copy under way
    Travado,    // "backup lock": changes go to the delta file
    Mesclando,  // "backup merge": the delta is being written back
    Ilegivel,   // "wrong backup state N": a header this server's tools do not know
};

// The state the "Attributes" line of fbstat -h's output names; Normal when the
// line names neither.
EstadoBackupFisico EstadoNoCabecalho(const QByteArray& saidaFbstat);

struct LeituraBackupFisico {
    EstadoBackupFisico estado = EstadoBackupFisico::Normal;
    Falha falha;  // the header could not be read, or its state is Ilegivel
};

// `banco`'s state, from its file.
LeituraBackupFisico LeEstadoBackupFisico(const ServidorNbackup& servidor, const QString& banco);

// What putting a database back out of a physical copy came to.
struct EncerramentoBackupFisico {
    EstadoBackupFisico encontrado = EstadoBackupFisico::Normal;  // before anything was done
    bool encerrado = false;  // it was Travado or Mesclando and is Normal now
    Falha falha;             // it could not be read or put back
};

// Called before a recovery point is made (as an interrupted restore is undone
// before a backup) and after a level that failed: a database left in the copy
// state is brought out of it with nbackup -N, the server merging the delta into
// the file. (-F, "fixup", is for a file copied while locked, never for the
// database the server has open.) Nothing is done to a database in the Normal
// state.
EncerramentoBackupFisico EncerraBackupFisico(const ServidorNbackup& servidor, const QString& banco);
