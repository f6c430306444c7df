// The pruning the run does after a verified send, above every destination:
// over a destination held in memory, which copies its own rule deletes through
// its `apaga`, and how what happened reads in the copy's line. The real peers
// run the same through the contract suite.
#include "apoio/DestinoNaMemoria.h"
#include "apoio/Texto.h"
#include "destinos/PodaDestino.h"
#include "progresso/SaidaProgresso.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {
const QString Enviado = QStringLiteral("DADOS-10-05-2024-0300.bkp.zip");

ArquivoNoDestino Copia(const QString& nome)
{
    const auto lido = LeNomeArquivo(nome, QStringLiteral("DADOS"), Qt::CaseSensitive);
    return {lido ? *lido : NomeArquivo{nome, {}, {}, false}, 1, {}};
}
}

struct CasoPoda {
    const char* caso;
    std::optional<RegraRetencao> regra;  // its `enviado` is the run's
    QStringList pasta;                   // this database's archives besides the one sent
    QStringList parciais;                // partial uploads the listing gives
    QStringList apagar;                  // in this order
    QString texto;                       // the copy's line after the pruning
    // Deletions the destination answers otherwise: a lock, or a failure.
    QMap<QString, Falha> recusas = {};
    QStringList notasDoEnvio = {};
    bool listagemFalha = false;
};

void PrintTo(const CasoPoda& c, std::ostream* os)
{
    *os << c.caso;
}

RegraRetencao Regra(int copias, int diarios = 0, int semanais = 0, int mensais = 0)
{
    return {QStringLiteral("DADOS"), copias, {}, diarios, semanais, mensais};
}

class PodaAcimaDosDestinos : public testing::TestWithParam<CasoPoda> {};

TEST_P(PodaAcimaDosDestinos, ApagaPelaRegraDoDestinoEDizNaLinha)
{
    const CasoPoda& c = GetParam();
    DestinoNaMemoria destino;
    destino.regra = c.regra;
    destino.listagem.arquivos << Copia(Enviado);
    for (const QString& n : c.pasta)
        destino.listagem.arquivos << Copia(n);
    for (const QString& n : c.parciais)
        destino.listagem.parciais.append(PeloNome(n));
    destino.recusasAoApagar = c.recusas;
    if (c.listagemFalha)
        destino.listagem.resultado = Falha{QStringLiteral("550 sem permissão")};
    StatusCopia enviada{QStringLiteral("S3"), std::nullopt, QStringLiteral("S3 OK"), {}, {}, c.notasDoEnvio};
    for (const QString& nota : c.notasDoEnvio)
        enviada.texto += QStringLiteral("; ") + nota;

    const StatusCopia s = PodaAposEnvio(destino, enviada, Enviado);

    EXPECT_TRUE(s.ok()) << "the pruning never undoes a sent copy";
    EXPECT_EQ(s.texto, c.texto);
    EXPECT_EQ(destino.apagados, c.apagar);
    EXPECT_FALSE(destino.apagados.contains(Enviado));
    EXPECT_EQ(destino.listagens, c.regra ? 1 : 0) << "a destination with no rule is not even listed";
}

const QStringList Velhos{QStringLiteral("DADOS-09-05-2024-0300.bkp.zip"), QStringLiteral("DADOS-08-05-2024-0300.bkp.zip"),
                         QStringLiteral("DADOS-30-04-2024-0300.bkp.zip")};

INSTANTIATE_TEST_SUITE_P(
    Casos, PodaAcimaDosDestinos,
    testing::Values(
        CasoPoda{"semRegraNadaListaNemApaga", std::nullopt, Velhos, {}, {}, QStringLiteral("S3 OK")},
        CasoPoda{"zeroMantemTodos", Regra(0), Velhos, {}, {}, QStringLiteral("S3 OK")},
        CasoPoda{"contagemMantemOsMaisNovosComOEnviado",
                 Regra(2),
                 Velhos,
                 {},
                 {QStringLiteral("DADOS-08-05-2024-0300.bkp.zip"), QStringLiteral("DADOS-30-04-2024-0300.bkp.zip")},
                 QStringLiteral("S3 OK")},
        // The one sent counts first even when another names a later moment.
        CasoPoda{"enviadoContaPrimeiroMesmoMaisVelhoQueOutro",
                 Regra(1),
                 {QStringLiteral("DADOS-11-05-2024-0300.bkp.zip")},
                 {},
                 {QStringLiteral("DADOS-11-05-2024-0300.bkp.zip")},
                 QStringLiteral("S3 OK")},
        CasoPoda{"calendarioGuardaODiaEOMesAnteriores",
                 Regra(1, 2, 0, 2),
                 Velhos + QStringList{QStringLiteral("DADOS-09-05-2024-1500.bkp.zip"), QStringLiteral("DADOS-31-12-2023-2300.bkp.zip")},
                 {},
                 {QStringLiteral("DADOS-09-05-2024-0300.bkp.zip"), QStringLiteral("DADOS-08-05-2024-0300.bkp.zip"),
                  QStringLiteral("DADOS-31-12-2023-2300.bkp.zip")},
                 QStringLiteral("S3 OK")},
        // An earlier killed run's partial upload goes, even where every archive
        // is kept; a later run's (still writing) stays.
        CasoPoda{"envioParcialDeExecucaoAnteriorApagado",
                 Regra(0),
                 Velhos,
                 {QStringLiteral("DADOS-09-05-2024-0300.bkp.zip.parcial"), QStringLiteral("DADOS-11-05-2024-0300.bkp.zip.parcial")},
                 {QStringLiteral("DADOS-09-05-2024-0300.bkp.zip.parcial")},
                 QStringLiteral("S3 OK")},
        CasoPoda{"copiaBloqueadaContadaNaoFalha",
                 Regra(1),
                 {Velhos[0], Velhos[1]},
                 {},
                 {Velhos[1]},
                 QStringLiteral("S3 OK; 1 cópia mantida pelo bloqueio"),
                 {{Velhos[0], FalhaBloqueado(QStringLiteral("bloqueada até 2024-06-01"))}}},
        CasoPoda{"apagarRecusadoViraNotaDaCopia",
                 Regra(1),
                 {Velhos[0], Velhos[1]},
                 {},
                 {Velhos[1]},
                 QStringLiteral("S3 OK; poda remota: não foi possível apagar DADOS-09-05-2024-0300.bkp.zip: 550 negado"),
                 {{Velhos[0], Falha{QStringLiteral("550 negado")}}}},
        // The send's own notes stay before the pruning's.
        CasoPoda{"notasDoEnvioAntesDaDaPoda",
                 Regra(1),
                 {Velhos[0], Velhos[1]},
                 {},
                 {},
                 QStringLiteral("S3 OK; 1 cópia mantida pelo bloqueio; envios em partes abandonados: 403; poda remota: "
                                "não foi possível apagar DADOS-08-05-2024-0300.bkp.zip: 550 negado"),
                 {{Velhos[0], FalhaBloqueado(QStringLiteral("bloqueada"))},
                  {Velhos[1], Falha{QStringLiteral("550 negado")}}},
                 {QStringLiteral("envios em partes abandonados: 403")}},
        CasoPoda{"listagemQueFalhaViraNota",
                 Regra(1),
                 Velhos,
                 {},
                 {},
                 QStringLiteral("S3 OK; poda remota: a pasta não pôde ser listada: 550 sem permissão"),
                 {},
                 {},
                 true}),
    [](const testing::TestParamInfo<CasoPoda>& info) { return std::string(info.param.caso); });

// A copy that failed is left as it is: nothing is listed or deleted.
TEST(PodaAcimaDosDestinos, CopiaQueFalhouNaoPoda)
{
    DestinoNaMemoria destino;
    destino.regra = Regra(1);
    destino.listagem.arquivos << Copia(Enviado) << Copia(Velhos[0]);
    const StatusCopia falha = CopiaRecusada(QStringLiteral("S3"), Falha{QStringLiteral("403 Forbidden")});
    const StatusCopia s = PodaAposEnvio(destino, falha, Enviado);
    EXPECT_EQ(s.texto, falha.texto);
    EXPECT_EQ(destino.listagens, 0);
    EXPECT_TRUE(destino.apagados.isEmpty());
}

// Names are compared with case, and another database's archives are never
// the rule's: SMALL's pruning leaves small's archives and OUTRO's alone.
TEST(PodaAcimaDosDestinos, SoOsArquivosDoBancoComCaixa)
{
    DestinoNaMemoria destino;
    destino.regra = Regra(1);
    destino.listagem.arquivos << Copia(Enviado) << Copia(Velhos[0]);
    destino.listagem.parciais.append(PeloNome(QStringLiteral("dados-09-05-2024-0300.bkp.zip.parcial")));
    const StatusCopia s = PodaAposEnvio(destino, {QStringLiteral("S3"), std::nullopt, QStringLiteral("S3 OK")}, Enviado);
    EXPECT_EQ(s.texto, QStringLiteral("S3 OK"));
    EXPECT_EQ(destino.apagados, QStringList{Velhos[0]});
}

// The in-memory destination itself keeps what it was sent, refuses other
// names, and its pruning runs on what it holds: a run of three sends with
// two copies kept leaves the two newest.
TEST(PodaAcimaDosDestinos, EnviosSeguidosDeixamOsMaisNovos)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DestinoNaMemoria destino;
    destino.regra = Regra(2);
    const QStringList nomes{QStringLiteral("DADOS-01-05-2024-0300.bkp.zip"), QStringLiteral("DADOS-02-05-2024-0300.bkp.zip"),
                            QStringLiteral("DADOS-03-05-2024-0300.bkp.zip")};
    for (const QString& n : nomes) {
        const QString local = dir.filePath(n);
        ASSERT_TRUE(GravaArquivo(local, n.toUtf8()));
        SemProgresso progresso;
        const StatusCopia s = PodaAposEnvio(destino, destino.envia(local, progresso), n);
        EXPECT_EQ(s.texto, QStringLiteral("S3 OK"));
    }
    QStringList ficaram;
    for (const ArquivoNoDestino& a : destino.lista().arquivos)
        ficaram << a.nome.nome;
    EXPECT_EQ(ficaram, (QStringList{nomes[2], nomes[1]}));
    EXPECT_EQ(destino.apagados, QStringList{nomes[0]});
}
