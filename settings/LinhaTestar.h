#pragma once
// "Zozedad --testar banco|email|ftp": one of the settings window's tests run
// against the saved CONFIG.ini, from a shell, without a display.

// True when the command line asks for a test (its first argument is "--testar").
bool PedeTeste(int argc, char** argv);

// Runs the test the command line names with the CONFIG.ini beside the program
// and prints its answer on standard output.
// Returns the exit code: 0 when the test passed, 1 when it failed (or there is
// no CONFIG.ini), 2 (usage on
// standard error) when the command line names no test. Makes its own
// QCoreApplication: call it before any other application object exists.
int LinhaTestar(int argc, char** argv);
