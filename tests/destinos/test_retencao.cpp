// Which names the retention of a server folder deletes after a verified send,
// for any destination that can list and delete. The contract suite runs it
// against each real peer; this table covers the rule's corners.
#include "apoio/Texto.h"
#include "destinos/Retencao.h"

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
    EXPECT_EQ(NomesAApagar(Pasta(c.pasta + QStringList{Enviado}), {QStringLiteral("DADOS"), c.copias, c.enviado, c.diarios, c.semanais, c.mensais}),
              c.apagar);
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
// A folder whose server refuses some deletions: the real locked store (S3
// Object Lock) is another peer's; here it only has to answer as one.
class PastaComBloqueio : public ArmazemRemoto {
public:
    QStringList arquivos;
    QStringList bloqueados;  // answered Bloqueado
    QStringList recusados;   // answered Falha
    QStringList apagados;

    ListagemRemota lista() override { return {ResultadoTransferencia::Sucesso(), Pasta(arquivos), {}}; }
    ResultadoTransferencia busca(const ArquivoRemoto&, const QString&, const AoReceber&) override { return ResultadoTransferencia::Falha(QStringLiteral("não usado")); }
    ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) override
    {
        const QString& nome = arquivo.nome;
        if (bloqueados.contains(nome))
            return ResultadoTransferencia::Bloqueado(QStringLiteral("bloqueado até 01-01-2030"));
        if (recusados.contains(nome))
            return ResultadoTransferencia::Falha(QStringLiteral("550 Permission denied."));
        apagados << nome;
        arquivos.removeAll(nome);
        return ResultadoTransferencia::Sucesso();
    }
};
}  // namespace

// An archive the server keeps locked cannot be deleted yet: it stays, is told
// apart from what was deleted, and the send is still "OK" without a note. A
// deletion refused otherwise is still the pruning's failure, and names only
// itself.
TEST(RetencaoBloqueada, ArquivoBloqueadoFicaSemFalha)
{
    const QString velho = QStringLiteral("DADOS-01-01-2024-0300.bkp.zip");
    const QString travado = QStringLiteral("DADOS-02-01-2024-0300.bkp.zip");
    const QString recusado = QStringLiteral("DADOS-03-01-2024-0300.bkp.zip");
    const RegraRetencao regra{QStringLiteral("DADOS"), 1, Enviado};

    PastaComBloqueio pasta;
    pasta.arquivos = {velho, travado, Enviado};
    pasta.bloqueados = {travado};
    const ResultadoTransferencia envio = RetemAposEnvio(ResultadoTransferencia::Sucesso(), pasta, regra);
    EXPECT_TRUE(envio.ok);
    EXPECT_EQ(envio.notas, QStringList{});
    EXPECT_EQ(TextoDaCopia(QStringLiteral("FTP"), envio), QStringLiteral("FTP OK"));
    EXPECT_EQ(pasta.apagados, QStringList{velho});
    EXPECT_EQ(pasta.arquivos, (QStringList{travado, Enviado}));

    PastaComBloqueio outra;
    outra.arquivos = {velho, travado, recusado, Enviado};
    outra.bloqueados = {travado};
    outra.recusados = {recusado};
    const ResultadoPodaRemota r = PodaServidor(outra, regra);
    EXPECT_EQ(r.apagados, QStringList{velho});
    EXPECT_EQ(r.bloqueados, QStringList{travado});
    EXPECT_EQ(r.falha, QStringLiteral("não foi possível apagar ") + recusado + QStringLiteral(": 550 Permission denied."));
}
