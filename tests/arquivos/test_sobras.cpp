// What earlier runs of a database left in the backup folders: which names go
// once a later run has an archive, and which files are never touched.
#include "apoio/Arquivos.h"
#include "apoio/Texto.h"
#include "arquivos/Sobras.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The start of the run that sweeps.
const QDateTime Inicio(QDate(2024, 3, 10), QTime(10, 0));

// A file of a few bytes last modified `segundos` after Inicio (negative: before).
void CriaArquivo(const QString& caminho, qint64 segundos)
{
    ASSERT_TRUE(GravaArquivo(caminho, "x"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_TRUE(f.setFileTime(Inicio.addSecs(segundos), QFileDevice::FileModificationTime));
}

QStringList Nomes(const QStringList& caminhos)
{
    QStringList nomes;
    for (const QString& c : caminhos)
        nomes << QFileInfo(c).fileName();
    nomes.sort();
    return nomes;
}

constexpr qint64 Dia = 24 * 3600;

} // namespace

// One folder with the files of `arquivos` (name, age); `apagados` are the ones
// the sweep removes, everything else stays.
struct CasoSobras {
    const char* descricao;
    QString banco;
    QList<QPair<QString, qint64>> arquivos;
    QStringList apagados;
};
void PrintTo(const CasoSobras& caso, std::ostream* os) { *os << caso.descricao; }

class Sobras : public ::testing::TestWithParam<CasoSobras> {};

TEST_P(Sobras, ApagaSoAsSobrasDoBancoAnterioresAoInicio)
{
    const CasoSobras& caso = GetParam();
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("destino"));
    QStringList todos;
    for (const auto& [nome, segundos] : caso.arquivos) {
        CriaArquivo(pasta + QLatin1Char('/') + nome, segundos);
        todos << nome;
    }

    const QStringList apagados = ApagaSobras({pasta + QLatin1Char('/')}, caso.banco, Inicio);

    QStringList esperado = caso.apagados;
    esperado.sort();
    EXPECT_EQ(Nomes(apagados), esperado);
    QStringList restam = todos;
    for (const QString& nome : caso.apagados)
        restam.removeAll(nome);
    restam.sort();
    EXPECT_EQ(ConteudoPasta(pasta), restam);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, Sobras,
    ::testing::Values(
        // A failed backup or test restore keeps the backup and gbak's report.
        CasoSobras{"duas_execucoes_falhas",
                   QStringLiteral("BASE"),
                   {{QStringLiteral("BASE-08-03-2024-2300.bkp"), -2 * Dia},
                    {QStringLiteral("BASE-08-03-2024-2300.log"), -2 * Dia},
                    {QStringLiteral("BASE-09-03-2024-2300.bkp"), -Dia},
                    {QStringLiteral("BASE-09-03-2024-2300.log"), -Dia}},
                   {QStringLiteral("BASE-08-03-2024-2300.bkp"), QStringLiteral("BASE-08-03-2024-2300.log"),
                    QStringLiteral("BASE-09-03-2024-2300.bkp"), QStringLiteral("BASE-09-03-2024-2300.log")}},
        // Killed while gbak wrote the backup: part of a backup, part of a report.
        CasoSobras{"morta_no_backup",
                   QStringLiteral("BASE"),
                   {{QStringLiteral("BASE-09-03-2024-2300.bkp"), -600}, {QStringLiteral("BASE-09-03-2024-2300.log"), -600}},
                   {QStringLiteral("BASE-09-03-2024-2300.bkp"), QStringLiteral("BASE-09-03-2024-2300.log")}},
        // Killed during the test restore: its scratch database, and the archive
        // built meanwhile, finished but still under its hidden name.
        CasoSobras{"morta_na_restauracao",
                   QStringLiteral("BASE"),
                   {{QStringLiteral("BASE-09-03-2024-2300.bkp"), -600},
                    {QStringLiteral("BASE-09-03-2024-2300.bkp.tst"), -300},
                    {QStringLiteral(".BASE-09-03-2024-2300.bkp.zip.1z141z3"), -500}},
                   {QStringLiteral("BASE-09-03-2024-2300.bkp"), QStringLiteral("BASE-09-03-2024-2300.bkp.tst"),
                    QStringLiteral(".BASE-09-03-2024-2300.bkp.zip.1z141z3")}},
        // Killed while libzip wrote the archive: its own temporary file behind the
        // hidden name (six base-36 characters here, eight hex digits on Windows).
        CasoSobras{"morta_na_compactacao",
                   QStringLiteral("BASE"),
                   {{QStringLiteral("BASE-09-03-2024-2300.bkp"), -600},
                    {QStringLiteral(".BASE-09-03-2024-2300.bkp.zip.0.a0z9q1"), -60},
                    {QStringLiteral(".BASE-08-03-2024-2300.bkp.zip.k3j9x.0a1b2c3d"), -Dia}},
                   {QStringLiteral("BASE-09-03-2024-2300.bkp"), QStringLiteral(".BASE-09-03-2024-2300.bkp.zip.0.a0z9q1"),
                    QStringLiteral(".BASE-08-03-2024-2300.bkp.zip.k3j9x.0a1b2c3d")}},
        // Killed during a copy where the disk holds no unnamed file: QSaveFile's
        // named temporary of the backup (moved before compressing) or of the archive.
        CasoSobras{"morta_na_copia",
                   QStringLiteral("BASE"),
                   {{QStringLiteral("BASE-09-03-2024-2300.bkp.aBcDeF"), -60},
                    {QStringLiteral("BASE-08-03-2024-2300.bkp.zip.QwErTy"), -Dia}},
                   {QStringLiteral("BASE-09-03-2024-2300.bkp.aBcDeF"), QStringLiteral("BASE-08-03-2024-2300.bkp.zip.QwErTy")}},
        // The archives kept, a user's own backups, other databases' files and
        // leftovers: nothing of this database's runs.
        CasoSobras{"arquivos_alheios_ficam",
                   QStringLiteral("BASE"),
                   {{QStringLiteral("BASE-08-03-2024-2300.bkp.zip"), -2 * Dia},
                    {QStringLiteral("BASE-09-03-2024-2300.bkp.zip"), -Dia},
                    {QStringLiteral("BASE.bkp"), -Dia},
                    {QStringLiteral("minha-copia.bkp"), -Dia},
                    {QStringLiteral("BASE-antes-da-migracao.bkp"), -Dia},
                    {QStringLiteral("OUTRA-09-03-2024-2300.bkp"), -Dia},
                    {QStringLiteral("OUTRA-09-03-2024-2300.log"), -Dia},
                    {QStringLiteral("BASE2-09-03-2024-2300.bkp"), -Dia},
                    {QStringLiteral("BASE2-09-03-2024-2300.bkp.tst"), -Dia},
                    {QStringLiteral(".BASE2-09-03-2024-2300.bkp.zip.5x1k"), -Dia},
                    {QStringLiteral("XBASE-09-03-2024-2300.log"), -Dia},
                    {QStringLiteral("base-09-03-2024-2300.bkp"), -Dia}},
                   {}},
        // Names a leftover never has.
        CasoSobras{"nomes_parecidos_ficam",
                   QStringLiteral("BASE"),
                   {{QStringLiteral("BASE-9-03-2024-2300.bkp"), -Dia},
                    {QStringLiteral("BASE-09-03-24-2300.bkp"), -Dia},
                    {QStringLiteral("BASE-09-03-2024-230.log"), -Dia},
                    {QStringLiteral("BASE-09-03-2024-23h0.log"), -Dia},
                    {QStringLiteral("BASE-09-03-2024-2300"), -Dia},
                    {QStringLiteral("BASE-09-03-2024-2300.BKP"), -Dia},
                    {QStringLiteral("BASE-09-03-2024-2300.zip"), -Dia},
                    {QStringLiteral("BASE-09-03-2024-2300.bkp.old"), -Dia},
                    {QStringLiteral("BASE-09-03-2024-2300.bkp.abcde"), -Dia},
                    {QStringLiteral("BASE-09-03-2024-2300.bkp.abc123"), -Dia},
                    {QStringLiteral("BASE-09-03-2024-2300.bkp.zip.copia1"), -Dia},
                    {QStringLiteral("BASE-09-03-2024-2300.bkp.zip.abcdefg"), -Dia},
                    {QStringLiteral("BASE-09-03-2024-2300.bkp.tst.bak"), -Dia},
                    {QStringLiteral("BASE-09-03-2024-2300.log.txt"), -Dia},
                    {QStringLiteral("copia de BASE-09-03-2024-2300.bkp"), -Dia},
                    {QStringLiteral(".BASE-09-03-2024-2300.bkp"), -Dia},
                    {QStringLiteral(".BASE-09-03-2024-2300.bkp.zip"), -Dia},
                    {QStringLiteral(".BASE-09-03-2024-2300.bkp.zip.ABC"), -Dia},
                    {QStringLiteral(".BASE-09-03-2024-2300.bkp.zip.12345678"), -Dia},
                    {QStringLiteral(".BASE-09-03-2024-2300.bkp.zip.abc.12345"), -Dia},
                    {QStringLiteral(".BASE-09-03-2024-2300.bkp.zip.abc.123456789"), -Dia},
                    {QStringLiteral(".BASE-09-03-2024-2300.bkp.zip.abc.g1234567"), -Dia}},
                   {}},
        // Modified at or after the start: a run that started since (it may have
        // failed and be kept for inspection) or this run's own.
        CasoSobras{"novos_ficam",
                   QStringLiteral("BASE"),
                   {{QStringLiteral("BASE-10-03-2024-0959.bkp"), -1},
                    {QStringLiteral("BASE-10-03-2024-1000.bkp"), 0},
                    {QStringLiteral("BASE-10-03-2024-1000.log"), 0},
                    {QStringLiteral("BASE-10-03-2024-1001.bkp.tst"), 60},
                    {QStringLiteral(".BASE-10-03-2024-1001.bkp.zip.abc"), 60}},
                   {QStringLiteral("BASE-10-03-2024-0959.bkp")}},
        // Wildcard characters in a database name stand for themselves.
        CasoSobras{"colchetes_no_nome",
                   QStringLiteral("BASE[1]"),
                   {{QStringLiteral("BASE[1]-09-03-2024-2300.bkp"), -Dia},
                    {QStringLiteral(".BASE[1]-09-03-2024-2300.bkp.zip.abc"), -Dia},
                    {QStringLiteral("BASE1-09-03-2024-2300.bkp"), -Dia},
                    {QStringLiteral("BASE]-09-03-2024-2300.bkp"), -Dia}},
                   {QStringLiteral("BASE[1]-09-03-2024-2300.bkp"), QStringLiteral(".BASE[1]-09-03-2024-2300.bkp.zip.abc")}},
        CasoSobras{"curingas_no_nome",
                   QStringLiteral("B*S?"),
                   {{QStringLiteral("B*S?-09-03-2024-2300.log"), -Dia},
                    {QStringLiteral("BASE-09-03-2024-2300.log"), -Dia},
                    {QStringLiteral("BXXS1-09-03-2024-2300.log"), -Dia}},
                   {QStringLiteral("B*S?-09-03-2024-2300.log")}}),
    [](const ::testing::TestParamInfo<CasoSobras>& info) { return std::string(info.param.descricao); });

// The watch folder and the destination are swept alike; an empty folder entry is
// no folder (never the current one), and a folder given twice costs nothing.
TEST(SobrasPastas, VariasPastasEPastaVazia)
{
    QTemporaryDir dir;
    const QString observada = PastaTeste(dir, QStringLiteral("rede"));
    const QString destino = PastaTeste(dir, QStringLiteral("destino"));
    const QString atual = PastaTeste(dir, QStringLiteral("atual"));
    CriaArquivo(observada + QStringLiteral("/BASE-09-03-2024-2300.bkp"), -Dia);
    CriaArquivo(observada + QStringLiteral("/BASE-09-03-2024-2300.log"), -Dia);
    CriaArquivo(destino + QStringLiteral("/BASE-08-03-2024-2300.bkp"), -2 * Dia);
    CriaArquivo(destino + QStringLiteral("/BASE-09-03-2024-2300.bkp.zip"), -Dia);
    CriaArquivo(atual + QStringLiteral("/BASE-09-03-2024-2300.bkp"), -Dia);
    const QString anterior = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(atual));

    const QStringList apagados =
        ApagaSobras({observada + QLatin1Char('/'), QString(), destino + QLatin1Char('/'), destino}, QStringLiteral("BASE"), Inicio);

    QDir::setCurrent(anterior);
    EXPECT_EQ(apagados, (QStringList{observada + QStringLiteral("/BASE-09-03-2024-2300.bkp"),
                                     observada + QStringLiteral("/BASE-09-03-2024-2300.log"),
                                     destino + QStringLiteral("/BASE-08-03-2024-2300.bkp")}));
    EXPECT_EQ(ConteudoPasta(observada), QStringList());
    EXPECT_EQ(ConteudoPasta(destino), QStringList{QStringLiteral("BASE-09-03-2024-2300.bkp.zip")});
    EXPECT_EQ(ConteudoPasta(atual), QStringList{QStringLiteral("BASE-09-03-2024-2300.bkp")});
}

// Folders and links named like leftovers are not leftovers: the folder, what it
// holds, the link and the file it points to all stay.
TEST(SobrasPastas, PastasELinksComNomeDeSobraFicam)
{
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("destino"));
    const QString fora = PastaTeste(dir, QStringLiteral("fora"));
    ASSERT_TRUE(QDir().mkpath(pasta + QStringLiteral("/BASE-09-03-2024-2300.bkp")));
    CriaArquivo(pasta + QStringLiteral("/BASE-09-03-2024-2300.bkp/BASE-08-03-2024-2300.bkp"), -Dia);
    ASSERT_TRUE(QDir().mkpath(pasta + QStringLiteral("/.BASE-09-03-2024-2300.bkp.zip.abc")));
    CriaArquivo(fora + QStringLiteral("/BASE-07-03-2024-2300.log"), -Dia);
    ASSERT_TRUE(QFile::link(fora + QStringLiteral("/BASE-07-03-2024-2300.log"), pasta + QStringLiteral("/BASE-07-03-2024-2300.log")));

    EXPECT_EQ(ApagaSobras({pasta}, QStringLiteral("BASE"), Inicio), QStringList());

    EXPECT_EQ(ConteudoPasta(pasta), (QStringList{QStringLiteral(".BASE-09-03-2024-2300.bkp.zip.abc"),
                                             QStringLiteral("BASE-07-03-2024-2300.log"),
                                             QStringLiteral("BASE-09-03-2024-2300.bkp")}));
    EXPECT_EQ(ConteudoPasta(pasta + QStringLiteral("/BASE-09-03-2024-2300.bkp")),
              QStringList{QStringLiteral("BASE-08-03-2024-2300.bkp")});
    EXPECT_EQ(ConteudoPasta(fora), QStringList{QStringLiteral("BASE-07-03-2024-2300.log")});
}

// Without the run's start nothing is known to be older: nothing goes.
TEST(SobrasPastas, SemInicioNadaEApagado)
{
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("destino"));
    CriaArquivo(pasta + QStringLiteral("/BASE-09-03-2024-2300.bkp"), -Dia);

    EXPECT_EQ(ApagaSobras({pasta}, QStringLiteral("BASE"), QDateTime()), QStringList());
    EXPECT_EQ(ConteudoPasta(pasta), QStringList{QStringLiteral("BASE-09-03-2024-2300.bkp")});
}
