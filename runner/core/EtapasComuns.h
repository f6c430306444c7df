#pragma once
// The steps every kind of run shares (the full run, ExecucaoBackup; a
// recovery point, ExecucaoPonto), each an Etapa over the run under way
// (ExecucaoEmCurso), in the order the runs list them; then the order in which
// the notifiers hear the outcome (see Notificador.h).
#include "Desfecho.h"
#include "ExecucaoBackup.h"

struct ExecucaoEmCurso;
class TravaExecucao;

// The database's run lock. A full run the lock refuses has not begun: the run
// in progress is the one the monitor and the metrics are following, so they
// hear nothing of this one (no start, no failure); its line and its notice
// still say it was refused, as a restore in progress where a restore holds it.
// A point finds it held when the database's full run (or another point) is
// under way: it is put off, not failed (TipoDesfecho::PontoAdiado).
bool TomaTrava(ExecucaoEmCurso& execucao);

// Every notifier hears `inicia`; then the run before this one, which died
// without its line (found by the lock), gets one, ahead of this run's own.
// Nobody is kept waiting for it.
bool IniciaNotificadores(ExecucaoEmCurso& execucao);

// A restore killed half way is put right before anything is copied (its
// sentence one of the outcome's notes); one that cannot be stops the run at
// its check.
bool RecuperaRestauracao(ExecucaoEmCurso& execucao);

// The settings checked (VerificaConfiguracao) and the archive names of the
// file's databases (ColisaoDoBanco): the first failure stops the run at its
// check.
bool VerificaExecucao(ExecucaoEmCurso& execucao);

// The archive made (`Desfecho::arquivo`) sent to each destination, with what
// it is restored on that the destination lacks sent ahead of it
// (EnvioDoPonto; nothing for a full archive), each destination pruned after a
// verified upload (PodaAposEnvio), and what it keeps then held against what
// this program wrote or sent there (ConfereAdulteracao), listed once for that
// and for the proof (ExecucaoEmCurso::enviados). A failed copy does not stop
// the next; no network at all stops the run.
bool EnviaAosDestinos(ExecucaoEmCurso& execucao);

// The outcome reaches those who only write while the lock is still held (each
// first adding its own status), then the lock goes (`trava` may be null: none
// was taken), then those who may wait for a person.
Desfecho Conclui(const PedidoExecucao& pedido, TravaExecucao* trava, Desfecho desfecho);

// Only the line: the writers' `notifica` (the run log, standard error), no
// status of their own, nobody waiting for a person. For an outcome that is
// news to nobody else (a recovery point the lock put off).
Desfecho SoORegistro(const PedidoExecucao& pedido, Desfecho desfecho);
