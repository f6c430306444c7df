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
