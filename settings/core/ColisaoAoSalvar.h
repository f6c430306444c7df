#pragma once
// The archive names a save of the settings window would make collide. The
// window saves one database at a time, but what it saves reaches the others: a
// further database takes every key it does not set from Sistema, so a new
// Destino on Sistema can put two further databases' archives in one folder.
// The check therefore sees every database of the file as it would run after the
// save (ColisoesDeNomes), and refuses the collisions this save is to blame for.
#include "configuracao/Configuracao.h"
#include "nucleo/Falha.h"

#include <QString>
#include <QStringList>

#include <optional>

// Settings of database `banco` whose `chaves` are its own (the rest Sistema's),
// over `sistema`: `sistema` with those keys taken from `proprias`.
Configuracao SobreSistema(const Configuracao& sistema, const Configuracao& proprias, const QStringList& chaves);

// Why saving `valores` (the settings of database valores.Banco, normalised; a
// further database the file does not hold yet is saved as a new one) cannot go
// ahead: the first collision of archive names, among every database of
// `arquivo` as it would run afterwards, that involves the database saved or that
// the file does not already have. Nothing when there is none. A collision two
// other databases already had is theirs to fix: it does not hold this save.
std::optional<Falha> ColisaoAoSalvar(const QString& arquivo, const QString& pastaPrograma, const Configuracao& valores);
