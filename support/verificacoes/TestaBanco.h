#pragma once
// The database account's test: gbak reads the database's metadata, and the
// server tells its version.
#include "verificacoes/RespostaTeste.h"

#include <QString>
#include <QStringList>

struct Configuracao;

// Runs GBAK as a client for a metadata-only backup (-b -m) of Host + Origem
// into a temporary file that is removed afterwards, logging in as SYSDBA with
// SYSDBAPass as `cfg` holds them. On success the answer also tells the server's
// version (fbsvcmgr beside gbak; a version that cannot be read leaves the test
// a success). Each program is stopped after `segundos`.
RespostaTeste TestaBanco(const Configuracao& cfg, int segundos = 60);
