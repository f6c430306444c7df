#pragma once
// The nbackup commands the system runs, as argument lists built here and only
// here (never a shell): the account travels in the child's environment as it
// does for gbak (ComandoGbak's AmbienteDaConta), never on the command line.
//
// Recovery points are physical copies: level 0 is the whole database, level N
// the pages changed since the last level N-1 (the server keeps that history in
// RDB$BACKUP_HISTORY). The scheme this system keeps: a level 0 once a day and,
// every hour, a level 1 against that day's level 0. A point is then restored
// from two files (the day's level 0 and that hour's level 1): a lost or damaged
// hourly file costs that hour only, never the hours after it, and a restore
// never walks a chain of 24 files. The price is that each level 1 holds every
// page changed since midnight, so the late hours' files are the larger ones.
//
// nbackup reads and writes the database file itself (only the lock and unlock
// of the copy go through the server), so it works on a database on this
// machine: `host` empty or "localhost:". A remote server needs the copy made
// where the file is (its service manager's nbackup action, or the system
// installed on that machine).
#include "gbak/ComandoGbak.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The Firebird tools a recovery point needs, found beside the settings' gbak.
struct ServidorNbackup {
    QString nbackup;
    QString gfix;
    QString fbstat;
    QByteArray senha;
    QString host;  // server prefix, e.g. "localhost:"; empty: the local server too
};

// nbackup, gfix and fbstat beside `servidor`'s gbak, with its account and host.
ServidorNbackup ServidorDoGbak(const ServidorGbak& servidor);

// True when `host` names this machine: empty, "localhost:" or "127.0.0.1:".
bool HostLocal(const QString& host);

// One level of `banco` (the file's path) into `arquivo`, which must not exist.
ComandoGbak ComandoNivel(const ServidorNbackup& servidor, const QString& banco, int nivel, const QString& arquivo);

// Ends the physical-backup state of `banco` (ALTER DATABASE END BACKUP: the
// server merges the delta file back and removes it).
ComandoGbak ComandoFimDoBackupFisico(const ServidorNbackup& servidor, const QString& banco);

// Builds the database `destino` (which must not exist) from the levels in
// order: level 0 first.
ComandoGbak ComandoRestauraCadeia(const ServidorNbackup& servidor, const QString& destino, const QStringList& niveis);

// Validates every page and record of `banco` without changing it, opened from
// the file by this process (no server prefix): a scratch database the server
// has no access to is checked as well.
ComandoGbak ComandoValidaSemAlterar(const ServidorNbackup& servidor, const QString& banco);
