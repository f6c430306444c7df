#pragma once
// Every word either program writes to standard error goes out here: in the
// locale's 8-bit character set, as a terminal and CONFIG.ini speak it, and
// flushed at once, so that a line reaches a pipe or a scheduler's log before the
// program moves on (or crashes).
#include <QString>

// `texto` as it is, with no line end added.
void EscreveNoErroPadrao(const QString& texto);

// `linha` and a line end.
void EscreveLinhaNoErroPadrao(const QString& linha);
