// The names of a run's files: made, read back, ordered. Stored archives and the
// folders of off-site copies hold these names, so every case here is a name the
// program writes or has to tell apart from one it writes.
#include "arquivos/NomeArquivo.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {
QDateTime Em(int dia, int mes, int ano, int hora, int minuto)
{
    return QDateTime(QDate(ano, mes, dia), QTime(hora, minuto));
}
}

TEST(NomeArquivo, FazONomeQueOLeitorLeDeVolta)
{
    const QDateTime quando = Em(5, 3, 2024, 14, 7);
    EXPECT_EQ(NomeExecucao(QStringLiteral("DADOS"), quando), QStringLiteral("DADOS-05-03-2024-1407"));
    EXPECT_EQ(NomeArquivoBackup(QStringLiteral("DADOS"), quando), QStringLiteral("DADOS-05-03-2024-1407.bkp.zip"));
    EXPECT_EQ(NomeParcial(QStringLiteral("DADOS-05-03-2024-1407.bkp.zip")), QStringLiteral("DADOS-05-03-2024-1407.bkp.zip.parcial"));

    // Seconds never reach the name; a name made at midnight on a year's last day
    // reads back as that minute.
    for (const QDateTime& momento : {Em(31, 12, 1999, 23, 59), Em(1, 1, 2000, 0, 0), Em(29, 2, 2024, 12, 30)}) {
        const auto lido = LeNomeArquivo(NomeArquivoBackup(QStringLiteral("a-b"), momento.addSecs(42)), QStringLiteral("a-b"),
                                        Qt::CaseSensitive);
        ASSERT_TRUE(lido) << momento.toString().toStdString();
        EXPECT_EQ(lido->momento, momento);
        EXPECT_EQ(lido->banco, QStringLiteral("a-b"));
        EXPECT_FALSE(lido->parcial);
    }
}

// What LeNomeArquivo makes of a name found in a folder, for the database BASE.
struct CasoNome {
    const char* nome;
    Qt::CaseSensitivity caixa;
    std::optional<QDateTime> momento;  // nothing: not an archive of BASE
    bool parcial = false;
};
void PrintTo(const CasoNome& c, std::ostream* os)
{
    *os << c.nome << (c.caixa == Qt::CaseSensitive ? " (with case)" : " (without case)");
}

class LeituraDeNome : public ::testing::TestWithParam<CasoNome> {};

TEST_P(LeituraDeNome, SoOsArquivosDoBancoComMomentoReal)
{
    const CasoNome& c = GetParam();
    const auto lido = LeNomeArquivo(QString::fromUtf8(c.nome), QStringLiteral("BASE"), c.caixa);
    ASSERT_EQ(lido.has_value(), c.momento.has_value());
    if (!lido)
        return;
    EXPECT_EQ(lido->momento, *c.momento);
    EXPECT_EQ(lido->parcial, c.parcial);
    EXPECT_EQ(lido->nome, QString::fromUtf8(c.nome));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LeituraDeNome,
    ::testing::Values(
        // Days, months and years at their edges.
        CasoNome{"BASE-01-01-2024-0000.bkp.zip", Qt::CaseSensitive, Em(1, 1, 2024, 0, 0)},
        CasoNome{"BASE-31-12-2023-2359.bkp.zip", Qt::CaseSensitive, Em(31, 12, 2023, 23, 59)},
        CasoNome{"BASE-29-02-2024-0300.bkp.zip", Qt::CaseSensitive, Em(29, 2, 2024, 3, 0)},
        CasoNome{"BASE-29-02-2023-0300.bkp.zip", Qt::CaseSensitive, std::nullopt},  // no 29th in 2023
        CasoNome{"BASE-31-04-2024-0300.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-00-04-2024-0300.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-12-13-2024-0300.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-12-12-2024-2400.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-12-12-2024-1260.bkp.zip", Qt::CaseSensitive, std::nullopt},
        // Wrong digits: too few, too many, not ASCII, signs.
        CasoNome{"BASE-1-12-2024-0300.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-01-12-24-0300.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-01-12-2024-030.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-01-12-2024-03000.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-01-12-+024-0300.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-٠١-12-2024-0300.bkp.zip", Qt::CaseSensitive, std::nullopt},
        // Case: a server (and a Linux disk) tells BASE from base; Windows does not.
        CasoNome{"base-01-12-2024-0300.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"base-01-12-2024-0300.bkp.zip", Qt::CaseInsensitive, Em(1, 12, 2024, 3, 0)},
        CasoNome{"BASE-01-12-2024-0300.BKP.ZIP", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-01-12-2024-0300.BKP.ZIP", Qt::CaseInsensitive, Em(1, 12, 2024, 3, 0)},
        // Other databases whose names start like this one's, or end like it.
        CasoNome{"BASE2-01-12-2024-0300.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-X-01-12-2024-0300.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"MINHABASE-01-12-2024-0300.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"-01-12-2024-0300.bkp.zip", Qt::CaseSensitive, std::nullopt},
        // Look-alikes: the restore's safety copy, gbak's backup, other extensions.
        CasoNome{"BASE-antes-da-restauracao-13-12-2026-0639.bkp", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-antes-da-restauracao-13-12-2026-0639.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-13-12-2026-0639.bkp", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-13-12-2026-0639.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-13-12-2026-0639.bkp.zip.txt", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-13-12-2026-0639.bkp.zip.parcial.txt", Qt::CaseSensitive, std::nullopt},
        CasoNome{"BASE-13-12-2026-0639-2.bkp.zip", Qt::CaseSensitive, std::nullopt},
        CasoNome{".BASE-13-12-2026-0639.bkp.zip.1a2b", Qt::CaseSensitive, std::nullopt},
        // A partial upload is read as such, never as the archive.
        CasoNome{"BASE-13-12-2026-0639.bkp.zip.parcial", Qt::CaseSensitive, Em(13, 12, 2026, 6, 39), true},
        CasoNome{"base-13-12-2026-0639.bkp.zip.parcial", Qt::CaseSensitive, std::nullopt}));

// Newest by the moment in the name, whatever order the listing gave; only the
// database's own archives count.
TEST(NomeArquivo, MaisNovoPeloMomentoDoNome)
{
    const struct {
        const char* caso;
        QStringList nomes;
        QStringList ordem;  // ArquivosDoBancoEm, newest first
    } casos[] = {
        {"the year decides before the month and the day",
         {QStringLiteral("BASE-31-12-2023-2300.bkp.zip"), QStringLiteral("BASE-01-06-2024-0100.bkp.zip"),
          QStringLiteral("BASE-15-03-2024-1200.bkp.zip")},
         {QStringLiteral("BASE-01-06-2024-0100.bkp.zip"), QStringLiteral("BASE-15-03-2024-1200.bkp.zip"),
          QStringLiteral("BASE-31-12-2023-2300.bkp.zip")}},
        {"the month before the day",
         {QStringLiteral("BASE-30-01-2024-0000.bkp.zip"), QStringLiteral("BASE-01-02-2024-0000.bkp.zip")},
         {QStringLiteral("BASE-01-02-2024-0000.bkp.zip"), QStringLiteral("BASE-30-01-2024-0000.bkp.zip")}},
        {"the time within one day",
         {QStringLiteral("BASE-01-02-2024-0959.bkp.zip"), QStringLiteral("BASE-01-02-2024-1000.bkp.zip"),
          QStringLiteral("BASE-01-02-2024-0100.bkp.zip")},
         {QStringLiteral("BASE-01-02-2024-1000.bkp.zip"), QStringLiteral("BASE-01-02-2024-0959.bkp.zip"),
          QStringLiteral("BASE-01-02-2024-0100.bkp.zip")}},
        {"others, partial uploads, impossible dates and repeats are left out",
         {QStringLiteral("BASE2-01-01-2030-0000.bkp.zip"), QStringLiteral("base-01-01-2030-0000.bkp.zip"),
          QStringLiteral("BASE-01-01-2030-0000.bkp.zip.parcial"), QStringLiteral("BASE-31-02-2030-0000.bkp.zip"),
          QStringLiteral("BASE-01-01-2020-0000.bkp.zip"), QStringLiteral("BASE-01-01-2020-0000.bkp.zip")},
         {QStringLiteral("BASE-01-01-2020-0000.bkp.zip")}},
        {"none", {QStringLiteral("notas.txt")}, {}},
    };
    for (const auto& c : casos) {
        QStringList ordem;
        for (const NomeArquivo& n : ArquivosDoBancoEm(c.nomes, QStringLiteral("BASE"), Qt::CaseSensitive))
            ordem << n.nome;
        EXPECT_EQ(ordem, c.ordem) << c.caso;
        const auto novo = MaisRecente(c.nomes, QStringLiteral("BASE"), Qt::CaseSensitive);
        EXPECT_EQ(novo ? novo->nome : QString(), c.ordem.value(0)) << c.caso;
    }
}

// Where case does not count, BASE's archives written in any case are one
// database's, ordered by their moments alone.
TEST(NomeArquivo, SemCaixaUmBancoSoEmQualquerCaixa)
{
    const QStringList nomes{QStringLiteral("base-02-01-2024-0000.bkp.zip"), QStringLiteral("BASE-01-01-2024-0000.bkp.zip"),
                            QStringLiteral("Base-03-01-2024-0000.BKP.ZIP")};
    QStringList ordem;
    for (const NomeArquivo& n : ArquivosDoBancoEm(nomes, QStringLiteral("BASE"), Qt::CaseInsensitive))
        ordem << n.nome;
    EXPECT_EQ(ordem, (QStringList{nomes.at(2), nomes.at(0), nomes.at(1)}));
}

// The date a backup chosen by hand carries, wherever in its name.
TEST(NomeArquivo, MomentoNoNomeDeUmBackupQualquer)
{
    const struct {
        const char* nome;
        QDateTime momento;  // invalid: none
    } casos[] = {
        {"BASE-05-03-2024-1407.bkp", Em(5, 3, 2024, 14, 7)},
        {"BASE-05-03-2024-1407.bkp.zip", Em(5, 3, 2024, 14, 7)},
        {"BASE-antes-da-restauracao-13-12-2026-0639.bkp", Em(13, 12, 2026, 6, 39)},
        {"BASE-13-12-2026-0639-2.bkp", Em(13, 12, 2026, 6, 39)},
        {"BASE-13-12-2026-0639", Em(13, 12, 2026, 6, 39)},
        // The last real one counts; impossible figures are no date.
        {"A-01-01-2020-0000-02-02-2021-0101.bkp", Em(2, 2, 2021, 1, 1)},
        {"A-01-01-2020-0000-31-02-2021-0101.bkp", Em(1, 1, 2020, 0, 0)},
        {"BASE-31-02-2024-1407.bkp", {}},
        {"BASE-05-03-2024-14070.bkp", {}},
        {"BASE_05-03-2024-1407.bkp", {}},
        {"copia.bkp", {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(MomentoNoNome(QString::fromUtf8(c.nome)), c.momento) << c.nome;
}

// A recovery point's name says its level and reads back as a point; what only
// looks like one (no digit, two digits, another database) is nobody's.
TEST(NomeArquivo, PontoDeRecuperacaoLidoComSeuNivel)
{
    const QDateTime quando = Em(13, 12, 2026, 14, 0);
    const QDateTime cadeia = Em(13, 12, 2026, 3, 0);
    EXPECT_EQ(NomePontoDeRecuperacao(QStringLiteral("BASE"), quando, 1, cadeia),
              QStringLiteral("BASE-13-12-2026-1400.nbk1.13-12-2026-0300.zip"));
    EXPECT_EQ(NomePontoDeRecuperacao(QStringLiteral("BASE"), quando, 0), QStringLiteral("BASE-13-12-2026-1400.nbk0.zip"));
    const struct {
        const char* nome;
        std::optional<int> nivel;  // none: no point (nor archive) of BASE
        bool parcial;
    } casos[] = {
        {"BASE-13-12-2026-1400.nbk0.zip", 0, false},
        {"BASE-13-12-2026-1400.nbk1.13-12-2026-0300.zip", 1, false},
        {"BASE-13-12-2026-1400.nbk1.13-12-2026-0300.zip.parcial", 1, true},
        // A level above 0 names its chain; a level 0 opens its own.
        {"BASE-13-12-2026-1400.nbk1.zip", std::nullopt, false},
        {"BASE-13-12-2026-1400.nbk0.13-12-2026-0300.zip", std::nullopt, false},
        {"BASE-13-12-2026-1400.nbk1.31-02-2026-0300.zip", std::nullopt, false},
        {"BASE-13-12-2026-1400.nbk.zip", std::nullopt, false},
        {"BASE-13-12-2026-1400.nbk12.zip", std::nullopt, false},
        {"BASE-13-12-2026-1400.nbkx.zip", std::nullopt, false},
        {"BASE2-13-12-2026-1400.nbk1.zip", std::nullopt, false},
        {"BASE-31-02-2026-1400.nbk1.zip", std::nullopt, false},
        {"BASE-13-12-2026-1400.nbk1", std::nullopt, false},
    };
    for (const auto& c : casos) {
        const auto lido = LeNomeArquivo(QString::fromUtf8(c.nome), QStringLiteral("BASE"), Qt::CaseSensitive);
        EXPECT_EQ(lido.has_value(), c.nivel.has_value()) << c.nome;
        if (!lido || !c.nivel)
            continue;
        EXPECT_EQ(lido->nivel, c.nivel) << c.nome;
        EXPECT_EQ(lido->parcial, c.parcial) << c.nome;
        EXPECT_EQ(lido->momento, quando) << c.nome;
        EXPECT_EQ(lido->cadeia, *c.nivel == 0 ? quando : cadeia) << c.nome;
        EXPECT_EQ(MomentoNoNome(lido->nome), quando) << c.nome;
    }
    // The archives and the points of one folder are told apart: the calendar
    // and a whole restore never take a point for a backup.
    const QStringList nomes{QStringLiteral("BASE-13-12-2026-0230.bkp.zip"),
                            QStringLiteral("BASE-13-12-2026-1400.nbk1.13-12-2026-0300.zip"),
                            QStringLiteral("BASE-13-12-2026-0300.nbk0.zip")};
    EXPECT_EQ(ArquivosDoBancoEm(nomes, QStringLiteral("BASE"), Qt::CaseSensitive).size(), 1);
    EXPECT_EQ(MaisRecente(nomes, QStringLiteral("BASE"), Qt::CaseSensitive)->nome, nomes.at(0));
    const QList<NomeArquivo> pontos = PontosDoBancoEm(nomes, QStringLiteral("BASE"), Qt::CaseSensitive);
    ASSERT_EQ(pontos.size(), 2);
    EXPECT_EQ(pontos.at(0).nome, nomes.at(1));
}
