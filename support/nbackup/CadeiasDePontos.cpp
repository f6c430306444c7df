/*
 * Works out recovery chains from parsed file names. EmOrdem filters the list to whole points and
 * sorts it. CadeiaDoPonto walks down the levels from one point, and CadeiasDe groups points by the
 * moment that opened their chain. PontosRestauraveis joins lone gbak archives with every point
 * whose chain is whole, newest first, for PontoAte to pick from.
 */
#include "nbackup/CadeiasDePontos.h"

#include <algorithm>

namespace {

// Drops partial uploads and non-points, so callers may pass any file list.
QList<NomeArquivo> EmOrdem(QList<NomeArquivo> pontos)
{
    pontos.erase(std::remove_if(pontos.begin(), pontos.end(),
                                [](const NomeArquivo& n) { return n.parcial || !n.ponto(); }),
                 pontos.end());
    // std::unique below removes only adjacent equal names, so sorting must come first.
    std::sort(pontos.begin(), pontos.end(), PontoMaisAntigoPrimeiro);
    // A name listed twice (versions of one object) is one point.
    pontos.erase(std::unique(pontos.begin(), pontos.end(),
                             [](const NomeArquivo& a, const NomeArquivo& b) { return a.nome == b.nome; }),
                 pontos.end());
    return pontos;
}

}

bool PontoMaisAntigoPrimeiro(const NomeArquivo& a, const NomeArquivo& b)
{
    if (a.momento != b.momento)
        return a.momento < b.momento;
    if (a.nivel != b.nivel)
        return a.nivel < b.nivel;
    return a.nome < b.nome;
}

std::optional<QList<NomeArquivo>> CadeiaDoPonto(const QList<NomeArquivo>& pontos, const NomeArquivo& ponto)
{
    if (!ponto.ponto() || ponto.parcial)
        return std::nullopt;
    QList<NomeArquivo> daCadeia;
    for (const NomeArquivo& n : EmOrdem(pontos))
        if (n.cadeia == ponto.cadeia)
            daCadeia << n;
    // Keeps the last index holding ponto's name.
    qsizetype acima = -1;
    for (qsizetype i = 0; i < daCadeia.size(); ++i)
        if (daCadeia.at(i).nome == ponto.nome)
            acima = i;
    if (acima < 0)
        return std::nullopt;
    QList<NomeArquivo> cadeia{daCadeia.at(acima)};
    // Each pass takes the newest file of the next lower level below the current one. Example: L0
    // 08:00, L1 09:00, L1 10:00, L2 10:30; for the L2 it takes the 10:00 L1, then the L0. A level
    // 0 point is a chain of one.
    for (int nivel = *ponto.nivel - 1; nivel >= 0; --nivel) {
        qsizetype i = acima - 1;
        while (i >= 0 && *daCadeia.at(i).nivel != nivel)
            --i;
        if (i < 0)
            return std::nullopt;
        cadeia.prepend(daCadeia.at(i));
        acima = i;
    }
    return cadeia;
}

QList<QList<NomeArquivo>> CadeiasDe(const QList<NomeArquivo>& pontos)
{
    QList<QList<NomeArquivo>> cadeias;
    QList<QDateTime> aberturas;
    for (const NomeArquivo& n : EmOrdem(pontos)) {
        // aberturas and cadeias stay parallel: index i of one is the chain of the other.
        qsizetype i = aberturas.indexOf(n.cadeia);
        if (i < 0) {
            // Kept in the order of the moments that opened them.
            i = std::upper_bound(aberturas.cbegin(), aberturas.cend(), n.cadeia) - aberturas.cbegin();
            aberturas.insert(i, n.cadeia);
            cadeias.insert(i, QList<NomeArquivo>{});
        }
        cadeias[i].append(n);
    }
    return cadeias;
}

QList<PontoDeRecuperacao> PontosRestauraveis(const QList<NomeArquivo>& arquivos, const QHash<QString, QDateTime>& instantes)
{
    QList<PontoDeRecuperacao> lista;
    QList<NomeArquivo> pontos;
    QStringList vistos;
    // Names are de-duplicated across archives and points alike; a non-point without a valid moment
    // is dropped.
    for (const NomeArquivo& n : arquivos) {
        if (n.parcial || vistos.contains(n.nome))
            continue;
        vistos << n.nome;
        if (n.ponto())
            pontos << n;
        else if (n.momento.isValid())
            lista.append({n.momento, {n}});
    }
    for (const NomeArquivo& n : pontos)
        if (const auto cadeia = CadeiaDoPonto(pontos, n))
            lista.append({n.momento, *cadeia});
    // The stored times decide a minute only when every name has one: a
    // comparison by them for some and by kind for others would order nothing.
    const bool porInstante = std::all_of(lista.cbegin(), lista.cend(), [&](const PontoDeRecuperacao& p) {
        return instantes.value(p.ultimo().nome).isValid();
    });
    // At one minute: stored instant, then point before archive, then name descending. Without
    // instants, a point and an archive at 02:00 list the point first.
    std::sort(lista.begin(), lista.end(), [&](const PontoDeRecuperacao& a, const PontoDeRecuperacao& b) {
        if (a.momento != b.momento)
            return a.momento > b.momento;
        if (porInstante) {
            const QDateTime ia = instantes.value(a.ultimo().nome);
            const QDateTime ib = instantes.value(b.ultimo().nome);
            if (ia != ib)
                return ia > ib;
        }
        if (a.completo() != b.completo())
            return !a.completo();
        return a.ultimo().nome > b.ultimo().nome;
    });
    return lista;
}

std::optional<PontoDeRecuperacao> PontoAte(const QList<PontoDeRecuperacao>& pontos, const QDateTime& quando)
{
    // The first in newest-first order that is at or before quando is the newest such.
    for (const PontoDeRecuperacao& p : pontos)
        if (!quando.isValid() || p.momento <= quando)
            return p;
    return std::nullopt;
}
