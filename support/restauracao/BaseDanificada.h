#pragma once
// A database file that is no longer a database (encrypted by ransomware,
// truncated, overwritten) cannot be copied before a restore replaces it, and
// would otherwise stop the very restore that brings the rows back. Such a file
// is told apart from a database that merely cannot be copied now (a server
// that refuses, a shutdown, a full disk) by its own first page, and is moved
// aside in its folder under a name that says what it is: never deleted, never
// written over, for whoever wants to look at it (or pay for it) later.
#include "nucleo/Resultado.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Whether `arquivo`, a file on this machine, starts with a Firebird database's
// header page (page type, page size, on-disk structure) and is a whole number
// of pages long. False for a file that cannot be read.
bool PareceBaseFirebird(const QString& arquivo);

// Whether the gbak run that copied the database failed because the file is not
// a database (its report, `relatorio`, read with the file itself): the header
// page is not one, or the server found the file's pages unreadable as a
// database's. A refused login, a shutdown, a server that is down, a full disk
// say nothing about the file and answer false, as does a file this process
// may not read.
bool NaoEhBase(const QString& arquivo, const QByteArray& relatorio);

// "<BASE>-danificada-AAAAMMDD-HHMM<.ext>" beside `banco`; `n` above 1 adds
// "-n" before the extension (a second one in the same minute).
QString NomeBaseDanificada(const QString& banco, const QDateTime& quando, int n = 1);

// Renames `banco` to the first free NomeBaseDanificada of `quando` in its
// folder, never over an existing file. The name it took, or why it stays.
Resultado<QString> AfastaBaseDanificada(const QString& banco, const QDateTime& quando);

// The sentence the operator reads where the file went.
QString TextoBaseDanificada(const QString& banco, const QString& afastada);
