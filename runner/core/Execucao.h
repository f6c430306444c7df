#pragma once
// The runner's decisions, kept apart from its window so they can be tested alone.
#include "nucleo/Resultado.h"
#include "registro/LinhaRegistro.h"

#include <QDateTime>
#include <QString>

#include "configuracao/Configuracao.h"

// Base name of a run's files: database name + "-dd-mm-yyyy-hhnn".
QString NomeBaseExecucao(const QString& origem, const QDateTime& momento);

// The settings a run of one database uses (its section over Sistema's):
// folders completed with their final separator and relative ones taken from the
// program's folder. A further database whose section sets no Origem has none
// (VerificaConfiguracao refuses it), never the first database's.
Configuracao ConfiguracaoDaExecucao(const ArquivoDoBanco& fonte, const QString& pastaPrograma);

// The checks made before a backup, in order (first: no password an editor
// changed in the file, Configuracao::SenhasAlteradas; then, for a further
// database, an Origem of its own); the first that fails
// gives its Falha, whose sentence names the key to set ("... (Destino).").
Resultado<> VerificaConfiguracao(const Configuracao& cfg);

// Writes the text, control characters escaped, as one line to standard error and
// flushes it at once: a failure said there must be seen even if the run dies next.
void EscreveErroPadrao(const QString& texto);
