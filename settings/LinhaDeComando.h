#pragma once
// Zozedad without a desktop: the settings read and changed from a shell, over
// the same CONFIG.ini, checks and writer as the window.
//
//   Zozedad --definir CHAVE   reads the value from standard input (a password
//                             is not echoed on a terminal) and stores it when the
//                             rules of that key alone accept it (ValidaChave: a
//                             number, a port, a word of its list, a bucket name),
//                             so the keys go in in any order; what it still lacks
//                             from other keys (an account without its password)
//                             is left to --verificar and the run, and said on
//                             standard error when it is about this key. A value
//                             is one line: from a pipe or a file the whole input
//                             is the value, its one final line end (LF, CR LF or
//                             CR) dropped, and a CR, LF or NUL left inside it is
//                             refused, never cut. A refused value leaves the file
//                             untouched; a stored one is printed as the file now
//                             holds it. A password an editor changed in the
//                             file keeps its lines as they are until its own
//                             --definir.
//   Zozedad --mostrar         prints every setting as CHAVE=valor, passwords as
//                             "****" (an empty one as empty), one an editor
//                             changed in the file as "(alterada fora do Zozedad:
//                             digite-a de novo)".
//   Zozedad --verificar       every problem the window's save would find in the
//                             saved settings (FalhasDaConfiguracao), one per line
//                             with its key.
//   Zozedad --testar banco    runs one of the window's tests against the saved
//                             settings and prints its answer, after a line on
//                             standard error naming the passwords an editor
//                             changed, if any.
//   Zozedad --bancos          the databases of the file, one a line: name and
//                             Origem.
//   Zozedad --remover-banco NOME
//                             drops section [Banco:NOME]; no archive is touched.
//   Zozedad --agendar         every database's Horario put into effect: systemd
//                             timers (through pkexec when not root) or the
//                             crontab lines of a hand install, and each one's
//                             next run (LinhaDeComandoAgendamento).
//   Zozedad --reparar --destino S3 [--sim]
//                             every name of the database's copies in the bucket
//                             given back its newest intact version of this
//                             program's (LinhaDeComandoReparo); asks first unless
//                             --sim.
//   Zozedad -h, --help        the usage on standard output, whatever else is given.
//
// `--banco NOME` (once) makes any verb act on that database of CONFIG.ini
// ("Sistema", the first, without it): --definir writes a further database's
// section alone, keeping the keys it overrides, and --definir Origem creates
// the section of one the file lacks (any other verb or key on a missing
// database is bad usage); --mostrar prints its own keys, then, after the
// comment "# herdadas de [Sistema]", those it inherits; --verificar without
// --banco checks every database (core/ValidacaoBancos), with it that one.
//
// The verbs also take their value after "=" (--definir=CHAVE). Any argument
// at all, Qt's own -platform and -style included, is read here, so a wrong one
// is bad usage rather than a window opening.
//
// Exit codes: 0 done (the test passed, no problem found); 1 value refused, file
// not written, test failed or a problem found; 2 bad usage (unknown option, key,
// test or database).
#include <QStringList>

struct ContextoZozedad;

// Runs the verb `argumentos` name (the program's own, its name first, at least
// one more), before any window exists, on the QCoreApplication the program made;
// returns the exit code. The settings are the composition root's CONFIG.ini.
int ExecutaLinhaDeComando(const QStringList& argumentos, const ContextoZozedad& contexto);
