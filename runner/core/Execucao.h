#pragma once
// The runner's decisions, kept apart from its window so they can be tested alone.
#include <QDateTime>
#include <QString>

struct Configuracao;

// Base name of a run's files: database name + "-dd-mm-yyyy-hhnn".
QString NomeBaseExecucao(const QString& origem, const QDateTime& momento);

// The settings a run uses: folders completed with their final separator and
// relative ones taken from the program's folder.
Configuracao ConfiguracaoDaExecucao(const QString& arquivo, const QString& pastaPrograma);

// The checks made before a backup, in order; the first that fails gives its
// message, empty when all pass.
QString VerificaConfiguracao(const Configuracao& cfg);

// The text with every control character written as a visible escape ("\x0D",
// "\x1B", "\u009B"): a setting or a server's reply copied into a one-line record
// must not split that line or reach a terminal as a command.
QString TextoSemControles(const QString& texto);

// Writes the text, control characters escaped, as one line to standard error and
// flushes it at once: a failure said there must be seen even if the run dies next.
void EscreveErroPadrao(const QString& texto);

// The run log line without its CR LF: "<agora in c format> - Base <outcome>",
// control characters of the outcome escaped.
QString LinhaDoRegistro(const QDateTime& agora, const QString& resultado);

// Appends "<now in c format> - Base <outcome>" and CR LF to the run log, creating
// it when missing; control characters of the outcome are escaped. Throws Erro when
// the file cannot be opened or written.
void AcrescentaRegistro(const QString& arquivo, const QDateTime& agora, const QString& resultado);
