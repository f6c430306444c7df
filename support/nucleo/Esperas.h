#pragma once
// How long the programs wait on things outside them (a server that stopped
// answering, a report the database server writes), in seconds. The installed
// program's tests shorten these through its environment, so that no test waits
// for the real limit: VAULTRUN_ESPERA_<nome>=<seconds> replaces `padrao`.
// Anything but a whole number from 1 up leaves `padrao`: to libcurl a 0 would mean
// its own limit of minutes, or none.
int EsperaSegundos(const char* nome, int padrao);
