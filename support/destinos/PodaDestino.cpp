#include "destinos/PodaDestino.h"

#include "transferencias/ResultadoTransferencia.h"

#include <algorithm>

namespace {

// A destination seen as the folder the pruning works over: its archives, its
// recovery points and its partial uploads, each deleted by the destination (apaga, apagaParcial), so its
// own refusals of other names hold.
class ArmazemDoDestino : public ArmazemRemoto {
public:
    explicit ArmazemDoDestino(Destino& destino) : destino_(destino) {}

    ListagemRemota lista() override
    {
        // No lock is asked: a deletion refused as locked says so itself.
        const ListagemDestino lida = destino_.listaSemBloqueios();
        ListagemRemota listagem{lida.resultado, {}, lida.marcas};
        for (const QList<ArquivoNoDestino>* copias : {&lida.arquivos, &lida.pontos})
            for (const ArquivoNoDestino& a : *copias)
                listagem.arquivos << a.remoto();
        listagem.arquivos += lida.parciais;
        parciais_ = lida.parciais;
        return listagem;
    }
    ResultadoTransferencia busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber) override
    {
        return destino_.busca(arquivo, destino, aoReceber);
    }
    ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) override
    {
        const bool parcial = std::any_of(parciais_.cbegin(), parciais_.cend(),
                                         [&](const ArquivoRemoto& p) { return p.nome == arquivo.nome; });
        return parcial ? destino_.apagaParcial(arquivo) : destino_.apaga(arquivo);
    }

private:
    Destino& destino_;
    QList<ArquivoRemoto> parciais_;  // of the last listing: deleted by apagaParcial
};

}  // namespace

StatusCopia PodaAposEnvio(Destino& destino, StatusCopia copia, const QString& enviado)
{
    if (!copia.ok())
        return copia;
    const std::optional<RegraRetencao> regra = destino.retencao(enviado);
    if (!regra)
        return copia;
    ArmazemDoDestino armazem(destino);
    // The line is the send's, told again with what the pruning adds.
    ResultadoTransferencia envio = Transferido();
    envio->notas = copia.notas;
    const ResultadoTransferencia podado = RetemAposEnvio(envio, armazem, *regra);
    if (podado)
        copia.notas = podado->notas;
    copia.texto = TextoDaCopia(copia.destino, podado);
    return copia;
}
