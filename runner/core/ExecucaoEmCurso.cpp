#include "ExecucaoEmCurso.h"

#include "EtapasComuns.h"
#include "Execucao.h"
#include "Notificador.h"

namespace {

// The notifiers of a kind of run: a point's leave out those that follow the
// full runs alone (the monitor).
QList<Notificador*> NotificadoresDe(const QList<Notificador*>& notificadores, TipoDeExecucao tipo)
{
    QList<Notificador*> deste;
    for (Notificador* n : notificadores)
        if (tipo == TipoDeExecucao::Completa || n->acompanhaPontos())
            deste << n;
    return deste;
}

}

Desfecho Executa(const PedidoExecucao& pedido, TipoDeExecucao tipo, std::initializer_list<Etapa> etapas)
{
    ExecucaoEmCurso e{pedido, tipo, ConfiguracaoDaExecucao({pedido.arquivoConfig, pedido.banco}, pedido.pastaPrograma), {},
                      std::nullopt, std::nullopt, {}, {}};
    e.pedido.notificadores = NotificadoresDe(pedido.notificadores, tipo);
    // The same notifiers may have told another database's run just before.
    for (Notificador* n : e.pedido.notificadores)
        n->recomeca();
    Desfecho& d = e.desfecho;
    d.banco = e.cfg.Banco;
    d.alerta = e.cfg.Alerta;
    if (tipo == TipoDeExecucao::Ponto) {
        d.ponto = PontoExecucao{};
        d.inicio = pedido.agora.isValid() ? pedido.agora : QDateTime::currentDateTime();
    } else {
        d.inicio = QDateTime::currentDateTime();
    }

    for (const Etapa etapa : etapas)
        if (!etapa(e))
            break;
    if (d.tipo == TipoDesfecho::PontoAdiado)
        return SoORegistro(e.pedido, std::move(d));
    return Conclui(e.pedido, e.trava ? &*e.trava : nullptr, std::move(d));
}

ListaDestinos& Destinos(ExecucaoEmCurso& e)
{
    if (!e.destinos)
        e.destinos = DestinosDe(e.cfg, e.pedido.arquivoConfig);
    return *e.destinos;
}
