#pragma once
// The proof of a recovery point: the chain of levels up to it restored with
// nbackup -R into a scratch database beside them, which must then pass gfix's
// full validation with nothing to report. Only the scratch database is
// written, and it goes on every path: nothing the operator has is replaced.
#include "nbackup/ComandosNbackup.h"
#include "nucleo/Falha.h"

#include <QString>
#include <QStringList>

struct ProvaDaCadeia {
    bool ok = false;
    // The first level (index into the chain: 0 the level 0) whose chain did not
    // restore or validate; -1 when ok, or when no level was at fault (no chain,
    // no room for the scratch).
    int nivelFalho = -1;
    Falha falha;  // names that level; the tool's words as the original
};

// `niveis`: the files in order, level 0 first. `pasta`: where the scratch
// database is made (the backups' folder: the room a restore would need),
// named NomeRascunhoDaProva(`dono`).
ProvaDaCadeia ProvaCadeia(const ServidorNbackup& servidor, const QStringList& niveis, const QString& pasta,
                          const QString& dono = {});

// The chain `cadeia` (level 0 first) applied with nbackup -R into `banco`
// (which must not exist), then validated by gfix -v -full without a change:
// the tool's failure, or an empty one. What the proof and the restore to a
// point both do; `banco` is left for the caller to keep or remove.
Falha ConstroiEValidaCadeia(const ServidorNbackup& servidor, const QStringList& cadeia, const QString& banco);

// The scratch database's name: ".prova-nbackup-" + `dono` (the database's
// name, when the proof is one database's) + "-" + a fresh UUID + ".fdb". A
// proof killed outright (SIGKILL, a power cut) leaves a file as large as the
// database; the name says whose it is, so that the next run of that database,
// holding its lock, can sweep it (RascunhoDeProvaDe) without touching a proof
// of another database under way in the same folder.
QString NomeRascunhoDaProva(const QString& dono);

// True when `nome` is a scratch database of a proof of `dono` (or its delta
// file).
bool RascunhoDeProvaDe(const QString& nome, const QString& dono);
