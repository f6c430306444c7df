// Which copies the retention of a server folder deletes after a verified send,
// for any destination that can list and delete. The contract suite runs it
// against each real peer; these tables cover the rule's corners, on folders of
// bare names (FTP, SFTP) and on stores that keep versions of each name (S3).
#include "apoio/Texto.h"
#include "retencao/Retencao.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {
QList<ArquivoRemoto> Pasta(const QStringList& nomes)
{
    QList<ArquivoRemoto> arquivos;
    for (const QString& n : nomes)
        arquivos.append({n, 1, {}});
    return arquivos;
}

const QString Enviado = QStringLiteral("DADOS-10-05-2024-0300.bkp.zip");

QStringList Nomes(const QList<ArquivoRemoto>& copias)
{
    QStringList nomes;
    for (const ArquivoRemoto& c : copias)
        nomes << c.nome;
    return nomes;
}
}

struct CasoRetencao {
    const char* caso;
    int copias;
    QStringList pasta;   // besides the archive just sent
    QStringList apagar;  // in this order
    QString enviado = Enviado;
    // The calendar: ManterDiarios, ManterSemanais, ManterMensais.
    int diarios = 0;
    int semanais = 0;
    int mensais = 0;
};
void PrintTo(const CasoRetencao& c, std::ostream* os)
{
    *os << c.caso;
}

class Retencao : public ::testing::TestWithParam<CasoRetencao> {};

TEST_P(Retencao, ApagaSoOQueARegraDiz)
{
    const CasoRetencao& c = GetParam();
    const QList<ArquivoRemoto> copias =
        CopiasAApagar(Pasta(c.pasta + QStringList{Enviado}), {QStringLiteral("DADOS"), c.copias, c.enviado, c.diarios, c.semanais, c.mensais});
    EXPECT_EQ(Nomes(copias), c.apagar);
    for (const ArquivoRemoto& copia : copias)
        EXPECT_TRUE(copia.versao.id.isEmpty()) << "a bare name is deleted as the name";
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Retencao,
    ::testing::Values(
        CasoRetencao{"every archive kept", 0,
                     {QStringLiteral("DADOS-01-01-2020-0000.bkp.zip"), QStringLiteral("DADOS-01-01-2021-0000.bkp.zip")},
                     {}},
        CasoRetencao{"one copy: only the archive just sent", 1,
                     {QStringLiteral("DADOS-01-01-2020-0000.bkp.zip"), QStringLiteral("DADOS-01-06-2024-0000.bkp.zip")},
                     {QStringLiteral("DADOS-01-06-2024-0000.bkp.zip"), QStringLiteral("DADOS-01-01-2020-0000.bkp.zip")}},
        CasoRetencao{"oldest by the date in the name, year before month before day", 2,
                     {QStringLiteral("DADOS-31-12-2023-2300.bkp.zip"), QStringLiteral("DADOS-01-06-2024-0100.bkp.zip"),
                      QStringLiteral("DADOS-15-03-2024-1200.bkp.zip")},
                     {QStringLiteral("DADOS-15-03-2024-1200.bkp.zip"), QStringLiteral("DADOS-31-12-2023-2300.bkp.zip")}},
        CasoRetencao{"fewer archives than copies", 5, {QStringLiteral("DADOS-01-01-2020-0000.bkp.zip")}, {}},
        // Figures that name no moment would sort as the newest of all and push a
        // real archive out; they are nobody's archive and stay.
        CasoRetencao{"impossible dates are no archive", 2,
                     {QStringLiteral("DADOS-31-02-2030-0000.bkp.zip"), QStringLiteral("DADOS-01-01-2024-0000.bkp.zip"),
                      QStringLiteral("DADOS-01-01-2023-0000.bkp.zip")},
                     {QStringLiteral("DADOS-01-01-2023-0000.bkp.zip")}},
        CasoRetencao{"other databases, with case, and other names stay", 1,
                     {QStringLiteral("dados-01-01-2020-0000.bkp.zip"), QStringLiteral("Dados-01-01-2020-0000.bkp.zip"),
                      QStringLiteral("DADOS2-01-01-2020-0000.bkp.zip"), QStringLiteral("OUTRO-01-01-2020-0000.bkp.zip"),
                      QStringLiteral("DADOS-01-01-2020-0000.zip"), QStringLiteral("DADOS-01-01-2020-0000.bkp.zip.txt"),
                      QStringLiteral("DADOS-antes-da-restauracao-01-01-2020-0000.bkp.zip"), QStringLiteral("notas.txt")},
                     {}},
        CasoRetencao{"partial uploads of earlier runs go whatever FTPCopias says", 0,
                     {QStringLiteral("DADOS-01-12-2023-0300.bkp.zip.parcial"), QStringLiteral("DADOS-10-05-2024-0300.bkp.zip.parcial"),
                      QStringLiteral("DADOS-10-05-2024-0301.bkp.zip.parcial"), QStringLiteral("dados-01-12-2023-0300.bkp.zip.parcial"),
                      QStringLiteral("DADOS-01-12-2023-0300.bkp.zip.parcial.txt")},
                     {QStringLiteral("DADOS-01-12-2023-0300.bkp.zip.parcial")}},
        CasoRetencao{"partial uploads first, then archives; a name listed twice once", 2,
                     {QStringLiteral("DADOS-01-01-2020-0000.bkp.zip"), QStringLiteral("DADOS-01-01-2021-0000.bkp.zip"),
                      QStringLiteral("DADOS-01-01-2020-0000.bkp.zip"), QStringLiteral("DADOS-01-01-2019-0000.bkp.zip.parcial"),
                      QStringLiteral("DADOS-01-01-2019-0000.bkp.zip.parcial")},
                     {QStringLiteral("DADOS-01-01-2019-0000.bkp.zip.parcial"), QStringLiteral("DADOS-01-01-2020-0000.bkp.zip")}},
        // A file the run did not name gives no moment: no partial upload can be
        // shown to be older than it.
        CasoRetencao{"an archive sent under another name", 1,
                     {QStringLiteral("DADOS-01-01-2020-0000.bkp.zip"), QStringLiteral("DADOS-01-01-2019-0000.bkp.zip.parcial")},
                     {QStringLiteral("DADOS-10-05-2024-0300.bkp.zip"), QStringLiteral("DADOS-01-01-2020-0000.bkp.zip")},
                     QStringLiteral("copia.zip")},
        // 10-05-2024 is a Friday of ISO week 19; 05-05 closes week 18.
        CasoRetencao{"the calendar: newest of each of the last days, weeks and months, newest first", 1,
                     {QStringLiteral("DADOS-09-05-2024-0300.bkp.zip"), QStringLiteral("DADOS-09-05-2024-1500.bkp.zip"),
                      QStringLiteral("DADOS-08-05-2024-0300.bkp.zip"), QStringLiteral("DADOS-05-05-2024-0300.bkp.zip"),
                      QStringLiteral("DADOS-30-04-2024-0300.bkp.zip"), QStringLiteral("DADOS-15-04-2024-0300.bkp.zip"),
                      QStringLiteral("DADOS-31-03-2024-0300.bkp.zip"), QStringLiteral("DADOS-01-02-2024-0300.bkp.zip"),
                      QStringLiteral("DADOS-01-05-2024-0300.bkp.zip.parcial")},
                     {QStringLiteral("DADOS-01-05-2024-0300.bkp.zip.parcial"), QStringLiteral("DADOS-09-05-2024-0300.bkp.zip"),
                      QStringLiteral("DADOS-08-05-2024-0300.bkp.zip"), QStringLiteral("DADOS-15-04-2024-0300.bkp.zip"),
                      QStringLiteral("DADOS-01-02-2024-0300.bkp.zip")},
                     Enviado, 2, 2, 3},
        // The archive just sent is May's: the one month kept is its.
        CasoRetencao{"the calendar alone, with FTPCopias 0", 0,
                     {QStringLiteral("DADOS-01-05-2024-0300.bkp.zip"), QStringLiteral("DADOS-30-04-2024-0300.bkp.zip"),
                      QStringLiteral("OUTRO-30-04-2024-0300.bkp.zip")},
                     {QStringLiteral("DADOS-01-05-2024-0300.bkp.zip"), QStringLiteral("DADOS-30-04-2024-0300.bkp.zip")},
                     Enviado, 0, 0, 1}));

namespace {
// One stored version of a name, as a store that keeps versions lists it.
ArquivoRemoto Versao(const QString& nome, const char* id, bool oculta = false)
{
    ArquivoRemoto a{nome, 1, {}};
    a.versao.id = QString::fromLatin1(id);
    a.versao.oculta = oculta;
    return a;
}

// "name@version" (the bare name when none): which copy exactly.
QString Rotulo(const ArquivoRemoto& a) { return a.versao.id.isEmpty() ? a.nome : a.nome + QLatin1Char('@') + a.versao.id; }
QStringList Rotulos(const QList<ArquivoRemoto>& copias)
{
    QStringList r;
    for (const ArquivoRemoto& c : copias)
        r << Rotulo(c);
    return r;
}

const QString De2020 = QStringLiteral("DADOS-01-01-2020-0000.bkp.zip");
const QString De2019 = QStringLiteral("DADOS-01-01-2019-0000.bkp.zip");
const QString De0905 = QStringLiteral("DADOS-09-05-2024-0300.bkp.zip");
}  // namespace

struct CasoVersoes {
    const char* caso;
    int copias;
    QList<ArquivoRemoto> pasta;  // the listing, the version just sent included
    QStringList apagar;          // "name@version", in this order
};
void PrintTo(const CasoVersoes& c, std::ostream* os)
{
    *os << c.caso;
}

class RetencaoComVersoes : public ::testing::TestWithParam<CasoVersoes> {};

// The policy judges names; each name that goes goes with every version it has,
// each named by its id, and the name just sent keeps all of its.
TEST_P(RetencaoComVersoes, CadaVersaoDoNomeQueVai)
{
    const CasoVersoes& c = GetParam();
    EXPECT_EQ(Rotulos(CopiasAApagar(c.pasta, {QStringLiteral("DADOS"), c.copias, Enviado, 0, 0, 0})), c.apagar);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RetencaoComVersoes,
    ::testing::Values(
        CasoVersoes{"an expired name goes with both its versions",
                    1,
                    {Versao(Enviado, "e1"), Versao(De2020, "a2"), Versao(De2020, "a1")},
                    {De2020 + QStringLiteral("@a2"), De2020 + QStringLiteral("@a1")}},
        // Only the version this run wrote is its own; the older one under the
        // same name (a run of the same minute) is left as it was found.
        CasoVersoes{"the name just sent keeps the older version under it",
                    1,
                    {Versao(Enviado, "e2"), Versao(Enviado, "e1"), Versao(De2020, "a1")},
                    {De2020 + QStringLiteral("@a1")}},
        // A name under a delete marker is still a copy a restore can fetch: it
        // takes its place among the newest, and goes whole when it expires.
        CasoVersoes{"a hidden name counts among the newest and goes whole when old",
                    2,
                    {Versao(Enviado, "e1"), Versao(De0905, "h1", true), Versao(De2020, "a1"), Versao(De2019, "b2", true),
                     Versao(De2019, "b1", true)},
                    {De2020 + QStringLiteral("@a1"), De2019 + QStringLiteral("@b2"), De2019 + QStringLiteral("@b1")}},
        CasoVersoes{"a killed run's partial upload goes with every version, whatever FTPCopias says",
                    0,
                    {Versao(Enviado, "e1"), Versao(QStringLiteral("DADOS-01-12-2023-0300.bkp.zip.parcial"), "p2"),
                     Versao(QStringLiteral("DADOS-01-12-2023-0300.bkp.zip.parcial"), "p1"), Versao(De2020, "a1")},
                    {QStringLiteral("DADOS-01-12-2023-0300.bkp.zip.parcial@p2"),
                     QStringLiteral("DADOS-01-12-2023-0300.bkp.zip.parcial@p1")}},
        CasoVersoes{"other databases' versions stay",
                    1,
                    {Versao(Enviado, "e1"), Versao(QStringLiteral("dados-01-01-2020-0000.bkp.zip"), "x1"),
                     Versao(QStringLiteral("OUTRO-01-01-2020-0000.bkp.zip"), "x2")},
                    {}}));

namespace {
// A folder whose server refuses some deletions: the real locked store (S3
// Object Lock) is another peer's; here it only has to answer as one. Copies are
// named "name@version" (the bare name on a store without versions); a deletion
// without a version deletes every entry of the name, as FTP does.
class PastaComBloqueio : public ArmazemRemoto {
public:
    QList<ArquivoRemoto> arquivos;
    QStringList bloqueados;  // answered Bloqueado
    QStringList recusados;   // answered Falha
    QStringList pedidos;     // every deletion asked, in order

    ListagemRemota lista() override { return {Resultado<>(), arquivos, {}}; }
    ResultadoTransferencia busca(const ArquivoRemoto&, const QString&, const AoReceber&) override { return Falha{QStringLiteral("não usado")}; }
    ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) override
    {
        const QString copia = Rotulo(arquivo);
        pedidos << copia;
        if (bloqueados.contains(copia))
            return FalhaBloqueado(QStringLiteral("bloqueado até 01-01-2030"));
        if (recusados.contains(copia))
            return Falha{QStringLiteral("550 Permission denied.")};
        arquivos.removeIf([&](const ArquivoRemoto& a) {
            return a.nome == arquivo.nome && (arquivo.versao.id.isEmpty() || a.versao.id == arquivo.versao.id);
        });
        return Transferido();
    }
};
}  // namespace

// An archive the server keeps locked cannot be deleted yet: it stays, is told
// apart from what was deleted, and the send is still "OK", the line saying how
// many copies the lock kept. A deletion refused otherwise is still the pruning's
// failure, and names only itself.
TEST(RetencaoBloqueada, ArquivoBloqueadoFicaSemFalha)
{
    const QString velho = QStringLiteral("DADOS-01-01-2024-0300.bkp.zip");
    const QString travado = QStringLiteral("DADOS-02-01-2024-0300.bkp.zip");
    const QString recusado = QStringLiteral("DADOS-03-01-2024-0300.bkp.zip");
    const RegraRetencao regra{QStringLiteral("DADOS"), 1, Enviado};

    PastaComBloqueio pasta;
    pasta.arquivos = Pasta({velho, travado, Enviado});
    pasta.bloqueados = {travado};
    const ResultadoTransferencia envio = RetemAposEnvio(Transferido(), pasta, regra);
    ASSERT_TRUE(envio.ok());
    EXPECT_EQ(envio->notas, QStringList{});
    EXPECT_EQ(envio->mantidasPeloBloqueio, 1);
    EXPECT_EQ(TextoDaCopia(QStringLiteral("FTP"), envio), QStringLiteral("FTP OK; 1 cópia mantida pelo bloqueio"));
    EXPECT_EQ(pasta.pedidos, (QStringList{travado, velho}));
    EXPECT_EQ(Nomes(pasta.arquivos), (QStringList{travado, Enviado}));

    PastaComBloqueio outra;
    outra.arquivos = Pasta({velho, travado, recusado, Enviado});
    outra.bloqueados = {travado};
    outra.recusados = {recusado};
    const ResultadoPodaRemota r = PodaServidor(outra, regra);
    EXPECT_EQ(Nomes(r.apagados), QStringList{velho});
    EXPECT_EQ(Nomes(r.bloqueados), QStringList{travado});
    EXPECT_EQ(r.falha, QStringLiteral("não foi possível apagar ") + recusado + QStringLiteral(": 550 Permission denied."));
}

// On a store that keeps versions every version of an expired name is asked for
// by its id: the locked ones stay and are counted, the others go, a refused one
// is named with its version; the run's own upload is untouched, and what the
// upload stored (version, ETag) is still in the result the line is made from.
TEST(RetencaoBloqueada, VersoesBloqueadasFicamEContam)
{
    const QString velho = QStringLiteral("DADOS-01-01-2024-0300.bkp.zip");
    const QString travado = QStringLiteral("DADOS-02-01-2024-0300.bkp.zip");
    const QString recusado = QStringLiteral("DADOS-03-01-2024-0300.bkp.zip");
    PastaComBloqueio pasta;
    pasta.arquivos = {Versao(Enviado, "e2"), Versao(Enviado, "e1"), Versao(recusado, "r1"), Versao(travado, "t1"),
                      Versao(velho, "v3"), Versao(velho, "v2"), Versao(velho, "v1")};
    pasta.bloqueados = {travado + QStringLiteral("@t1"), velho + QStringLiteral("@v3"), velho + QStringLiteral("@v2")};
    pasta.recusados = {recusado + QStringLiteral("@r1")};

    const ResultadoTransferencia enviado = Transferencia{{}, QStringLiteral("e2"), "9b2cf535f27731c974343645a3985328", 0};
    const ResultadoTransferencia r = RetemAposEnvio(enviado, pasta, {QStringLiteral("DADOS"), 1, Enviado, 0, 0, 0});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->versao, QStringLiteral("e2"));
    EXPECT_EQ(r->etag, QByteArray("9b2cf535f27731c974343645a3985328"));
    EXPECT_EQ(r->mantidasPeloBloqueio, 3);
    EXPECT_EQ(TextoDaCopia(QStringLiteral("S3"), r),
              QStringLiteral("S3 OK; 3 cópias mantidas pelo bloqueio; poda remota: não foi possível apagar ") + recusado
                  + QStringLiteral(" (versão r1): 550 Permission denied."));
    EXPECT_EQ(pasta.pedidos, (QStringList{recusado + QStringLiteral("@r1"), travado + QStringLiteral("@t1"), velho + QStringLiteral("@v3"),
                                          velho + QStringLiteral("@v2"), velho + QStringLiteral("@v1")}));
    EXPECT_EQ(Rotulos(pasta.arquivos),
              (QStringList{Enviado + QStringLiteral("@e2"), Enviado + QStringLiteral("@e1"), recusado + QStringLiteral("@r1"),
                           travado + QStringLiteral("@t1"), velho + QStringLiteral("@v3"), velho + QStringLiteral("@v2")}));
}

namespace {
// Three chains of recovery points besides the archives, at 10-05-2024 15:00:
// the oldest ended more than 48 hours ago, the middle one within them, the
// newest holds the point just sent.
const QDateTime Agora(QDate(2024, 5, 10), QTime(15, 0));
const QStringList CadeiaVelha{QStringLiteral("DADOS-07-05-2024-0300.nbk0.zip"),
                              QStringLiteral("DADOS-07-05-2024-0400.nbk1.07-05-2024-0300.zip"),
                              QStringLiteral("DADOS-07-05-2024-0500.nbk1.07-05-2024-0300.zip")};
const QStringList CadeiaDoMeio{QStringLiteral("DADOS-09-05-2024-0300.nbk0.zip"),
                               QStringLiteral("DADOS-09-05-2024-1400.nbk1.09-05-2024-0300.zip")};
const QStringList CadeiaNova{QStringLiteral("DADOS-10-05-2024-0300.nbk0.zip"),
                             QStringLiteral("DADOS-10-05-2024-1400.nbk1.10-05-2024-0300.zip")};
const QString PontoEnviado = CadeiaNova[1];
// The old chain as it goes: its newest point first, its level 0 last.
const QStringList CadeiaVelhaApagada{CadeiaVelha[2], CadeiaVelha[1], CadeiaVelha[0]};
const QStringList Arquivos{QStringLiteral("DADOS-09-05-2024-0300.bkp.zip"), QStringLiteral("DADOS-08-05-2024-0300.bkp.zip")};
}  // namespace

struct CasoPontos {
    const char* caso;
    QString enviado;
    int copias;
    int diarios;
    int horas;           // ManterPontos
    QStringList pasta;   // besides the gbak archive Enviado and the three chains
    QStringList apagar;  // in this order
};
void PrintTo(const CasoPontos& c, std::ostream* os)
{
    *os << c.caso;
}

class RetencaoDePontos : public ::testing::TestWithParam<CasoPontos> {};

// The count and the calendar judge gbak archives alone, whatever was sent; the
// points go by ManterPontos, as whole chains, the newest chain and the sent
// point's always kept.
TEST_P(RetencaoDePontos, ArquivosPeloCalendarioPontosPorCadeia)
{
    const CasoPontos& c = GetParam();
    const RegraRetencao regra{QStringLiteral("DADOS"), c.copias, c.enviado, c.diarios, 0, 0, c.horas, Agora};
    EXPECT_EQ(Nomes(CopiasAApagar(Pasta(c.pasta + CadeiaVelha + CadeiaDoMeio + CadeiaNova + QStringList{Enviado}), regra)),
              c.apagar);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RetencaoDePontos,
    ::testing::Values(
        // A point sent is no archive: the newest two archives stay.
        CasoPontos{"a point sent takes none of the newest copies", PontoEnviado, 2, 0, 48, Arquivos,
                   QStringList{Arquivos[1]} + CadeiaVelhaApagada},
        CasoPontos{"an archive sent: points are never among the newest copies", Enviado, 1, 0, 48, Arquivos,
                   Arquivos + CadeiaVelhaApagada},
        // 10-05's day belongs to the gbak archive of that day, not to the point.
        CasoPontos{"a point sent takes no day of the calendar", PontoEnviado, 0, 2, 48, Arquivos,
                   QStringList{Arquivos[1]} + CadeiaVelhaApagada},
        CasoPontos{"ManterPontos 0 keeps every point", PontoEnviado, 1, 0, 0, {}, {}},
        // A late copy of an old chain's point (its destination was down) keeps
        // the chain it needs.
        CasoPontos{"the chain of the point sent stays however old", CadeiaVelha[2], 0, 0, 48, {}, {}},
        CasoPontos{"a level whose level 0 is gone goes with its chain", PontoEnviado, 0, 0, 48,
                   {QStringLiteral("DADOS-06-05-2024-0400.nbk1.06-05-2024-0300.zip")},
                   CadeiaVelhaApagada + QStringList{QStringLiteral("DADOS-06-05-2024-0400.nbk1.06-05-2024-0300.zip")}},
        CasoPontos{"earlier partial uploads of points go, later ones and the sent one's stay", PontoEnviado, 0, 0, 0,
                   {QStringLiteral("DADOS-10-05-2024-1300.nbk1.10-05-2024-0300.zip.parcial"),
                    QStringLiteral("DADOS-10-05-2024-1400.nbk1.10-05-2024-0300.zip.parcial"),
                    QStringLiteral("DADOS-10-05-2024-1500.nbk1.10-05-2024-0300.zip.parcial"),
                    QStringLiteral("DADOS-09-05-2024-0300.bkp.zip.parcial")},
                   {QStringLiteral("DADOS-10-05-2024-1300.nbk1.10-05-2024-0300.zip.parcial"),
                    QStringLiteral("DADOS-09-05-2024-0300.bkp.zip.parcial")}},
        CasoPontos{"other databases' points and look-alikes stay", PontoEnviado, 0, 0, 48,
                   {QStringLiteral("OUTRO-01-05-2024-0300.nbk0.zip"), QStringLiteral("dados-01-05-2024-0300.nbk0.zip"),
                    QStringLiteral("DADOS2-01-05-2024-0300.nbk0.zip"), QStringLiteral("DADOS-01-05-2024-0300.nbk0.zip.txt"),
                    QStringLiteral("DADOS-01-05-2024-0300.nbk0")},
                   CadeiaVelhaApagada}));

// On a store that keeps versions every version of a point that goes is asked
// for by its id, the chain newest first.
TEST(PodaDePontos, CadaVersaoDoPontoQueVai)
{
    const QList<ArquivoRemoto> pasta{Versao(PontoEnviado, "n1"), Versao(CadeiaNova[0], "z1"), Versao(CadeiaVelha[1], "b2"),
                                     Versao(CadeiaVelha[1], "b1", true), Versao(CadeiaVelha[0], "a1")};
    const RegraRetencao regra{QStringLiteral("DADOS"), 0, PontoEnviado, 0, 0, 0, 48, Agora};
    EXPECT_EQ(Rotulos(CopiasAApagar(pasta, regra)),
              (QStringList{CadeiaVelha[1] + QStringLiteral("@b2"), CadeiaVelha[1] + QStringLiteral("@b1"),
                           CadeiaVelha[0] + QStringLiteral("@a1")}));
}

// A chain's points are deleted newest first; one that stays (locked, or its
// deletion refused) keeps the older points of its chain unasked, so a level is
// never left without the level 0 it is restored from. What a lock kept is
// counted, the rest of the chain with it; a refusal is the pruning's failure.
TEST(PodaDePontos, PontoQueFicaSeguraOsMaisVelhosDaCadeia)
{
    const RegraRetencao regra{QStringLiteral("DADOS"), 0, PontoEnviado, 0, 0, 0, 48, Agora};
    const QStringList outraVelha{QStringLiteral("DADOS-06-05-2024-0300.nbk0.zip"),
                                 QStringLiteral("DADOS-06-05-2024-0400.nbk1.06-05-2024-0300.zip")};
    const struct {
        const char* caso;
        QStringList bloqueados;
        QStringList recusados;
        QStringList pedidos;   // in order
        QStringList contados;  // kept by the lock
        QString falha;
    } casos[] = {
        {"every point goes", {}, {}, CadeiaVelhaApagada + QStringList{outraVelha[1], outraVelha[0]}, {}, {}},
        {"the newest point locked keeps its chain",
         {CadeiaVelha[2]},
         {},
         {CadeiaVelha[2], outraVelha[1], outraVelha[0]},
         CadeiaVelhaApagada,
         {}},
        // The level 0 was written first, so its lock ends first on a bucket
        // with a default retention: the levels above go, it stays whole.
        {"a locked level 0 stays with nothing above it",
         {CadeiaVelha[0]},
         {},
         CadeiaVelhaApagada + QStringList{outraVelha[1], outraVelha[0]},
         {CadeiaVelha[0]},
         {}},
        {"a refused deletion keeps the chain below and is the failure",
         {},
         {CadeiaVelha[1]},
         {CadeiaVelha[2], CadeiaVelha[1], outraVelha[1], outraVelha[0]},
         {},
         QStringLiteral("não foi possível apagar ") + CadeiaVelha[1] + QStringLiteral(": 550 Permission denied.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        PastaComBloqueio pasta;
        pasta.arquivos = Pasta(outraVelha + CadeiaVelha + CadeiaNova + QStringList{Enviado});
        pasta.bloqueados = c.bloqueados;
        pasta.recusados = c.recusados;
        const ResultadoPodaRemota r = PodaServidor(pasta, regra);
        EXPECT_EQ(pasta.pedidos, c.pedidos);
        EXPECT_EQ(Nomes(r.bloqueados), c.contados);
        EXPECT_EQ(r.falha, c.falha);
        for (const QString& n : CadeiaNova + QStringList{Enviado})
            EXPECT_TRUE(Nomes(pasta.arquivos).contains(n)) << n.toStdString();
    }
}

namespace {
// A folder that may be written but not listed (a drop box).
class PastaSemListagem : public ArmazemRemoto {
public:
    ListagemRemota lista() override { return {Falha{QStringLiteral("550 sem permissão")}, {}, {}}; }
    ResultadoTransferencia busca(const ArquivoRemoto&, const QString&, const AoReceber&) override { return Falha{QStringLiteral("não usado")}; }
    ResultadoTransferencia apaga(const ArquivoRemoto&) override { return Falha{QStringLiteral("não usado")}; }
};
}  // namespace

// A folder that cannot be listed is a failure only where the rule would have
// deleted something: the archives' count or calendar, or, after a point is
// sent, ManterPontos. A gbak run with every archive kept reads as it always did,
// whatever ManterPontos says.
TEST(PodaDePontos, PastaSemListagemSoFalhaQuandoAlgoIria)
{
    const struct {
        const char* caso;
        QString enviado;
        int copias;
        int horas;
        bool falha;
    } casos[] = {
        {"an archive, every archive kept", Enviado, 0, 48, false},
        {"an archive, FTPCopias set", Enviado, 2, 48, true},
        {"a point, ManterPontos set", PontoEnviado, 0, 48, true},
        {"a point, every point kept", PontoEnviado, 0, 0, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        PastaSemListagem pasta;
        const ResultadoPodaRemota r =
            PodaServidor(pasta, {QStringLiteral("DADOS"), c.copias, c.enviado, 0, 0, 0, c.horas, Agora});
        EXPECT_EQ(r.falha, c.falha ? QStringLiteral("a pasta não pôde ser listada: 550 sem permissão") : QString());
    }
}
