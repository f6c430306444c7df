#pragma once
// Reading a line from standard input, typed at a terminal or piped in; a
// password typed at a terminal is not echoed.
#include <QByteArray>
#include <QString>

#include <optional>

// True when standard input is a terminal someone can answer at.
bool EntradaEhTerminal();

// One line of standard input without its line end (nor a CR before it). Nothing
// at end of input before any character: no value was given, which is not the
// same as an empty line. When standard input is a terminal, `pergunta` is written
// to standard error first, in the locale's character set; with `semEco` what is
// typed there is not shown: the echo goes off before the question shows (nothing
// typed after it is echoed, nothing typed ahead is thrown away) and comes back
// afterwards, also when a signal (Ctrl-C) ends the program meanwhile.
std::optional<QByteArray> LeLinhaDaEntrada(const QString& pergunta, bool semEco);

// A value given on standard input, whole. At a terminal, the line typed
// (LeLinhaDaEntrada). From a pipe or a file, everything up to the end of input
// (at most `maximo` bytes are read, so an endless pipe does not hang the
// program) without one final line end: LF, CR LF, or a lone CR. So a second line,
// or a CR or NUL within the line, stays in the value for the caller to refuse
// instead of being dropped unseen. Nothing at end of input before any byte.
std::optional<QByteArray> LeValorDaEntrada(const QString& pergunta, bool semEco, qsizetype maximo);
