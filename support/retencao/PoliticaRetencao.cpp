#include "retencao/PoliticaRetencao.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <array>

bool PoliticaRetencao::mantemTodos() const { return ultimos <= 0 && diarios <= 0 && semanais <= 0 && mensais <= 0; }

namespace {

// One rule of the calendar: how many slots are left, which period the last
// archive it kept belonged to, and how a moment names its period.
struct Balde {
    int restantes;
    qint64 (*periodo)(const QDate& dia, qsizetype posicao);
    bool MotivosRetencao::*motivo;
    std::optional<qint64> ultimo = std::nullopt;
};

qint64 CadaArquivo(const QDate&, qsizetype posicao) { return posicao; }
qint64 Dia(const QDate& d, qsizetype) { return d.toJulianDay(); }
qint64 Semana(const QDate& d, qsizetype)
{
    // The ISO year, not the calendar one: 31-12-2024 is in week 1 of 2025.
    int ano = 0;
    const int semana = d.weekNumber(&ano);
    return qint64(ano) * 100 + semana;
}
qint64 Mes(const QDate& d, qsizetype) { return qint64(d.year()) * 100 + d.month(); }

}  // namespace

QList<DecisaoRetencao> AplicaPolitica(const QList<NomeArquivo>& arquivos, const PoliticaRetencao& politica,
                                      const std::optional<NomeArquivo>& daExecucao)
{
    QList<NomeArquivo> ordem;
    QSet<QString> vistos;
    if (daExecucao)
        vistos.insert(daExecucao->nome);
    for (const NomeArquivo& a : arquivos)
        if (!vistos.contains(a.nome)) {
            vistos.insert(a.nome);
            ordem.append(a);
        }
    std::sort(ordem.begin(), ordem.end(), MaisNovoPrimeiro);
    if (daExecucao)
        ordem.prepend(*daExecucao);

    QList<DecisaoRetencao> decisoes;
    decisoes.reserve(ordem.size());
    const bool todos = politica.mantemTodos();
    std::array<Balde, 4> baldes{{
        {std::max(politica.ultimos, 0), CadaArquivo, &MotivosRetencao::ultimos},
        {std::max(politica.diarios, 0), Dia, &MotivosRetencao::diario},
        {std::max(politica.semanais, 0), Semana, &MotivosRetencao::semanal},
        {std::max(politica.mensais, 0), Mes, &MotivosRetencao::mensal},
    }};
    for (qsizetype i = 0; i < ordem.size(); ++i) {
        DecisaoRetencao d{ordem[i], {}};
        d.motivos.daExecucao = daExecucao && i == 0;
        d.motivos.semPoda = todos;
        // A moment that names no day (a run's archive sent under another name)
        // can still take a place among the newest, never a period's.
        const QDate dia = d.arquivo.momento.isValid() ? d.arquivo.momento.date() : QDate();
        for (Balde& b : baldes) {
            if (b.restantes <= 0 || (!dia.isValid() && b.periodo != CadaArquivo))
                continue;
            const qint64 periodo = b.periodo(dia, i);
            if (b.ultimo == periodo)
                continue;
            b.ultimo = periodo;
            --b.restantes;
            d.motivos.*b.motivo = true;
        }
        decisoes.append(d);
    }
    return decisoes;
}
