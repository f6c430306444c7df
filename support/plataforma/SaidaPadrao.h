#pragma once
// What a program answers on standard output (a setting, a listing, the usage,
// the runner's JSON line) goes out here, the one writer of both programs: in the locale's 8-bit character set, as a terminal and
// CONFIG.ini speak it, and flushed at once, so that a script reading a pipe gets
// each line as it is written and in its order with standard error's.
#include <QByteArray>
#include <QString>

// `texto` as it is, with no line end added.
void EscreveNaSaidaPadrao(const QString& texto);

// Bytes already in the form they must leave in (the JSON line, UTF-8 by its own
// rule), flushed at once.
void EscreveBytesNaSaidaPadrao(const QByteArray& bytes);
