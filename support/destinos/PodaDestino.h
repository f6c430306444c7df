#pragma once
// The pruning that follows a verified send, the same for every destination: the
// destination only says its rule (Destino::retencao); what is listed, which
// copies go and how the outcome reads in the run log line are decided here.
#include "destinos/Destino.h"

// After `copia` (what `destino` answered to the send of `enviado`, a file name):
// when it went well and the destination keeps a rule, its archives, recovery
// points and partial uploads are listed with its `lista` and those
// CopiasAApagar names are deleted with its `apaga`. The copy stays OK whatever the pruning did: the copies a lock
// kept are counted in its text ("N cópias mantidas pelo bloqueio"), and a
// failure is its note "poda remota: ...". A failed copy prunes nothing.
StatusCopia PodaAposEnvio(Destino& destino, StatusCopia copia, const QString& enviado);
