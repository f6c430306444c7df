#include "provas/ConferenciaEnviadas.h"

#include "destinos/ListagemUnica.h"
#include "plataforma/ErroPadrao.h"

#include <QSet>

#include <algorithm>

namespace {

void Acrescenta(QList<CopiaEnviada>& copias, const CopiaEnviada& c)
{
    for (CopiaEnviada& k : copias)
        if (k.nome == c.nome) {
            k = c;  // sent again under the same name (a run of the same minute)
            return;
        }
    copias.append(c);
}

QList<ArquivoNoDestino> Copias(const ListagemDestino& lista) { return lista.arquivos + lista.pontos; }

}  // namespace

ConferenciaEnviadas ConfereEnviadas(const ListagemDestino& lista, const std::optional<QList<CopiaEnviada>>& anterior,
                                    const CopiaEnviada& enviada, const RegraRetencao& regra)
{
    const QList<ArquivoNoDestino> listadas = Copias(lista);
    ConferenciaEnviadas c;
    if (!anterior) {
        c.registro.append(enviada);
        return c;
    }

    // What the pruning let go: the rule over the folder as it was before it
    // deleted, which held what is listed now and what it took away.
    QList<ArquivoRemoto> antes;
    QSet<QString> nomes;
    for (const CopiaEnviada& k : *anterior)
        if (!nomes.contains(k.nome)) {
            antes.append({k.nome, k.tamanho, {}});
            nomes.insert(k.nome);
        }
    for (const ArquivoNoDestino& a : listadas)
        if (!nomes.contains(a.nome.nome)) {
            antes.append(a.remoto());
            nomes.insert(a.nome.nome);
        }
    QSet<QString> podadas;
    for (const ArquivoRemoto& a : CopiasAApagar(antes, regra))
        podadas.insert(a.nome);

    for (const CopiaEnviada& k : *anterior) {
        if (podadas.contains(k.nome) || k.nome == enviada.nome)
            continue;
        const ArquivoNoDestino* listada = nullptr;
        for (const ArquivoNoDestino& a : listadas)
            if (a.nome.nome == k.nome) {
                listada = &a;
                break;
            }
        if (!listada)
            c.ausentes << k.nome;
        else if (k.tamanho >= 0 && listada->tamanho >= 0 && k.tamanho != listada->tamanho)
            c.alteradas << k.nome;
        else
            Acrescenta(c.registro, k);
    }
    Acrescenta(c.registro, enviada);
    return c;
}

std::optional<AlarmeAdulteracao> ConfereEnviadasNoDestino(const PedidoEnviadas& p)
{
    Destino& destino = p.destino.destino();
    const std::optional<RegraRetencao> regra = destino.retencao(p.enviada.nome);
    if (!regra)
        return std::nullopt;
    const QString identidade = destino.identidade();
    std::optional<QList<CopiaEnviada>> anterior = p.enviadas.le(identidade);
    const ListagemDestino& lista = p.destino.lista();
    std::optional<AlarmeAdulteracao> alarme;
    QList<CopiaEnviada> registro;
    if (lista.resultado) {
        ConferenciaEnviadas c = ConfereEnviadas(lista, anterior, p.enviada, *regra);
        registro = c.registro;
        // A member goes ahead of a point only where the place lacks it (or holds
        // it at another size): one this program had sent and still kept there
        // was taken away or changed, though the send just put it back.
        for (const CopiaEnviada& k : p.adiante) {
            const bool jaEnviada = anterior && std::any_of(anterior->cbegin(), anterior->cend(), [&](const CopiaEnviada& a) {
                                       return a.nome == k.nome;
                                   });
            if (jaEnviada && !c.ausentes.contains(k.nome) && !c.alteradas.contains(k.nome))
                c.ausentes << k.nome;
            Acrescenta(registro, k);
        }
        if (!c.ausentes.isEmpty() || !c.alteradas.isEmpty()) {
            alarme = AlarmeAdulteracao{destino.nome()};
            alarme->ausentes = c.ausentes;
            alarme->alteradas = c.alteradas;
        }
    } else if (anterior) {
        registro = *anterior;
        for (const CopiaEnviada& k : p.adiante)
            Acrescenta(registro, k);
        Acrescenta(registro, p.enviada);
    } else {
        return std::nullopt;
    }
    // What was found stands even when the record cannot be kept.
    if (const Resultado<> gravou = p.enviadas.grava(identidade, registro); !gravou)
        EscreveLinhaNoErroPadrao(gravou.falha().texto());
    return alarme;
}
