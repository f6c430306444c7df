#pragma once
// The runner's decisions, kept apart from its window so they can be tested alone.
#include "nucleo/Resultado.h"
#include "registro/LinhaRegistro.h"

#include <QDateTime>
#include <QString>

struct Configuracao;

// Base name of a run's files: database name + "-dd-mm-yyyy-hhnn".
QString NomeBaseExecucao(const QString& origem, const QDateTime& momento);

// The settings a run uses: folders completed with their final separator and
// relative ones taken from the program's folder.
Configuracao ConfiguracaoDaExecucao(const QString& arquivo, const QString& pastaPrograma);

// The checks made before a backup, in order (first: no password an editor
// changed in the file, Configuracao::SenhasAlteradas); the first that fails
// gives its Falha, whose sentence names the key to set ("... (Destino).").
Resultado<> VerificaConfiguracao(const Configuracao& cfg);

// Writes the text, control characters escaped, as one line to standard error and
// flushes it at once: a failure said there must be seen even if the run dies next.
void EscreveErroPadrao(const QString& texto);
