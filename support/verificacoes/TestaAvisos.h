#pragma once
// The Avisos tab's test: the monitoring check is told of a test without changing
// its state, and the metrics folder is shown to take a file.
#include "transferencias/AvisoHttp.h"
#include "verificacoes/RespostaTeste.h"

#include <QString>

struct Configuracao;

// With AvisoURL set: one POST to "<AvisoURL>/log", the endpoint that records an
// event and leaves the check's up/down state as it is. With Metricas set: a
// small file written in the folder the run writes its metrics to (a relative
// folder taken from `pastaPrograma`, as the run takes it) and removed again;
// nothing stays there. The answer says each part, one line each; it is a
// success when every part set went well. With neither set there is nothing to
// test, which is not a success. Nothing is read from or written to CONFIG.ini.
RespostaTeste TestaAvisos(const Configuracao& cfg, const QString& pastaPrograma, const TemposMonitor& tempos = {});
