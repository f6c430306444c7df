// Which archives the retention keeps, and why, over made-up archive dates: the
// newest N, and the newest of each of the last days, ISO weeks and months.
#include "apoio/Texto.h"
#include "retencao/PoliticaRetencao.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// "2026-12-31 23:00" as an archive of DADOS.
NomeArquivo Arquivo(const char* momento)
{
    const QDateTime m = QDateTime::fromString(QString::fromLatin1(momento), QStringLiteral("yyyy-MM-dd HH:mm"));
    EXPECT_TRUE(m.isValid()) << momento;
    return {QStringLiteral("DADOS") + m.toString(QStringLiteral("-dd-MM-yyyy-HHmm")) + QStringLiteral(".bkp.zip"),
            QStringLiteral("DADOS"), m};
}

// Each decision as "<moment> <why>": E the run's own, T the policy keeps all,
// U among the newest, D daily, S weekly, M monthly; "-" deleted.
QStringList Decisoes(const QList<DecisaoRetencao>& decisoes)
{
    QStringList r;
    for (const DecisaoRetencao& d : decisoes) {
        const MotivosRetencao& m = d.motivos;
        QString porque;
        for (const auto& [motivo, letra] : {std::pair{m.daExecucao, 'E'}, {m.semPoda, 'T'}, {m.ultimos, 'U'},
                                            {m.diario, 'D'}, {m.semanal, 'S'}, {m.mensal, 'M'}})
            if (motivo)
                porque += QLatin1Char(letra);
        EXPECT_EQ(m.mantido(), !porque.isEmpty());
        r << (d.arquivo.momento.isValid() ? d.arquivo.momento.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                          : d.arquivo.nome)
                + QLatin1Char(' ') + (porque.isEmpty() ? QStringLiteral("-") : porque);
    }
    return r;
}

}  // namespace

struct CasoPolitica {
    const char* caso;
    PoliticaRetencao politica;
    const char* daExecucao;  // the run's archive; nullptr: none
    std::vector<const char*> outros;  // in any order
    QStringList esperado;  // the run's first, then newest first
};
void PrintTo(const CasoPolitica& c, std::ostream* os)
{
    *os << c.caso;
}

class Politica : public ::testing::TestWithParam<CasoPolitica> {};

TEST_P(Politica, MantemOQueORegraDiz)
{
    const CasoPolitica& c = GetParam();
    QList<NomeArquivo> outros;
    for (const char* m : c.outros)
        outros << Arquivo(m);
    const std::optional<NomeArquivo> execucao = c.daExecucao ? std::optional(Arquivo(c.daExecucao)) : std::nullopt;
    EXPECT_EQ(Decisoes(AplicaPolitica(outros, c.politica, execucao)), c.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Politica,
    ::testing::Values(
        CasoPolitica{"nothing to judge", {.ultimos = 3, .diarios = 7}, nullptr, {}, {}},
        CasoPolitica{"only the run's archive", {.ultimos = 3, .mensais = 2}, "2026-05-10 03:00", {},
                     {QStringLiteral("2026-05-10 03:00 EUM")}},
        CasoPolitica{"no count keeps every archive", {}, "2026-05-10 03:00", {"2020-01-01 00:00", "2026-05-09 03:00"},
                     {QStringLiteral("2026-05-10 03:00 ET"), QStringLiteral("2026-05-09 03:00 T"),
                      QStringLiteral("2020-01-01 00:00 T")}},
        CasoPolitica{"fewer archives than slots", {.ultimos = 5, .diarios = 10}, "2026-05-10 03:00", {"2026-05-08 03:00"},
                     {QStringLiteral("2026-05-10 03:00 EUD"), QStringLiteral("2026-05-08 03:00 UD")}},
        // The count alone, as it has always been: the run's archive and the
        // newest N - 1 besides it, whatever the dates of the others.
        CasoPolitica{"one copy: the run's archive alone", {.ultimos = 1}, "2026-05-10 03:00",
                     {"2026-05-09 03:00", "2026-06-01 00:00"},
                     {QStringLiteral("2026-05-10 03:00 EU"), QStringLiteral("2026-06-01 00:00 -"),
                      QStringLiteral("2026-05-09 03:00 -")}},
        CasoPolitica{"three copies: two besides the run's, a later-dated one among them", {.ultimos = 3},
                     "2026-05-10 03:00", {"2026-05-08 03:00", "2026-06-01 00:00", "2026-05-09 03:00", "2026-05-07 03:00"},
                     {QStringLiteral("2026-05-10 03:00 EU"), QStringLiteral("2026-06-01 00:00 U"),
                      QStringLiteral("2026-05-09 03:00 U"), QStringLiteral("2026-05-08 03:00 -"),
                      QStringLiteral("2026-05-07 03:00 -")}},
        CasoPolitica{"negative counts are none", {.ultimos = -1, .diarios = 1}, nullptr,
                     {"2026-05-08 03:00", "2026-05-09 03:00"},
                     {QStringLiteral("2026-05-09 03:00 D"), QStringLiteral("2026-05-08 03:00 -")}},
        CasoPolitica{"several a day: the newest of each day", {.diarios = 2}, "2026-05-10 18:00",
                     {"2026-05-10 03:00", "2026-05-10 12:00", "2026-05-09 23:59", "2026-05-09 00:00", "2026-05-08 12:00"},
                     {QStringLiteral("2026-05-10 18:00 ED"), QStringLiteral("2026-05-10 12:00 -"),
                      QStringLiteral("2026-05-10 03:00 -"), QStringLiteral("2026-05-09 23:59 D"),
                      QStringLiteral("2026-05-09 00:00 -"), QStringLiteral("2026-05-08 12:00 -")}},
        // A day without an archive takes no slot: the newest of each of the last
        // three days that have one.
        CasoPolitica{"gaps use up no slot", {.diarios = 3}, nullptr,
                     {"2026-05-10 03:00", "2026-05-08 03:00", "2026-05-05 03:00", "2026-05-01 03:00"},
                     {QStringLiteral("2026-05-10 03:00 D"), QStringLiteral("2026-05-08 03:00 D"),
                      QStringLiteral("2026-05-05 03:00 D"), QStringLiteral("2026-05-01 03:00 -")}},
        CasoPolitica{"midnight of a new year is a new day", {.diarios = 2}, nullptr,
                     {"2026-12-31 23:00", "2027-01-01 00:30", "2026-12-31 01:00"},
                     {QStringLiteral("2027-01-01 00:30 D"), QStringLiteral("2026-12-31 23:00 D"),
                      QStringLiteral("2026-12-31 01:00 -")}},
        // 28-12-2026 to 03-01-2027 is ISO week 53 of 2026; 04-01-2027 opens
        // week 1 of 2027. A week that spans New Year is one week.
        CasoPolitica{"ISO week 53 across the new year", {.semanais = 3}, nullptr,
                     {"2026-12-27 03:00", "2026-12-28 03:00", "2026-12-31 03:00", "2027-01-01 03:00", "2027-01-03 03:00",
                      "2027-01-04 03:00", "2026-12-20 03:00"},
                     {QStringLiteral("2027-01-04 03:00 S"), QStringLiteral("2027-01-03 03:00 S"),
                      QStringLiteral("2027-01-01 03:00 -"), QStringLiteral("2026-12-31 03:00 -"),
                      QStringLiteral("2026-12-28 03:00 -"), QStringLiteral("2026-12-27 03:00 S"),
                      QStringLiteral("2026-12-20 03:00 -")}},
        // 30-12-2024, a Monday, is in week 1 of 2025 with 02-01-2025.
        CasoPolitica{"a December Monday in the next year's week 1", {.semanais = 2}, nullptr,
                     {"2024-12-29 03:00", "2024-12-30 03:00", "2025-01-02 03:00"},
                     {QStringLiteral("2025-01-02 03:00 S"), QStringLiteral("2024-12-30 03:00 -"),
                      QStringLiteral("2024-12-29 03:00 S")}},
        CasoPolitica{"months of 31, 29 (a leap day) and 30 days", {.mensais = 3}, nullptr,
                     {"2024-03-31 23:00", "2024-04-01 00:00", "2024-02-29 03:00", "2024-03-01 03:00", "2024-02-01 03:00",
                      "2024-01-31 03:00", "2023-11-30 03:00"},
                     {QStringLiteral("2024-04-01 00:00 M"), QStringLiteral("2024-03-31 23:00 M"),
                      QStringLiteral("2024-03-01 03:00 -"), QStringLiteral("2024-02-29 03:00 M"),
                      QStringLiteral("2024-02-01 03:00 -"), QStringLiteral("2024-01-31 03:00 -"),
                      QStringLiteral("2023-11-30 03:00 -")}},
        CasoPolitica{"the union of the rules, each counting its own",
                     {.ultimos = 2, .diarios = 2, .semanais = 2, .mensais = 3}, "2026-03-02 03:00",
                     {"2026-03-01 03:00", "2026-02-28 03:00", "2026-02-27 03:00", "2026-02-20 03:00", "2026-01-31 03:00",
                      "2026-01-15 03:00", "2025-12-31 03:00"},
                     // 02-03-2026 is a Monday; 01-03 closes the week before.
                     {QStringLiteral("2026-03-02 03:00 EUDSM"), QStringLiteral("2026-03-01 03:00 UDS"),
                      QStringLiteral("2026-02-28 03:00 M"), QStringLiteral("2026-02-27 03:00 -"),
                      QStringLiteral("2026-02-20 03:00 -"), QStringLiteral("2026-01-31 03:00 M"),
                      QStringLiteral("2026-01-15 03:00 -"), QStringLiteral("2025-12-31 03:00 -")}},
        // A clock set back: the run's archive is still the run's, and first.
        CasoPolitica{"the run's archive is kept whatever its date", {.diarios = 1}, "2026-05-09 03:00",
                     {"2026-05-11 03:00", "2026-05-10 03:00"},
                     {QStringLiteral("2026-05-09 03:00 ED"), QStringLiteral("2026-05-11 03:00 -"),
                      QStringLiteral("2026-05-10 03:00 -")}},
        CasoPolitica{"a name listed twice is judged once", {.ultimos = 3}, nullptr,
                     {"2026-05-08 03:00", "2026-05-08 03:00", "2026-05-07 03:00", "2026-05-06 03:00", "2026-05-05 03:00"},
                     {QStringLiteral("2026-05-08 03:00 U"), QStringLiteral("2026-05-07 03:00 U"),
                      QStringLiteral("2026-05-06 03:00 U"), QStringLiteral("2026-05-05 03:00 -")}}));

// The run's archive sent under a name that says no moment still takes the first
// of the newest places, never a day's: the others' days stay theirs.
TEST(PoliticaRetencao, ArquivoDaExecucaoSemMomento)
{
    const NomeArquivo copia{QStringLiteral("copia.zip"), QStringLiteral("DADOS"), {}};
    const QList<DecisaoRetencao> d =
        AplicaPolitica({Arquivo("2026-05-09 03:00"), Arquivo("2026-05-08 03:00")}, {.ultimos = 1, .diarios = 1}, copia);
    EXPECT_EQ(Decisoes(d), (QStringList{QStringLiteral("copia.zip EU"), QStringLiteral("2026-05-09 03:00 D"),
                                        QStringLiteral("2026-05-08 03:00 -")}));
}

// With the count alone the policy is the rule pruning has always followed: the
// run's archive and the newest `ultimos` - 1 others stay, 0 keeps everything.
TEST(PoliticaRetencao, SoAContagemEhARegraDeSempre)
{
    QList<NomeArquivo> todos;
    for (int i = 0; i < 8; ++i)
        todos << Arquivo(QDateTime(QDate(2026, 5, 1), QTime(3, 0)).addDays(-i * 3).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toLatin1().constData());
    const NomeArquivo execucao = Arquivo("2026-05-02 03:00");
    for (qsizetype n = 0; n <= todos.size(); ++n)
        for (int copias = 0; copias <= 10; ++copias) {
            const QList<NomeArquivo> outros = todos.mid(0, n);
            QList<bool> mantidos;
            for (const DecisaoRetencao& d : AplicaPolitica(outros, {.ultimos = copias}, execucao))
                mantidos << d.motivos.mantido();
            QList<bool> esperado{true};
            for (qsizetype i = 0; i < n; ++i)
                esperado << (copias == 0 || i < copias - 1);
            EXPECT_EQ(mantidos, esperado) << n << " archives, Copias " << copias;
        }
}
