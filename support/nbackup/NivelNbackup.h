#pragma once
// One level of a recovery point: nbackup -B of a database on this machine.
#include "nbackup/ComandosNbackup.h"
#include "nucleo/Falha.h"

#include <QString>

struct NivelFeito {
    QString arquivo;     // the file made (kept only when `falha` is empty)
    int nivel = 0;
    qint64 bytes = 0;    // its size
    Falha falha;         // nbackup's, or why it was not run
    // After a level that failed: why the database could not be brought out of
    // the copy state (EncerraBackupFisico); empty when it was left as it was.
    Falha aoEncerrar;
    bool ok() const { return falha.vazio(); }
};

// Makes level `nivel` of `banco` (its path on this machine) into `arquivo`,
// which must not exist yet. No time limit: the copy of a large database takes
// as long as the disk does. On failure the part of `arquivo` written goes, and
// the database is never left in the copy state this run put it in.
NivelFeito FazNivel(const ServidorNbackup& servidor, const QString& banco, int nivel, const QString& arquivo);
