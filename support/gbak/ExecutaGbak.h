#pragma once
// The job runner: one gbak command, run on the calling thread (the runner's
// worker), while its time goes out to the progress sink once a second: the
// elapsed seconds and the duration the last run of the same kind took, from
// which printers show the countdown and move the bar.
#include "gbak/ComandoGbak.h"

#include <QByteArray>

class Relogio;
class SaidaProgresso;

// The most of gbak's standard output kept: with its report in a file (-y) it
// writes nothing there but a question nobody can answer.
inline constexpr qsizetype LimiteSaidaGbak = 4096;

// What one gbak run measured.
struct ResultadoGbak {
    int segundos = 0;  // whole seconds the command took
    qint64 milissegundos = 0;  // the same, to the millisecond
    int saida = 0;     // gbak's exit code, or ProcessoNaoIniciado / ProcessoInterrompido
    bool esgotouTempo = false;  // stopped at its time limit
    QByteArray erros;  // the end of gbak's standard error: its reason when the service
                       // manager wrote the report or the server refused the login
    // The end of gbak's standard output (at most LimiteSaidaGbak bytes): where
    // gbak, writing the backup itself, asks for the next volume when the disk
    // is full ("Done with volume #1 ... Press return to reopen that file").
    QByteArray saidaPadrao;
};

// Runs exactly the program file the command names (no look-up) with the account
// in its environment, and waits for its end, blocked: no CPU is spent while gbak
// works. A backup or a restore has no time limit (a big database takes hours);
// a short command (the account's test) is stopped after `limiteMs`. A duration
// below 0 counts as 0. Its seconds, told and measured, are those of `relogio`
// (the machine's, RelogioReal(), but in tests).
ResultadoGbak ExecutaGbak(const ComandoGbak& comando, int segundosEsperados, SaidaProgresso& progresso, Relogio& relogio,
                          qint64 limiteMs = -1);
