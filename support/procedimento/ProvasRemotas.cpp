#include "procedimento/ProvasRemotas.h"

#include "plataforma/ErroPadrao.h"
#include "procedimento/ProvaRemota.h"

QList<StatusProva> ProvaDestinos(const PedidoProvas& p)
{
    QList<StatusProva> provas;
    for (Destino* destino : p.destinos) {
        const QString nome = destino->nome();
        if (!ProvaVencida(p.guardadas.ultima(nome), p.agora, p.dias))
            continue;
        const ResultadoProva prova =
            ProvaCopiaRemota({*destino, p.papeis, p.servidor, p.senhaZip, p.restaura, p.progresso});
        if (prova.naoSuportado)
            continue;
        provas.append({nome, prova.ok, prova.motivo});
        // The proof stands even when its moment cannot be kept: the next run
        // only proves it again.
        if (prova.ok)
            if (const QString erro = p.guardadas.grava(nome, QDateTime::currentDateTime()); !erro.isEmpty())
                EscreveLinhaNoErroPadrao(erro);
    }
    return provas;
}
