#pragma once
// A disk that ran out of room while gbak or nbackup wrote to it, said as such:
// "disco cheio em /pasta/ (restam 12 kB livres)", not as the exit code. gbak
// says it in several ways (its volume prompt, "Done with volume #1 ... Press
// return to reopen that file", which it asks when a write comes short and
// nobody can answer; "free disk space exhausted" through the service manager;
// the system's "No space left on device"), and nbackup as "IO error writing
// file" with "-Success" under it (a short write carries no error number).
// Whoever writes a run's sentence asks here, so every stage words it alike.
#include "nucleo/Falha.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// True when `texto` (a report, a standard error, as written) says a write
// found no room left.
bool FaltouEspaco(QByteArrayView texto);

// "disco cheio em <pasta> (restam <livres> livres)": `pasta` as given, and what
// its file system has free for an ordinary user now ("12 kB", "0 bytes").
QString FraseDiscoCheio(const QString& pasta);

// The failure of a tool that wrote into `pasta` when one of `textos` (its
// report, standard error, standard output) says it found no room:
// FraseDiscoCheio as the sentence, `original` (the tool's words, in one line)
// as the original, or, where the tool's reasons had none, the words that said
// it. Nothing when none of them does.
std::optional<Falha> FalhaDiscoCheio(const QString& pasta, const QList<QByteArray>& textos, const QString& original);

// Free bytes as the sentence writes them ("12 kB", "3,2 MB", "0 bytes").
QString TextoBytesLivres(qint64 bytes);
