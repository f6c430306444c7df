#include "apoio/Arquivos.h"
#include "apoio/Texto.h"
#include "retencao/Poda.h"
#include "plataforma/Plataforma.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <ostream>

namespace {

// A file of a few bytes whose modification time is `quando` (local time).
void CriaArquivo(const QString& caminho, const QDateTime& quando)
{
    ASSERT_TRUE(GravaArquivo(caminho, "x"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_TRUE(f.setFileTime(quando, QFileDevice::FileModificationTime));
}

QDateTime Em(int dia, int hora = 12, int minuto = 0)
{
    return QDateTime(QDate(2023, 12, dia), QTime(hora, minuto));
}

} // namespace

// Five archives of one database, one per day; the table says which survive.
struct CasoCopias {
    const char* descricao;
    int copias;
    int presentes;  // archives of days 1..presentes
    QStringList restantes;
};
void PrintTo(const CasoCopias& caso, std::ostream* os) { *os << caso.descricao; }

class PodaCopias : public ::testing::TestWithParam<CasoCopias> {};

TEST_P(PodaCopias, GuardaOsMaisNovosSegundoONumeroDeCopias)
{
    const CasoCopias& caso = GetParam();
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("backups"));
    for (int dia = 1; dia <= caso.presentes; ++dia)
        CriaArquivo(pasta + QStringLiteral("/BASE-%1-12-2023-0930.zip").arg(dia, 2, 10, QLatin1Char('0')), Em(dia, 9, 30));

    ApagaAntigos(pasta, QStringLiteral("*.zip"), caso.copias);

    EXPECT_EQ(ConteudoPasta(pasta), caso.restantes);
}

namespace {
QStringList Dias(std::initializer_list<int> dias)
{
    QStringList nomes;
    for (int dia : dias)
        nomes << QStringLiteral("BASE-%1-12-2023-0930.zip").arg(dia, 2, 10, QLatin1Char('0'));
    return nomes;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Tabela, PodaCopias,
    ::testing::Values(CasoCopias{"zero_copias_nada_apaga", 0, 3, Dias({1, 2, 3})},
                      CasoCopias{"copias_negativas_nada_apagam", -2, 3, Dias({1, 2, 3})},
                      CasoCopias{"uma_copia_com_dois_apaga_todos", 1, 2, {}},
                      CasoCopias{"uma_copia_com_cinco_apaga_todos", 1, 5, {}},
                      CasoCopias{"tres_copias_com_dois_nada_apaga", 3, 2, Dias({1, 2})},
                      CasoCopias{"tres_copias_com_tres_guarda_dois", 3, 3, Dias({2, 3})},
                      CasoCopias{"tres_copias_com_cinco_guarda_dois", 3, 5, Dias({4, 5})},
                      CasoCopias{"cinco_copias_com_cinco_guarda_quatro", 5, 5, Dias({2, 3, 4, 5})},
                      CasoCopias{"seis_copias_com_cinco_nada_apaga", 6, 5, Dias({1, 2, 3, 4, 5})}),
    [](const ::testing::TestParamInfo<CasoCopias>& info) { return std::string(info.param.descricao); });

// Which archive counts as newer: the day of modification first, then (within a
// day) the name, whatever the time of day says.
struct CasoOrdem {
    const char* descricao;
    QList<QPair<QString, QDateTime>> arquivos;
    int copias;
    QString exceto;
    QStringList restantes;
};
void PrintTo(const CasoOrdem& caso, std::ostream* os) { *os << caso.descricao; }

class PodaOrdem : public ::testing::TestWithParam<CasoOrdem> {};

TEST_P(PodaOrdem, DecideQualEhMaisNovo)
{
    const CasoOrdem& caso = GetParam();
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("backups"));
    for (const auto& [nome, quando] : caso.arquivos)
        CriaArquivo(pasta + QLatin1Char('/') + nome, quando);

    ApagaAntigos(pasta, QStringLiteral("*.zip"), caso.copias, caso.exceto);

    EXPECT_EQ(ConteudoPasta(pasta), caso.restantes);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, PodaOrdem,
    ::testing::Values(
        // 0930 was touched later that day (copied back, say); the name still says
        // 1015 is the later backup.
        CasoOrdem{"mesmo_dia_decide_pelo_nome",
                  {{QStringLiteral("BASE-25-12-2023-0930.zip"), Em(25, 18, 0)},
                   {QStringLiteral("BASE-25-12-2023-1015.zip"), Em(25, 10, 15)},
                   {QStringLiteral("BASE-24-12-2023-2330.zip"), Em(24, 23, 30)}},
                  2,
                  {},
                  {QStringLiteral("BASE-25-12-2023-1015.zip")}},
        CasoOrdem{"dia_vale_mais_que_o_nome",
                  {{QStringLiteral("A-novo.zip"), Em(26)}, {QStringLiteral("Z-velho.zip"), Em(20)}},
                  2,
                  {},
                  {QStringLiteral("A-novo.zip")}},
        // Where the file system tells names apart by case (here), ".ZIP" is not
        // "*.zip": those files are not the pruning's.
        CasoOrdem{"extensao_em_outra_caixa_eh_outro_nome",
                  {{QStringLiteral("BASE-01.ZIP"), Em(1)},
                   {QStringLiteral("BASE-02.zip"), Em(2)},
                   {QStringLiteral("BASE-03.Zip"), Em(3)}},
                  1,
                  {},
                  {QStringLiteral("BASE-01.ZIP"), QStringLiteral("BASE-03.Zip")}},
        // The archive a run just made is kept and does not use up a copy.
        CasoOrdem{"exceto_nao_conta",
                  {{QStringLiteral("BASE-4.zip"), Em(4)},
                   {QStringLiteral("BASE-3.zip"), Em(3)},
                   {QStringLiteral("BASE-2.zip"), Em(2)},
                   {QStringLiteral("BASE-1.zip"), Em(1)}},
                  3,
                  QStringLiteral("BASE-4.zip"),
                  {QStringLiteral("BASE-2.zip"), QStringLiteral("BASE-3.zip"), QStringLiteral("BASE-4.zip")}},
        // Clock set back: the new archive looks like the oldest one.
        CasoOrdem{"exceto_mais_antigo_fica",
                  {{QStringLiteral("BASE-novo.zip"), Em(1)},
                   {QStringLiteral("BASE-b.zip"), Em(5)},
                   {QStringLiteral("BASE-a.zip"), Em(4)}},
                  1,
                  QStringLiteral("BASE-novo.zip"),
                  {QStringLiteral("BASE-novo.zip")}},
        // A file name, so compared as the file system does here: another case is
        // another file.
        CasoOrdem{"exceto_compara_maiusculas",
                  {{QStringLiteral("BASE.zip"), Em(5)}, {QStringLiteral("base.zip"), Em(4)}},
                  1,
                  QStringLiteral("BASE.zip"),
                  {QStringLiteral("BASE.zip")}}),
    [](const ::testing::TestParamInfo<CasoOrdem>& info) { return std::string(info.param.descricao); });

TEST(Poda, IgnoraOcultosPastasLinksEOutrasExtensoes)
{
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("backups"));
    CriaArquivo(pasta + QStringLiteral("/.oculto.zip"), Em(1));
    CriaArquivo(pasta + QStringLiteral("/BASE.bkp"), Em(1));
    CriaArquivo(pasta + QStringLiteral("/leiame.zip.txt"), Em(1));
    ASSERT_TRUE(QDir().mkpath(pasta + QStringLiteral("/pasta.zip")));
    CriaArquivo(pasta + QStringLiteral("/pasta.zip/dentro.zip"), Em(1));
    ASSERT_TRUE(QFile::link(pasta + QStringLiteral("/pasta.zip"), pasta + QStringLiteral("/atalho.zip")));
    CriaArquivo(pasta + QStringLiteral("/velho.zip"), Em(2));

    EXPECT_EQ(ListaArquivos(pasta + QStringLiteral("/*.zip")), QStringList{QStringLiteral("velho.zip")});

    ApagaAntigos(pasta, QStringLiteral("*.zip"), 1);

    EXPECT_EQ(ConteudoPasta(pasta), (QStringList{QStringLiteral(".oculto.zip"), QStringLiteral("BASE.bkp"),
                                             QStringLiteral("atalho.zip"), QStringLiteral("leiame.zip.txt"),
                                             QStringLiteral("pasta.zip")}));
    EXPECT_EQ(ConteudoPasta(pasta + QStringLiteral("/pasta.zip")), QStringList{QStringLiteral("dentro.zip")});
}

TEST(Poda, PastaInexistenteNaoFazNada)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + QStringLiteral("/nao-existe");
    EXPECT_TRUE(ListaArquivos(pasta + QStringLiteral("/*.zip")).isEmpty());
    ApagaAntigos(pasta, QStringLiteral("*.zip"), 1);
    EXPECT_FALSE(QFileInfo::exists(pasta));
}

// The folder of a configuration often ends with a separator, so the mask comes
// out as "dir//*.zip".
TEST(Poda, SeparadorDobradoNaPasta)
{
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("backups"));
    CriaArquivo(pasta + QStringLiteral("/a.zip"), Em(1));
    CriaArquivo(pasta + QStringLiteral("/b.zip"), Em(2));

    EXPECT_EQ(ListaArquivos(pasta + QStringLiteral("//*.zip")), (QStringList{QStringLiteral("b.zip"), QStringLiteral("a.zip")}));

    ApagaAntigos(pasta + QLatin1Char('/'), QStringLiteral("*.zip"), 2);
    EXPECT_EQ(ConteudoPasta(pasta), QStringList{QStringLiteral("b.zip")});
}

// Names chosen so that a case-sensitive sort ("B" < "a") or one by name instead
// of day would give another order.
TEST(Poda, ListaNovosPrimeiroSemDiferencaDeCaixa)
{
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("backups"));
    CriaArquivo(pasta + QStringLiteral("/a.zip"), Em(2));
    CriaArquivo(pasta + QStringLiteral("/B.zip"), Em(3));
    CriaArquivo(pasta + QStringLiteral("/c.ZIP"), Em(1, 23, 59));
    CriaArquivo(pasta + QStringLiteral("/d.txt"), Em(4));
    QStringList esperados{QStringLiteral("B.zip"), QStringLiteral("a.zip")};
    // ".ZIP" is "*.zip" only where the file system does not tell case apart.
    if (CaixaDosNomesDeArquivo() == Qt::CaseInsensitive)
        esperados << QStringLiteral("c.ZIP");
    EXPECT_EQ(ListaArquivos(pasta + QStringLiteral("/*.zip")), esperados);
}

// Two databases whose names differ only in case (small.fdb and SMALL.FDB) are two
// databases where the file system says so: the pruning and the listing of one
// never touch the other's archives.
TEST(Poda, BancoDeOutraCaixaEhOutroBanco)
{
    ASSERT_EQ(CaixaDosNomesDeArquivo(), Qt::CaseSensitive) << "Linux file systems tell case apart";
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("backups"));
    const QStringList deSmall{QStringLiteral("small-01-12-2024-0300.bkp.zip"), QStringLiteral("Small-02-12-2024-0300.bkp.zip")};
    for (const QString& nome : deSmall)
        CriaArquivo(pasta + QLatin1Char('/') + nome, Em(1));
    CriaArquivo(pasta + QStringLiteral("/SMALL-03-12-2024-0300.bkp.zip"), Em(3));
    CriaArquivo(pasta + QStringLiteral("/SMALL-04-12-2024-0300.bkp.zip"), Em(4));

    EXPECT_EQ(ArquivosDoBanco(pasta, QStringLiteral("SMALL")),
              (QStringList{QStringLiteral("SMALL-04-12-2024-0300.bkp.zip"), QStringLiteral("SMALL-03-12-2024-0300.bkp.zip")}));
    ApagaAntigos(pasta, PadraoArquivos(QStringLiteral("SMALL")), 1, QStringLiteral("SMALL-04-12-2024-0300.bkp.zip"));

    QStringList esperados = deSmall + QStringList{QStringLiteral("SMALL-04-12-2024-0300.bkp.zip")};
    esperados.sort();
    EXPECT_EQ(ConteudoPasta(pasta), esperados);
}

// Files are ordered by their local day: 23:30 at UTC-3 is already the next day
// in UTC, where it would tie with a file of that next day and lose to it by name.
TEST(Poda, DiaDaDataEhOLocal)
{
    const QByteArray tzAnterior = qgetenv("TZ");
    const bool tinhaTz = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "<-03>3");
    tzset();
    struct Restaura {
        QByteArray valor;
        bool tinha;
        ~Restaura()
        {
            if (tinha)
                qputenv("TZ", valor);
            else
                qunsetenv("TZ");
            tzset();
        }
    } restaura{tzAnterior, tinhaTz};

    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("backups"));
    CriaArquivo(pasta + QStringLiteral("/Z.zip"), QDateTime(QDate(2023, 12, 25), QTime(23, 30), Qt::OffsetFromUTC, -3 * 3600));
    CriaArquivo(pasta + QStringLiteral("/A.zip"), QDateTime(QDate(2023, 12, 26), QTime(1, 0), Qt::OffsetFromUTC, -3 * 3600));

    EXPECT_EQ(ListaArquivos(pasta + QStringLiteral("/*.zip")), (QStringList{QStringLiteral("A.zip"), QStringLiteral("Z.zip")}));
}

TEST(Poda, MomentoDoNomeEhOFinalDoNomeBase)
{
    EXPECT_EQ(MomentoDoNome(QStringLiteral("DADOS-05-03-2024-1407")), QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
    EXPECT_EQ(MomentoDoNome(QStringLiteral("a-b-31-12-1999-2359")), QDateTime(QDate(1999, 12, 31), QTime(23, 59)));
    // Figures the wildcards let through but that name no moment, or no date at the end.
    EXPECT_FALSE(MomentoDoNome(QStringLiteral("DADOS-31-02-2024-1407")).isValid());
    EXPECT_FALSE(MomentoDoNome(QStringLiteral("DADOS-05-03-2024-2500")).isValid());
    EXPECT_FALSE(MomentoDoNome(QStringLiteral("DADOS-05-03-2024-1407-2")).isValid());
    EXPECT_FALSE(MomentoDoNome(QStringLiteral("DADOS_05-03-2024-1407")).isValid());
    EXPECT_FALSE(MomentoDoNome(QStringLiteral("05-03-2024-1407")).isValid());
    EXPECT_FALSE(MomentoDoNome(QString()).isValid());
}

// The newest archive of a database is the one whose name says so, not the one
// touched last: an older archive copied back into the folder must not pass for
// the last good copy, and figures that name no moment are no archive.
TEST(Poda, ArquivosDoBancoPeloMomentoDoNome)
{
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("backups"));
    CriaArquivo(pasta + QStringLiteral("/BASE-02-12-2024-0300.bkp.zip"), Em(2));
    CriaArquivo(pasta + QStringLiteral("/BASE-30-11-2024-0300.bkp.zip"), Em(20));  // copied back later
    CriaArquivo(pasta + QStringLiteral("/BASE-31-11-2024-0300.bkp.zip"), Em(25));

    EXPECT_EQ(ArquivosDoBanco(pasta, QStringLiteral("BASE")),
              (QStringList{QStringLiteral("BASE-02-12-2024-0300.bkp.zip"), QStringLiteral("BASE-30-11-2024-0300.bkp.zip")}));
}

// The run's own pruning goes by the same rule: the oldest archives by the moment
// in their names go, whatever day each file was last written (an archive copied
// back from elsewhere is not new for that), and names whose figures name no
// moment are nobody's archive and stay.
TEST(Poda, PodaDoBancoPeloMomentoDoNome)
{
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("backups"));
    const QString feito = QStringLiteral("BASE-05-12-2024-0300.bkp.zip");
    CriaArquivo(pasta + QLatin1Char('/') + feito, Em(5));
    CriaArquivo(pasta + QStringLiteral("/BASE-04-12-2024-0300.bkp.zip"), Em(4));
    CriaArquivo(pasta + QStringLiteral("/BASE-01-12-2024-0300.bkp.zip"), Em(28));  // copied back later
    CriaArquivo(pasta + QStringLiteral("/BASE-31-11-2024-0300.bkp.zip"), Em(1));
    CriaArquivo(pasta + QStringLiteral("/BASE2-01-12-2024-0300.bkp.zip"), Em(1));

    PodaArquivosDoBanco(pasta, QStringLiteral("BASE"), {.ultimos = 2}, feito);

    EXPECT_EQ(ConteudoPasta(pasta), (QStringList{QStringLiteral("BASE-04-12-2024-0300.bkp.zip"), feito,
                                                 QStringLiteral("BASE-31-11-2024-0300.bkp.zip"),
                                                 QStringLiteral("BASE2-01-12-2024-0300.bkp.zip")}));
}

// The calendar in the backups' folder: besides the newest archives, the newest
// of each of the last ISO weeks and months stay, judged by the moments in the
// names (the files' own times run backwards here). Nothing that is not this
// database's archive is touched: a user's files, another database's archives
// (with case), gbak's .bkp, the restore's safety copy, an impossible date, a
// folder.
TEST(Poda, PodaPeloCalendario)
{
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("backups"));
    const auto Nome = [](const QDateTime& m) {
        return QStringLiteral("BASE") + m.toString(QStringLiteral("-dd-MM-yyyy-HHmm")) + QStringLiteral(".bkp.zip");
    };
    // 02-03-2026 is a Monday: its week is not 01-03's.
    const QString feito = Nome(QDateTime(QDate(2026, 3, 2), QTime(3, 0)));
    CriaArquivo(pasta + QLatin1Char('/') + feito, Em(1));
    QStringList doBanco;
    for (QDate d(2026, 1, 10); d <= QDate(2026, 3, 1); d = d.addDays(1))
        doBanco << Nome(QDateTime(d, QTime(3, 0)));
    doBanco << Nome(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    for (qsizetype i = 0; i < doBanco.size(); ++i)
        CriaArquivo(pasta + QLatin1Char('/') + doBanco[i], Em(31 - int(i % 30)));
    const QStringList alheios{QStringLiteral("fotos.zip"), QStringLiteral("BASE2-01-01-2026-0300.bkp.zip"),
                              QStringLiteral("base-01-01-2026-0300.bkp.zip"), QStringLiteral("BASE-01-01-2026-0300.bkp"),
                              QStringLiteral("BASE-antes-da-restauracao-01-01-2026-0300.bkp.zip"),
                              QStringLiteral("BASE-31-02-2026-0300.bkp.zip"), QStringLiteral("notas.txt")};
    for (const QString& n : alheios)
        CriaArquivo(pasta + QLatin1Char('/') + n, Em(1));
    ASSERT_TRUE(QDir(pasta).mkdir(QStringLiteral("BASE-01-01-2025-0300.bkp.zip")));

    PodaArquivosDoBanco(pasta, QStringLiteral("BASE"), {.ultimos = 3, .semanais = 2, .mensais = 3}, feito);

    // The newest three (the run's, both of 01-03), the newest of the week before
    // (01-03 12:00), of February (28-02) and of January (31-01).
    QStringList esperados = alheios
        + QStringList{feito, Nome(QDateTime(QDate(2026, 3, 1), QTime(12, 0))), Nome(QDateTime(QDate(2026, 3, 1), QTime(3, 0))),
                      Nome(QDateTime(QDate(2026, 2, 28), QTime(3, 0))), Nome(QDateTime(QDate(2026, 1, 31), QTime(3, 0))),
                      QStringLiteral("BASE-01-01-2025-0300.bkp.zip")};
    esperados.sort();
    QStringList ficaram = QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    ficaram.sort();
    EXPECT_EQ(ficaram, esperados);

    // No count at all keeps everything, the calendar included.
    PodaArquivosDoBanco(pasta, QStringLiteral("BASE"), {}, feito);
    QStringList depois = QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    depois.sort();
    EXPECT_EQ(depois, esperados);
}

// The recovery points in the backups' folder go by ManterPontos as whole
// chains, judged by the moments in their names at the run's moment: the newest
// chain and the chain of the point just made always stay, and nothing else is
// touched (gbak archives however old, another database's points, the raw level
// 0 nbackup wrote, a user's files).
TEST(Poda, PontosPorCadeiasInteiras)
{
    const QDateTime agora(QDate(2026, 12, 13), QTime(15, 0));
    const QStringList velha{QStringLiteral("BASE-10-12-2026-0300.nbk0.zip"),
                            QStringLiteral("BASE-10-12-2026-0400.nbk1.10-12-2026-0300.zip"),
                            QStringLiteral("BASE-10-12-2026-0500.nbk1.10-12-2026-0300.zip")};
    const QStringList recente{QStringLiteral("BASE-12-12-2026-0300.nbk0.zip"),
                              QStringLiteral("BASE-12-12-2026-1600.nbk1.12-12-2026-0300.zip")};
    const QStringList nova{QStringLiteral("BASE-13-12-2026-0300.nbk0.zip"),
                           QStringLiteral("BASE-13-12-2026-1400.nbk1.13-12-2026-0300.zip")};
    // Its level 0 lost: restores nothing, and goes with its time.
    const QString orfao = QStringLiteral("BASE-09-12-2026-0400.nbk1.09-12-2026-0300.zip");
    const QStringList alheios{QStringLiteral("BASE-01-01-2020-0300.bkp.zip"), QStringLiteral("BASE2-01-12-2026-0300.nbk0.zip"),
                              QStringLiteral("base-01-12-2026-0300.nbk0.zip"), QStringLiteral("BASE-01-12-2026-0300.nbk0"),
                              QStringLiteral("BASE-01-12-2026-0300.nbk0.zip.txt"), QStringLiteral("fotos.zip")};
    const struct {
        const char* caso;
        QStringList pasta;  // besides `alheios`
        int horas;
        QString feito;  // the point the run has just made
        QStringList ficam;
    } casos[] = {
        {"old chains go whole, recent and newest stay", velha + recente + nova + QStringList{orfao}, 48, nova[1],
         recente + nova},
        {"the newest chain stays however old", velha, 48, velha[2], velha},
        {"points not made for hours: the newest chain stays", velha + recente, 12, {}, recente},
        {"the chain of the point just made stays", velha + nova, 48, velha[2], velha + nova},
        {"ManterPontos 0 keeps every point", velha + nova + QStringList{orfao}, 0, nova[1], velha + nova + QStringList{orfao}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString pasta = PastaTeste(dir, QStringLiteral("backups"));
        for (const QString& n : c.pasta + alheios)
            CriaArquivo(pasta + QLatin1Char('/') + n, Em(1));
        // A folder named as a point is nobody's file.
        ASSERT_TRUE(QDir(pasta).mkdir(QStringLiteral("BASE-01-12-2026-0300.nbk0.zip")));

        PodaPontosDoBanco(pasta, QStringLiteral("BASE"), c.horas, agora, c.feito);

        QStringList esperados = c.ficam + alheios + QStringList{QStringLiteral("BASE-01-12-2026-0300.nbk0.zip")};
        esperados.sort();
        QStringList ficaram = QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        ficaram.sort();
        EXPECT_EQ(ficaram, esperados);
    }
}
