#pragma once
// One recovery point of one database (Vaultrun --incremental), whole: the
// steps of a full run (ExecucaoEmCurso, EtapasComuns: the run lock it shares
// with the database's full run, the notifiers' start, an interrupted restore
// put right, the checks, the sending with each destination's pruning and
// tamper check), with the point's own checks and procedure
// (backup/PontoDeRecuperacao) in the place of the backup; its archive goes to
// every destination with the members of its chain that one lacks
// (destinos/EnvioDoPonto). The notifiers are told of the outcome as a full
// run tells them, save the monitor (which follows the full runs:
// Notificador::acompanhaPontos). On whatever thread calls it.
//
// A point finds the lock held when the database's full run (or another point)
// is under way: it is put off, not failed. Its line says so, the exit code is
// 0, and no notice, alert or metric hears of it: at night the full run holds
// the lock for as long as it takes, and the next point comes by itself.
#include "Desfecho.h"
#include "ExecucaoBackup.h"

Desfecho ExecutaPonto(const PedidoExecucao& pedido);
