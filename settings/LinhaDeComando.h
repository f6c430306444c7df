#pragma once
// Zozedad without a desktop: the settings read and changed from a shell, over
// the same CONFIG.ini, checks and writer as the window.
//
//   Zozedad --definir CHAVE   reads the value from standard input (one line; a
//                             password is not echoed on a terminal), checks the
//                             settings with it as the window's save does (but a
//                             Detalhes field the file already had wrong, or a
//                             password an editor changed in it, is left to its
//                             own --definir: ValidaMudanca; such a password's
//                             lines stay as they are), stores them; a refused
//                             value leaves the file untouched.
//   Zozedad --mostrar         prints every setting as CHAVE=valor, passwords as
//                             "****" (an empty one as empty), one an editor
//                             changed in the file as "(alterada fora do Zozedad:
//                             digite-a de novo)".
//   Zozedad --testar banco    runs one of the window's tests against the saved
//                             settings and prints its answer, after a line on
//                             standard error naming the passwords an editor
//                             changed, if any.
//
// The verbs also take their value after "=" (--definir=CHAVE). Any argument
// at all, Qt's own -platform and -style included, is read here, so a wrong one
// is bad usage rather than a window opening.
//
// Exit codes: 0 done (the test passed); 1 value refused, file not written or
// test failed; 2 bad usage (unknown option, key or test).
#include <optional>

// Runs the verb the arguments name on a QCoreApplication of its own, before any
// window exists; nothing (std::nullopt) when there are no arguments and the
// window is to open. The settings are the CONFIG.ini beside the program.
std::optional<int> ExecutaLinhaDeComando(int argc, char** argv);
