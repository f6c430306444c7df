#pragma once
// The proofs a run makes after its uploads: each destination whose copy went and
// whose copies were last proven longer ago than the settings allow (ProvaRemota
// days; 0: never) is proven (ProvaCopiaRemota). A destination that cannot list or
// fetch is passed over without a status; so is one whose upload failed in this
// run: that failure is already the run's, and its proof stays due for the next.
// Only a proof that passed renews the destination's kept moment (ProvasGuardadas).
#include "destinos/Destino.h"
#include "procedimento/ProvasGuardadas.h"
#include "registro/ResultadoExecucao.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <vector>

class SaidaProgresso;
struct PapeisPastas;
struct ServidorGbak;

struct PedidoProvas {
    std::vector<Destino*> destinos;  // those whose copy went in this run, in its order
    int dias = 0;                    // ProvaRemota
    const ProvasGuardadas& guardadas;
    const PapeisPastas& papeis;
    const ServidorGbak& servidor;
    QByteArray senhaZip;
    bool restaura = true;
    SaidaProgresso& progresso;
    QDateTime agora;  // when the run asks, for which proofs are due
};

// The proofs made, in the order of the destinations.
QList<StatusProva> ProvaDestinos(const PedidoProvas& pedido);
