#pragma once
// A run under way, as its steps share it, and the one way a run goes through
// its steps. A full run (ExecucaoBackup) and a recovery point's run
// (ExecucaoPonto) are each a list of steps over this value, most of them the
// same ones (EtapasComuns): the lock, the notifiers' start, the recovery of an
// interrupted restore, the checks, then the kind's own procedure (the backup,
// with its test restore and packing; or the level, with its proof and
// packing), the sending to each destination with its pruning and tamper
// check, and, for a full run, the proof of the off-site copies. Whatever step
// stops the run, its outcome is told the same way last (Conclui). No window
// owns any of it: it runs on whatever thread calls it.
#include "Desfecho.h"
#include "ExecucaoBackup.h"
#include "TravaExecucao.h"
#include "configuracao/Configuracao.h"
#include "configuracao/Destinos.h"
#include "destinos/ListagemUnica.h"

#include <QStringList>

#include <initializer_list>
#include <optional>
#include <vector>

enum class TipoDeExecucao {
    Completa,  // the full run: gbak, its test restore, the off-site copies proven
    Ponto,     // a recovery point: one nbackup level, its chain proven
};

struct ExecucaoEmCurso {
    // The request, its notifiers those that follow this kind of run.
    PedidoExecucao pedido;
    TipoDeExecucao tipo;
    Configuracao cfg;
    Desfecho desfecho;
    std::optional<TravaExecucao> trava;  // the database's run lock, once asked for
    // The destinations of the settings, built once for the run (Destinos), and
    // those that took its copy, each listed at most once for what follows.
    std::optional<ListaDestinos> destinos;
    std::vector<ListagemUnica> enviados;
    // What the archive is restored on, which a destination that lacks it gets
    // ahead of it (a level 1's chain, ResultadoPonto::abaixo); empty for a full
    // archive.
    QStringList abaixo;
};

// A step of a run: does its part and answers whether the run goes on. One
// that stops it has said why in the outcome (Desfecho::falhaEm).
using Etapa = bool (*)(ExecucaoEmCurso& execucao);

// The run of the database `pedido.banco`, of kind `tipo`, through `etapas` in
// order until one stops it; then the outcome is told (Conclui; only the line
// for a point the lock put off, SoORegistro) and returned.
Desfecho Executa(const PedidoExecucao& pedido, TipoDeExecucao tipo, std::initializer_list<Etapa> etapas);

// The run's destinations, built on the first call.
ListaDestinos& Destinos(ExecucaoEmCurso& execucao);
