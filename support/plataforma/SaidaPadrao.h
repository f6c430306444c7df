#pragma once
// What a command-line verb answers on standard output (a setting, a listing, the
// usage) goes out here: in the locale's 8-bit character set, as a terminal and
// CONFIG.ini speak it, and flushed at once, so that a script reading a pipe gets
// each line as it is written and in its order with standard error's.
#include <QString>

// `texto` as it is, with no line end added.
void EscreveNaSaidaPadrao(const QString& texto);
