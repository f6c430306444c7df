#include "provas/ConferenciaVersoes.h"

#include "destinos/ListagemUnica.h"
#include "plataforma/ErroPadrao.h"

#include <QSet>

#include <algorithm>

namespace {

void Acrescenta(QList<VersaoGravada>& versoes, const VersaoGravada& v)
{
    if (!versoes.contains(v))
        versoes.append(v);
}

// Every copy of this database the listing shows: the full archives and the
// recovery points alike, either of which a restore may need.
QList<ArquivoNoDestino> Copias(const ListagemDestino& lista) { return lista.arquivos + lista.pontos; }

// The first time: what is there is taken as it is.
RegistroVersoes Adota(const ListagemDestino& lista)
{
    RegistroVersoes r;
    for (const ArquivoNoDestino& a : Copias(lista))
        r.versoes.append({a.nome.nome, a.versao.id, a.versao.etag});
    for (const MarcaRemocao& m : lista.marcas)
        r.marcas.append({m.nome, m.versao});
    return r;
}

// A record kept while only full archives were held to it: the recovery points
// the place holds, and the markers over them, are taken as they are, once.
RegistroVersoes AdotaPontos(RegistroVersoes r, const ListagemDestino& lista)
{
    QSet<QString> pontos;
    for (const ArquivoNoDestino& a : lista.pontos) {
        Acrescenta(r.versoes, {a.nome.nome, a.versao.id, a.versao.etag});
        pontos.insert(a.nome.nome);
    }
    for (const MarcaRemocao& m : lista.marcas)
        if (pontos.contains(m.nome) && !r.marcas.contains(MarcaAceita{m.nome, m.versao}))
            r.marcas.append({m.nome, m.versao});
    r.pontos = true;
    return r;
}

// The kept version `a` is, when this program wrote it: the same id, or the same
// bytes under the same name.
const VersaoGravada* Gravada(const QList<VersaoGravada>& conhecidas, const ArquivoNoDestino& a)
{
    for (const VersaoGravada& v : conhecidas)
        if (v.nome == a.nome.nome && v.versao == a.versao.id)
            return &v;
    for (const VersaoGravada& v : conhecidas)
        if (v.nome == a.nome.nome && !v.etag.isEmpty() && v.etag == a.versao.etag)
            return &v;
    return nullptr;
}

}

ConferenciaVersoes ConfereVersoes(const QString& destino, const ListagemDestino& lista,
                                  const std::optional<RegistroVersoes>& anterior, const VersaoGravada& enviada,
                                  const QDateTime& agora)
{
    RegistroVersoes conhecido = !anterior ? Adota(lista) : anterior->pontos ? *anterior : AdotaPontos(*anterior, lista);
    Acrescenta(conhecido.versoes, enviada);
    const QList<ArquivoNoDestino> copias = Copias(lista);

    ConferenciaVersoes c;
    AlarmeAdulteracao alarme{destino, 0, 0, 0, false};
    // By name: which versions are this program's, which are not.
    QStringList nomes;
    QSet<QString> alheiasPorNome;
    QSet<QString> nossasPorNome;
    QSet<QString> sobMarca;  // names whose newest entry is a delete marker
    for (const ArquivoNoDestino& a : copias) {
        if (a.versao.oculta)
            sobMarca.insert(a.nome.nome);
        // Someone else's, already dealt with by a repair that put ours over it.
        if (const VersaoSuperada s{a.nome.nome, a.versao.id}; conhecido.superadas.contains(s)) {
            if (!c.registro.superadas.contains(s))
                c.registro.superadas.append(s);
            continue;
        }
        if (!nomes.contains(a.nome.nome))
            nomes << a.nome.nome;
        if (Gravada(conhecido.versoes, a)) {
            nossasPorNome.insert(a.nome.nome);
            Acrescenta(c.registro.versoes, {a.nome.nome, a.versao.id, a.versao.etag});
        } else {
            alheiasPorNome.insert(a.nome.nome);
        }
    }
    // The upload stays known even when the listing does not show it yet.
    Acrescenta(c.registro.versoes, enviada);

    QSet<QString> ocultas;
    for (const MarcaRemocao& m : lista.marcas) {
        const bool aceita = std::any_of(conhecido.marcas.cbegin(), conhecido.marcas.cend(),
                                        [&](const MarcaAceita& k) { return k.versao == m.versao; });
        if (aceita)
            c.registro.marcas.append({m.nome, m.versao});
        // A marker under a newer version, or over nothing left, hides nothing.
        else if (sobMarca.contains(m.nome))
            ocultas.insert(m.nome);
    }

    QSet<QString> atingidos = ocultas;
    for (const QString& nome : nomes)
        if (alheiasPorNome.contains(nome)) {
            if (nossasPorNome.contains(nome)) {
                ++alarme.sobrescritas;
                atingidos.insert(nome);
            } else {
                ++alarme.alheias;
            }
        }
    alarme.ocultas = int(ocultas.size());

    // Locked: every version of this program's under what was hidden or
    // overwritten has a lock that has not ended.
    QList<ArquivoNoDestino> originais;
    for (const ArquivoNoDestino& a : copias)
        if (atingidos.contains(a.nome.nome) && Gravada(conhecido.versoes, a))
            originais.append(a);
    alarme.bloqueadas = !originais.isEmpty() && std::all_of(originais.cbegin(), originais.cend(), [&](const ArquivoNoDestino& a) {
                            return a.versao.bloqueadaAte.isValid() && a.versao.bloqueadaAte > agora;
                        });

    if (alarme.ocultas > 0 || alarme.sobrescritas > 0 || alarme.alheias > 0)
        c.alarme = alarme;
    return c;
}

std::optional<AlarmeAdulteracao> ConfereDestino(const PedidoConferencia& p)
{
    if (p.enviada.versao.isEmpty())
        return std::nullopt;
    Destino& destino = p.destino.destino();
    const QString identidade = destino.identidade();
    std::optional<RegistroVersoes> anterior = p.gravadas.le(identidade);
    if (anterior)
        for (const VersaoGravada& v : p.adiante)
            Acrescenta(anterior->versoes, v);
    const ListagemDestino& lista = p.destino.lista();
    std::optional<AlarmeAdulteracao> alarme;
    RegistroVersoes registro;
    if (lista.resultado) {
        ConferenciaVersoes c = ConfereVersoes(destino.nome(), lista, anterior, p.enviada, p.agora);
        alarme = c.alarme;
        registro = c.registro;
    } else if (anterior) {
        registro = *anterior;
        Acrescenta(registro.versoes, p.enviada);
    } else {
        return std::nullopt;
    }
    // What was found stands even when the record cannot be kept.
    if (const Resultado<> gravou = p.gravadas.grava(identidade, registro); !gravou)
        EscreveLinhaNoErroPadrao(gravou.falha().texto());
    return alarme;
}
