#include "restauracao/CopiasNossas.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The instants a name's local wall time may stand for: around a change of
// summer time one wall time is two instants (or none), and the name does not
// say which. The earliest and the latest offset in force around it bound them.
struct Janela {
    QDateTime cedo;
    QDateTime tarde;
};

Janela JanelaDoNome(const QDateTime& momento)
{
    const QDateTime parede(momento.date(), momento.time(), Qt::UTC);
    const QDateTime local(momento.date(), momento.time(), Qt::LocalTime);
    int menor = local.offsetFromUtc();
    int maior = menor;
    for (const qint64 desvio : {-3 * 3600, 3 * 3600}) {
        const int offset = local.addSecs(desvio).offsetFromUtc();
        menor = std::min(menor, offset);
        maior = std::max(maior, offset);
    }
    return {parede.addSecs(-maior), parede.addSecs(-menor)};
}

bool NoRegistro(const RegistroVersoes& registro, const QString& nome, const VersaoRemota& versao)
{
    return std::any_of(registro.versoes.cbegin(), registro.versoes.cend(), [&](const VersaoGravada& v) {
        if (v.nome != nome)
            return false;
        // A send that went again after a lost answer stores the same bytes
        // under a new id: the ETag tells it is the one this program wrote.
        return (!versao.id.isEmpty() && v.versao == versao.id) || (!v.etag.isEmpty() && v.etag == versao.etag);
    });
}

bool NomeNoRegistro(const RegistroVersoes& registro, const QString& nome)
{
    return std::any_of(registro.versoes.cbegin(), registro.versoes.cend(),
                       [&](const VersaoGravada& v) { return v.nome == nome; });
}

// The version's server time, or the order the listing gave when it says none.
bool PrimeiraGravadaAntes(const ArquivoVisto& a, const ArquivoVisto& b)
{
    const QDateTime& x = a.versao.gravadaEm;
    const QDateTime& y = b.versao.gravadaEm;
    if (x.isValid() != y.isValid())
        return x.isValid();
    return x.isValid() && x < y;
}

}  // namespace

QHash<QString, RegistroVersoes> RegistrosDosDestinos(ListaDestinos& destinos, const QString& nomeBanco,
                                                     const QString& arquivoConfig)
{
    QHash<QString, RegistroVersoes> registros;
    if (arquivoConfig.isEmpty())
        return registros;
    const VersoesGravadas gravadas(nomeBanco, arquivoConfig);
    for (const auto& destino : destinos)
        if (const std::optional<RegistroVersoes> registro = gravadas.le(destino->identidade()))
            registros.insert(destino->nome(), *registro);
    return registros;
}

JuizoCopia JulgaVersao(const NomeArquivo& nome, const VersaoRemota& versao,
                       const std::optional<RegistroVersoes>& registro, const QDateTime& agora)
{
    JuizoCopia juizo;
    if (registro && !versao.id.isEmpty()) {
        if (NoRegistro(*registro, nome.nome, versao)) {
            juizo.registrada = true;
            return juizo;
        }
        if (NomeNoRegistro(*registro, nome.nome)) {
            juizo.alheia = Alheia::ForaDoRegistro;
            return juizo;
        }
    }
    if (!nome.momento.isValid())
        return juizo;
    const Janela janela = JanelaDoNome(nome.momento);
    if (agora.isValid() && janela.cedo > agora.addSecs(FolgaDoRelogioSegundos)) {
        juizo.alheia = Alheia::NomeFuturo;
        return juizo;
    }
    const QDateTime& gravada = versao.gravadaEm;
    if (!gravada.isValid())
        return juizo;
    if (gravada < janela.cedo.addSecs(-FolgaDoRelogioSegundos))
        juizo.alheia = Alheia::AntesDoNome;
    else if (gravada > janela.tarde.addSecs(PrazoDeEnvioSegundos))
        juizo.alheia = Alheia::DepoisDoPrazo;
    return juizo;
}

JuizoCopia JulgaCopia(const ArquivoVisto& copia, const ContextoCopias& contexto)
{
    const auto registro = contexto.registros.constFind(copia.origem);
    return JulgaVersao(copia.nome, copia.versao,
                       registro == contexto.registros.cend() ? std::nullopt : std::optional<RegistroVersoes>(*registro),
                       contexto.agora);
}

QString TextoDaAlheia(Alheia alheia)
{
    switch (alheia) {
    case Alheia::Nao:
        return {};
    case Alheia::NomeFuturo:
        return QStringLiteral("o momento do nome ainda não chegou");
    case Alheia::AntesDoNome:
        return QStringLiteral("gravada no servidor antes do momento do nome");
    case Alheia::DepoisDoPrazo:
        return QStringLiteral("gravada no servidor mais de %1 horas depois do momento do nome")
            .arg(PrazoDeEnvioSegundos / 3600);
    case Alheia::ForaDoRegistro:
        return QStringLiteral("não é a versão que este programa gravou");
    }
    return {};
}

QDateTime InstanteDaCopia(const ArquivoVisto& copia)
{
    if (copia.versao.gravadaEm.isValid())
        return copia.versao.gravadaEm;
    return copia.modificadoEm;
}

CopiasJulgadas JulgaCopias(const QList<ArquivoVisto>& vistos, const ContextoCopias& contexto)
{
    // Each name, across the places: its places in their order, each place's
    // versions first written first. The names ordered by their moment, then by
    // when the name's first copy of ours was stored (one planted before the
    // name's moment says nothing of it): one archive at two places is one
    // name, tried at each place in turn.
    struct Grupo {
        QString nome;
        QList<CopiaJulgada> copias;
        QDateTime instante;
    };
    QList<Grupo> grupos;
    QHash<QString, qsizetype> indice;
    QStringList lugares;
    for (const ArquivoVisto& a : vistos) {
        if (!lugares.contains(a.origem))
            lugares << a.origem;
        auto i = indice.constFind(a.nome.nome);
        if (i == indice.cend()) {
            i = indice.insert(a.nome.nome, grupos.size());
            grupos.append({a.nome.nome, {}, {}});
        }
        grupos[*i].copias.append({a, JulgaCopia(a, contexto)});
    }
    for (Grupo& g : grupos) {
        std::stable_sort(g.copias.begin(), g.copias.end(), [&](const CopiaJulgada& a, const CopiaJulgada& b) {
            const qsizetype la = lugares.indexOf(a.copia.origem);
            const qsizetype lb = lugares.indexOf(b.copia.origem);
            if (la != lb)
                return la < lb;
            return PrimeiraGravadaAntes(a.copia, b.copia);
        });
        for (const CopiaJulgada& c : std::as_const(g.copias)) {
            const QDateTime t = InstanteDaCopia(c.copia);
            if (c.juizo.nossa() && t.isValid() && (!g.instante.isValid() || t < g.instante))
                g.instante = t;
        }
        if (!g.instante.isValid())
            g.instante = g.copias.first().copia.nome.momento;
    }
    std::stable_sort(grupos.begin(), grupos.end(), [](const Grupo& a, const Grupo& b) {
        const QDateTime& x = a.copias.first().copia.nome.momento;
        const QDateTime& y = b.copias.first().copia.nome.momento;
        if (x != y)
            return x > y;
        return a.instante > b.instante;
    });
    CopiasJulgadas r;
    for (const Grupo& g : std::as_const(grupos))
        for (const CopiaJulgada& c : g.copias) {
            r.todas.append(c);
            if (c.juizo.nossa())
                r.candidatas.append(c.copia);
            else
                r.alheias.append(c);
        }
    return r;
}

void AplicaRegra(ArquivosVistos& vistos, const ContextoCopias& contexto)
{
    QList<ArquivoVisto> marcados;
    for (const CopiaJulgada& c : JulgaCopias(vistos.arquivos, contexto).todas) {
        marcados.append(c.copia);
        marcados.last().naoNossa = TextoDaAlheia(c.juizo.alheia);
    }
    vistos.arquivos = marcados;
}
