#pragma once
// The proofs a run makes after its uploads: each destination whose copy went and
// whose place (Destino::identidade()) was last proven longer ago than the
// settings allow (ProvaRemota days; 0: never) is proven. A proof reads two copies
// there (ProvaCopiaRemota each): the newest, and one older copy kept that has not
// passed a proof in the last ProvaRemota days (CopiasAProvar), so over the runs
// every copy one may fall back to is read, not only the one uploaded seconds
// before. A
// destination that cannot list or fetch is passed over without a status; so is
// one whose upload failed in this run: that failure is already the run's, and its
// proof stays due for the next.
//
// What is kept (ProvasGuardadas): each copy that passed, with its moment; the
// place's moment only when every copy read passed (a failed one keeps the place
// due, and the next run reads the same copies again). Copies the listing no
// longer shows are forgotten.
#include "destinos/Destino.h"
#include "estado/ProvasGuardadas.h"
#include "registro/ResultadoExecucao.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <optional>
#include <vector>

class ListagemUnica;
class SaidaProgresso;
struct PapeisPastas;
struct ServidorGbak;

struct PedidoProvas {
    std::vector<ListagemUnica>& destinos;  // those whose copy went in this run, in its order
    int dias = 0;                          // ProvaRemota
    const ProvasGuardadas& guardadas;
    const PapeisPastas& papeis;
    const ServidorGbak& servidor;
    QByteArray senhaZip;
    bool restaura = true;
    SaidaProgresso& progresso;
    QDateTime agora;  // when the run asks: which proofs are due, and the moment a passed one keeps
};

// The proofs made, in the order of the destinations.
QList<StatusProva> ProvaDestinos(const PedidoProvas& pedido);

// The proof of one destination, due or not; nothing when it keeps no copies it
// can list. The reason of a failure names the copy that failed.
std::optional<StatusProva> ProvaDestino(ListagemUnica& destino, const PedidoProvas& pedido);

// The copies a proof reads among `arquivos` (a listing, newest first): the
// newest, then, of the others not proven in the last `dias` days (their last
// good proof in `provadas`), the one whose last proof lies furthest back, never
// proven first, the oldest copy among equals; so each proof takes the next copy
// in turn and, over the runs, every copy kept is read.
QList<ArquivoNoDestino> CopiasAProvar(const QList<ArquivoNoDestino>& arquivos, const QList<ProvaDeCopia>& provadas,
                                      const QDateTime& agora, int dias);
