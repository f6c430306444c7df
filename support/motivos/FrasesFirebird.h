#pragma once
// What gbak and the server's other tools (gfix, isql, fbstat) say when they
// fail, in the operator's words. The tools write Firebird's English messages and
// no code a caller could read, so the sentence is chosen by those messages, here
// and nowhere else.
#include <QString>

// The sentence for the first failure of the table that `texto` (what a tool
// wrote, its lines as written) holds; empty when it holds none of them.
QString FraseFirebird(const QString& texto);
