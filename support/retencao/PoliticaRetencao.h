#pragma once
// Which of a database's archives stay: the newest few, and the newest of each
// of the last days, ISO weeks and months. One rule for the local folder, every
// server folder and the history window. It follows the well-known
// "keep last / daily / weekly / monthly" calendar of backup tools such as
// restic: archives are walked newest first, and an archive keeps a slot of a
// rule when it opens a day (week, month) the walk has not met yet and that rule
// still has slots. A day without any archive uses up no slot: "7 daily" keeps
// the newest archive of each of the 7 latest days that have one.
//
// Days, weeks and months are the local calendar's, as the moment in the
// archive's name is local time; weeks are ISO weeks (Monday first, the week of
// 31-12-2026 being week 53 of 2026).
#include "arquivos/NomeArquivo.h"

#include <QList>

#include <optional>

struct PoliticaRetencao {
    int ultimos = 0;   // the newest N (Copias, FTPCopias), the run's own archive among them
    int diarios = 0;   // ManterDiarios
    int semanais = 0;  // ManterSemanais
    int mensais = 0;   // ManterMensais

    // No count set: every archive stays (Copias 0 as it has always meant).
    bool mantemTodos() const;
};

// Why an archive stays; none set: it goes.
struct MotivosRetencao {
    bool daExecucao = false;  // the archive the run makes (or has just made/sent)
    bool semPoda = false;     // the policy keeps everything
    bool ultimos = false;
    bool diario = false;
    bool semanal = false;
    bool mensal = false;

    bool mantido() const { return daExecucao || semPoda || ultimos || diario || semanal || mensal; }
    // Only by the calendar's rules, not by the count of newest archives.
    bool soPeloCalendario() const { return !daExecucao && !semPoda && !ultimos && (diario || semanal || mensal); }
};

struct DecisaoRetencao {
    NomeArquivo arquivo;
    MotivosRetencao motivos;
};

// The verdict on `arquivos` (one database's archives, any order; a name listed
// twice is judged once) under `politica`. `daExecucao`, when given, is the
// archive the run makes: it is always kept and walked first, whatever the
// moments of the others, so it takes the first of the `ultimos` slots (N
// counts it, as Copias always has) and, when its moment is valid, the slots of
// its day, week and month; it is the first decision when given, found in
// `arquivos` or not. The others follow newest first (MaisNovoPrimeiro).
QList<DecisaoRetencao> AplicaPolitica(const QList<NomeArquivo>& arquivos, const PoliticaRetencao& politica,
                                      const std::optional<NomeArquivo>& daExecucao = std::nullopt);
