// The object storage transport against a real S3 server on loopback (Ceph's
// RADOS Gateway, which checks Signature V4 and enforces Object Lock), each test
// in a bucket of its own; what the server kept is read back with curl.
#include "apoio/Arquivos.h"
#include "apoio/ParS3.h"
#include "apoio/Servidores.h"
#include "configuracao/Configuracao.h"
#include "core/Verificacoes.h"
#include "destinos/DestinoS3.h"
#include "progresso/SaidaProgresso.h"
#include "transferencias/BloqueioS3.h"
#include "transferencias/ContaS3.h"
#include "transferencias/EnvioS3.h"
#include "transferencias/ProvaContaS3.h"
#include "transferencias/RequisicaoS3.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstring>

namespace {

QByteArray Aleatorio(qint64 tamanho, quint32 semente)
{
    QByteArray b(tamanho, '\0');
    QRandomGenerator gerador(semente);
    gerador.fillRange(reinterpret_cast<quint32*>(b.data()), b.size() / 4);
    // Bytes a text-mode transfer would damage, at the start.
    b.replace(0, 6, QByteArray("\r\n\n\r\0\xff", 6));
    return b;
}

// A header of curl's dump of an answer.
QString Cabecalho(const QByteArray& cabecalhos, const QString& nome)
{
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*?)\\s*$").arg(QRegularExpression::escape(nome)),
                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return re.match(QString::fromUtf8(cabecalhos)).captured(1);
}

// The uploads in parts the bucket still holds open (ListMultipartUploads).
int EnviosEmAberto(const QString& bucket)
{
    const RespostaCurlS3 r = CurlS3(QStringLiteral("GET"), QLatin1Char('/') + bucket + QStringLiteral("?uploads="));
    EXPECT_EQ(r.status, 200) << r.corpo.constData();
    return int(r.corpo.count("<Upload>"));
}

class S3 : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pasta;

    static void SetUpTestSuite()
    {
        const QString erro = GaranteParS3();
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = PastaTeste(dir, QStringLiteral("local"));
    }

    QString Bucket(bool bloqueio = false)
    {
        QString erro;
        const QString b = NovoBucketS3(bloqueio, &erro);
        EXPECT_FALSE(b.isEmpty()) << erro.toStdString();
        return b;
    }

    QString Arquivo(const QString& nome, const QByteArray& bytes)
    {
        const QString caminho = pasta + QLatin1Char('/') + nome;
        EXPECT_TRUE(GravaArquivo(caminho, bytes));
        return caminho;
    }
};

// Small archives go in one request, large ones in parts; both arrive byte for
// byte under the folder, the progress climbs to the whole size, and nothing is
// left open.
TEST_F(S3, ArquivoChegaIgualInteiroOuEmPartes)
{
    const struct {
        const char* caso;
        qint64 tamanho;
        QString prefixo;
        QString chave;
    } casos[] = {
        {"one request, bucket root", 300 * 1024 + 7, QString(), QStringLiteral("DADOS-01-12-2026-0300.bkp.zip")},
        {"one request, in a folder", 1024, QStringLiteral("/loja 1/firebird/"), QStringLiteral("loja 1/firebird/DADOS-01-12-2026-0300.bkp.zip")},
        {"12 MB in 5 MB parts", 12 * MiB + 11, QStringLiteral("copias"), QStringLiteral("copias/DADOS-01-12-2026-0300.bkp.zip")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString bucket = Bucket();
        const QByteArray bytes = Aleatorio(c.tamanho, 7);
        PedidoS3 p = ContaParS3(bucket);
        p.prefixo = c.prefixo;
        p.arquivo = Arquivo(QStringLiteral("DADOS-01-12-2026-0300.bkp.zip"), bytes);
        p.limiteMultipart = 5 * MiB;
        p.tamanhoParte = 5 * MiB;
        QList<QPair<qint64, qint64>> passos;
        p.progresso = [&](qint64 feito, qint64 total) { passos.append({feito, total}); };
        const ResultadoTransferencia r = EnviaS3(p);
        ASSERT_TRUE(r.ok) << r.motivo.toStdString();
        const std::optional<QByteArray> guardado = ObjetoS3(bucket, c.chave);
        ASSERT_TRUE(guardado.has_value());
        EXPECT_TRUE(*guardado == bytes) << "byte-identical";
        EXPECT_EQ(ChavesS3(bucket), QStringList{c.chave});
        ASSERT_FALSE(passos.isEmpty());
        EXPECT_EQ(passos.first(), qMakePair(qint64(0), c.tamanho));
        EXPECT_EQ(passos.last(), qMakePair(c.tamanho, c.tamanho));
        for (qsizetype i = 1; i < passos.size(); ++i)
            EXPECT_GE(passos[i].first, passos[i - 1].first) << "never backwards";
        EXPECT_EQ(EnviosEmAberto(bucket), 0);
    }
}

// A bucket addressed by host name ("<bucket>.localhost", which libcurl resolves to
// the loopback) works as one addressed by path: send, list, fetch, delete.
TEST_F(S3, BucketPeloNomeDoHost)
{
    const QString bucket = Bucket();
    PedidoS3 p = ContaParS3(bucket);
    p.url = QStringLiteral("http://%1.localhost:%2").arg(bucket).arg(PortaParS3());
    p.prefixo = QStringLiteral("copias");
    ASSERT_EQ(UrlS3(p, QStringLiteral("x")), QStringLiteral("http://%1.localhost:%2/x").arg(bucket).arg(PortaParS3()).toUtf8());
    const QByteArray bytes = Aleatorio(6 * MiB + 1, 10);
    p.arquivo = Arquivo(QStringLiteral("DADOS-01-12-2026-0300.bkp.zip"), bytes);
    p.limiteMultipart = 5 * MiB;
    p.tamanhoParte = 5 * MiB;
    const ResultadoTransferencia r = EnviaS3(p);
    ASSERT_TRUE(r.ok) << r.motivo.toStdString();
    EXPECT_TRUE(ObjetoS3(bucket, QStringLiteral("copias/DADOS-01-12-2026-0300.bkp.zip")) == bytes);

    ContaS3 conta(p);
    const ListagemRemota lista = conta.lista();
    ASSERT_TRUE(lista.resultado.ok) << lista.resultado.motivo.toStdString();
    ASSERT_EQ(lista.arquivos.size(), 1);
    EXPECT_EQ(lista.arquivos.first().nome, QStringLiteral("DADOS-01-12-2026-0300.bkp.zip"));
    EXPECT_EQ(lista.arquivos.first().tamanho, bytes.size());
    const QString buscado = pasta + QStringLiteral("/buscado.zip");
    const ResultadoTransferencia busca = conta.busca(PeloNome(QStringLiteral("DADOS-01-12-2026-0300.bkp.zip")), buscado, {});
    ASSERT_TRUE(busca.ok) << busca.motivo.toStdString();
    EXPECT_TRUE(LeArquivo(buscado) == bytes);
    const ResultadoTransferencia apagado = conta.apaga(PeloNome(QStringLiteral("DADOS-01-12-2026-0300.bkp.zip")));
    ASSERT_TRUE(apagado.ok) << apagado.motivo.toStdString();
    EXPECT_EQ(ChavesS3(bucket), QStringList{});
}

// A wrong secret, a bucket that is not there: the server's own reason, and
// nothing stored.
TEST_F(S3, RecusasTrazemOMotivoDoServidor)
{
    const QString bucket = Bucket();
    const struct {
        const char* caso;
        QString bucket;
        QByteArray segredo;
        const char* codigo;
        const char* frase;
    } casos[] = {
        {"wrong secret", bucket, "segredoErrado", "SignatureDoesNotMatch", "recusou a chave de acesso ou o segredo"},
        {"missing bucket", bucket + QStringLiteral("-nao-existe"), SegredoParS3, "NoSuchBucket", "não existe no servidor"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const bool emPartes : {false, true}) {
            PedidoS3 p = ContaParS3(c.bucket);
            p.segredo = c.segredo;
            p.arquivo = Arquivo(QStringLiteral("DADOS-01-12-2026-0300.bkp.zip"), Aleatorio(6 * MiB, 3));
            p.limiteMultipart = emPartes ? 5 * MiB : 100 * MiB;
            p.tamanhoParte = 5 * MiB;
            const ResultadoTransferencia r = EnviaS3(p);
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.motivo.contains(QLatin1String(c.codigo))) << r.motivo.toStdString();
            EXPECT_TRUE(r.motivo.contains(QString::fromUtf8(c.frase))) << r.motivo.toStdString();
            const ListagemRemota lista = ContaS3(p).lista();
            EXPECT_FALSE(lista.resultado.ok);
            EXPECT_TRUE(lista.resultado.motivo.contains(QLatin1String(c.codigo))) << lista.resultado.motivo.toStdString();
        }
    }
    EXPECT_EQ(ChavesS3(bucket), QStringList{});
    EXPECT_EQ(EnviosEmAberto(bucket), 0);
}

// A request signed at a moment far from the server's clock: the server's code,
// and a sentence that sends the user to this machine's clock.
TEST_F(S3, RelogioErradoDizOMotivo)
{
    const PedidoS3 p = ContaParS3(Bucket());
    RequisicaoS3 r;
    r.consulta = "list-type=2";
    // libcurl signs the moment the request names.
    r.cabecalhos << "x-amz-date: 20200101T000000Z";
    const RespostaS3 resposta = ExecutaS3(p, r);
    EXPECT_EQ(resposta.status, 403);
    EXPECT_EQ(resposta.codigo, QStringLiteral("RequestTimeTooSkewed"));
    const QString motivo = MotivoS3(p, resposta);
    EXPECT_TRUE(motivo.startsWith(QStringLiteral("o relógio deste computador difere demais do relógio do servidor")))
        << motivo.toStdString();
    EXPECT_TRUE(motivo.contains(QStringLiteral("RequestTimeTooSkewed"))) << motivo.toStdString();
}

// An upload in parts that fails is aborted: no part stays billed. Two ways: the
// server refuses the completion (parts under its 5 MB minimum), and the archive
// shrinks on disk while its parts go.
TEST_F(S3, EnvioEmPartesQueFalhaNaoDeixaPartes)
{
    {
        SCOPED_TRACE("parts the server refuses");
        const QString bucket = Bucket();
        PedidoS3 p = ContaParS3(bucket);
        p.arquivo = Arquivo(QStringLiteral("DADOS-01-12-2026-0300.bkp.zip"), Aleatorio(3 * MiB + 5, 4));
        p.limiteMultipart = 1 * MiB;
        p.tamanhoParte = 1 * MiB;
        const ResultadoTransferencia r = EnviaS3(p);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.motivo.contains(QLatin1String("EntityTooSmall"))) << r.motivo.toStdString();
        EXPECT_EQ(EnviosEmAberto(bucket), 0);
        EXPECT_EQ(ChavesS3(bucket), QStringList{});
    }
    {
        SCOPED_TRACE("an archive that shrinks");
        const QString bucket = Bucket();
        PedidoS3 p = ContaParS3(bucket);
        p.arquivo = Arquivo(QStringLiteral("DADOS-01-12-2026-0300.bkp.zip"), Aleatorio(16 * MiB, 5));
        p.limiteMultipart = 5 * MiB;
        p.tamanhoParte = 5 * MiB;
        bool cortado = false;
        p.progresso = [&](qint64 feito, qint64) {
            if (feito > 6 * MiB && !cortado) {
                cortado = true;
                QFile(p.arquivo).resize(7 * MiB);
            }
        };
        const ResultadoTransferencia r = EnviaS3(p);
        EXPECT_TRUE(cortado);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.motivo.contains(p.arquivo)) << r.motivo.toStdString();
        EXPECT_EQ(EnviosEmAberto(bucket), 0);
        EXPECT_EQ(ChavesS3(bucket), QStringList{});
    }
}

// A server busy for a moment (503 SlowDown) costs one request sent again, not
// the upload: a part, or the one request of a small archive, goes again after a
// pause, and the archive arrives whole. Busy for good, the upload ends with the
// server's reason and how many times it was tried, aborted; a refusal is final
// at once. (A relay answers for the server: no real one is busy on demand.)
TEST_F(S3, PedidoRecusadoPorUmMomentoVaiDeNovo)
{
    const struct {
        const char* caso;
        qint64 tamanho;
        const char* trecho;  // the requests the relay refuses hold this
        int vezes;
        int status;
        const char* codigo;
        bool ok;
        int pedidos;  // how many of them reached the relay
        const char* motivo;
    } casos[] = {
        {"part busy once", 11 * MiB, "partNumber=2&", 1, 503, "SlowDown", true, 2, nullptr},
        {"one request busy once", 1 * MiB, "DADOS-01-12-2026-0300.bkp.zip", 1, 503, "SlowDown", true, 2, nullptr},
        {"part busy for good", 11 * MiB, "partNumber=2&", 99, 503, "SlowDown", false, 3, "parte 2: "},
        {"part refused", 11 * MiB, "partNumber=2&", 1, 403, "AccessDenied", false, 1, "parte 2: "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ServidorTeste relay(QStringLiteral("recusa_s3.py"),
                            {QStringLiteral("--destino"), QString::number(PortaParS3()), QStringLiteral("--trecho"),
                             QLatin1String(c.trecho), QStringLiteral("--vezes"), QString::number(c.vezes),
                             QStringLiteral("--status"), QString::number(c.status), QStringLiteral("--codigo"),
                             QLatin1String(c.codigo)});
        ASSERT_TRUE(relay.ok()) << relay.Erros().toStdString();
        const QString bucket = Bucket();
        const QByteArray bytes = Aleatorio(c.tamanho, 9);
        PedidoS3 p = ContaParS3(bucket);
        p.url = QStringLiteral("http://127.0.0.1:%1").arg(relay.porta());
        p.arquivo = Arquivo(QStringLiteral("DADOS-01-12-2026-0300.bkp.zip"), bytes);
        p.limiteMultipart = 5 * MiB;
        p.tamanhoParte = 5 * MiB;
        qint64 contado = 0;
        p.progresso = [&](qint64 feito, qint64) {
            EXPECT_GE(feito, contado) << "never backwards, also when a part goes again";
            contado = feito;
        };
        const ResultadoTransferencia r = EnviaS3(p);
        EXPECT_EQ(r.ok, c.ok) << r.motivo.toStdString();
        int pedidos = 0;
        for (const QString& linha : relay.Erros().split(QLatin1Char('\n')))
            if (linha.startsWith(QLatin1String("PEDIDO PUT ")) && linha.contains(QLatin1String(c.trecho)))
                ++pedidos;
        EXPECT_EQ(pedidos, c.pedidos) << relay.Erros().toStdString();
        if (c.ok) {
            const std::optional<QByteArray> guardado = ObjetoS3(bucket, QStringLiteral("DADOS-01-12-2026-0300.bkp.zip"));
            ASSERT_TRUE(guardado.has_value());
            EXPECT_TRUE(*guardado == bytes) << "byte-identical";
            EXPECT_EQ(contado, c.tamanho);
        } else {
            EXPECT_TRUE(r.motivo.startsWith(QLatin1String(c.motivo))) << r.motivo.toStdString();
            EXPECT_TRUE(r.motivo.contains(QLatin1String(c.codigo))) << r.motivo.toStdString();
            EXPECT_EQ(r.motivo.contains(QStringLiteral("(%1 tentativas)").arg(c.pedidos)), c.pedidos > 1)
                << r.motivo.toStdString();
            EXPECT_EQ(ChavesS3(bucket), QStringList{});
        }
        EXPECT_EQ(EnviosEmAberto(bucket), 0);
    }
}

// With S3Bloqueio each write carries COMPLIANCE and its date, in one request or
// in parts: the server keeps the date, refuses to delete the version, and the
// account's deletion answers "locked" and leaves it.
TEST_F(S3, ArquivoBloqueadoSobreviveAoDelete)
{
    for (const bool emPartes : {false, true}) {
        SCOPED_TRACE(emPartes ? "in parts" : "one request");
        const QString bucket = Bucket(true);
        const QString nome = QStringLiteral("DADOS-01-12-2026-0300.bkp.zip");
        const QByteArray bytes = Aleatorio(emPartes ? 11 * MiB : 2000, 6);
        PedidoS3 p = ContaParS3(bucket);
        p.arquivo = Arquivo(nome, bytes);
        p.bloqueioDias = 3;
        p.limiteMultipart = 5 * MiB;
        p.tamanhoParte = 5 * MiB;
        const QDateTime antes = QDateTime::currentDateTimeUtc();
        const ResultadoTransferencia r = EnviaS3(p);
        ASSERT_TRUE(r.ok) << r.motivo.toStdString();

        const RespostaCurlS3 cabeca = CurlS3(QStringLiteral("HEAD"), QLatin1Char('/') + bucket + QLatin1Char('/') + nome);
        ASSERT_EQ(cabeca.status, 200);
        EXPECT_EQ(Cabecalho(cabeca.cabecalhos, QStringLiteral("x-amz-object-lock-mode")), QStringLiteral("COMPLIANCE"));
        const QDateTime ate = QDateTime::fromString(Cabecalho(cabeca.cabecalhos, QStringLiteral("x-amz-object-lock-retain-until-date")),
                                                    Qt::ISODateWithMs);
        ASSERT_TRUE(ate.isValid()) << cabeca.cabecalhos.constData();
        EXPECT_GE(ate, antes.addDays(3).addSecs(-2));
        EXPECT_LE(ate, QDateTime::currentDateTimeUtc().addDays(3).addSecs(2));

        // The version itself cannot go, not even with the writer's own keys.
        const QString versao = Cabecalho(cabeca.cabecalhos, QStringLiteral("x-amz-version-id"));
        ASSERT_FALSE(versao.isEmpty());
        const RespostaCurlS3 apagado = CurlS3(QStringLiteral("DELETE"), QLatin1Char('/') + bucket + QLatin1Char('/') + nome
                                                                           + QStringLiteral("?versionId=") + versao);
        EXPECT_EQ(apagado.status, 403) << apagado.corpo.constData();
        const ResultadoTransferencia recusa = ContaS3(p).apaga(PeloNome(nome));
        EXPECT_FALSE(recusa.ok);
        EXPECT_TRUE(recusa.bloqueado) << recusa.motivo.toStdString();
        EXPECT_TRUE(recusa.motivo.contains(ate.toString(QStringLiteral("dd/MM/yyyy")))) << recusa.motivo.toStdString();
        const std::optional<QByteArray> guardado = ObjetoS3(bucket, nome);
        ASSERT_TRUE(guardado.has_value());
        EXPECT_TRUE(*guardado == bytes);
        EXPECT_EQ(EnviosEmAberto(bucket), 0);
    }
}

// A bucket made without Object Lock cannot keep a locked copy: the stage fails
// with the sentence that says so, before anything is sent.
TEST_F(S3, BucketSemBloqueioFalhaComAFrase)
{
    const QString bucket = Bucket(false);
    PedidoS3 p = ContaParS3(bucket);
    p.arquivo = Arquivo(QStringLiteral("DADOS-01-12-2026-0300.bkp.zip"), Aleatorio(1000, 8));
    p.bloqueioDias = 30;
    const ResultadoTransferencia r = EnviaS3(p);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.motivo, FraseSemBloqueio(bucket));
    EXPECT_TRUE(r.motivo.contains(QStringLiteral("não tem bloqueio de objetos (Object Lock) ativado"))) << r.motivo.toStdString();
    EXPECT_EQ(ChavesS3(bucket), QStringList{});
}

// The settings tool's test: it writes, reads back and deletes an object, leaves
// nothing, and says whether the bucket has Object Lock.
TEST_F(S3, ProvaDaContaNaoDeixaNadaEDizSeHaBloqueio)
{
    for (const bool bloqueio : {false, true}) {
        SCOPED_TRACE(bloqueio ? "with Object Lock" : "plain");
        const QString bucket = Bucket(bloqueio);
        PedidoS3 p = ContaParS3(bucket);
        p.prefixo = QStringLiteral("copias");
        const ProvaS3 prova = ProvaContaS3(p);
        EXPECT_TRUE(prova.resultado.ok) << prova.resultado.motivo.toStdString();
        EXPECT_TRUE(prova.bloqueio.consultado) << prova.bloqueio.motivo.toStdString();
        EXPECT_EQ(prova.bloqueio.ativo, bloqueio);
        EXPECT_EQ(ChavesS3(bucket), QStringList{});
        const RespostaCurlS3 versoes = CurlS3(QStringLiteral("GET"), QLatin1Char('/') + bucket + QStringLiteral("?versions="));
        EXPECT_FALSE(versoes.corpo.contains("<Version>")) << "no version left behind: " << versoes.corpo.constData();
    }
    PedidoS3 errado = ContaParS3(Bucket());
    errado.segredo = "outroSegredo";
    const ProvaS3 recusada = ProvaContaS3(errado);
    EXPECT_FALSE(recusada.resultado.ok);
    EXPECT_TRUE(recusada.resultado.motivo.contains(QLatin1String("SignatureDoesNotMatch"))) << recusada.resultado.motivo.toStdString();
}

// "Testar nuvem" (the window's button and Zozedad --testar nuvem): the account
// works, and whether the bucket can keep the locked copies S3Bloqueio asks for.
TEST_F(S3, TestarNuvemDizSeOBucketTemBloqueio)
{
    const Verificacao* nuvem = nullptr;
    for (const Verificacao& v : Verificacoes())
        if (std::strcmp(v.nome, "nuvem") == 0)
            nuvem = &v;
    ASSERT_NE(nuvem, nullptr);
    EXPECT_EQ(nuvem->aba, AbaConfiguracao::Nuvem);
    EXPECT_STREQ(nuvem->legenda, "&Testar nuvem");
    const struct {
        const char* caso;
        bool bucketBloqueado;
        int dias;
        bool ok;
        const char* texto;
    } casos[] = {
        {"locked bucket", true, 5, true, "O bucket tem bloqueio de objetos (Object Lock) ativado."},
        {"plain bucket, no lock asked", false, 0, true, "O bucket não tem bloqueio de objetos (Object Lock)"},
        {"plain bucket, lock asked", false, 5, false, "Falha na conexão S3: o bucket \""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString bucket = Bucket(c.bucketBloqueado);
        Configuracao cfg;
        cfg.S3URL = UrlParS3();
        cfg.S3Bucket = bucket;
        cfg.S3Prefixo = QStringLiteral("copias");
        cfg.S3Chave = QLatin1String(ChaveParS3);
        cfg.S3Segredo = SegredoParS3;
        cfg.S3Bloqueio = c.dias;
        const RespostaTeste r = nuvem->testa(cfg);
        EXPECT_EQ(r.ok, c.ok) << r.texto.toStdString();
        EXPECT_TRUE(r.texto.contains(QString::fromUtf8(c.texto))) << r.texto.toStdString();
        if (c.ok) {
            EXPECT_TRUE(r.texto.startsWith(QStringLiteral("Conexão S3 OK: bucket \"%1\" em %2, pasta \"copias/\".")
                                               .arg(bucket, UrlParS3())))
                << r.texto.toStdString();
        }
        EXPECT_EQ(ChavesS3(bucket), QStringList{}) << "nothing left in the bucket";
    }

    // A bucket name that would lead the request into a real bucket is refused
    // by the settings' own rule before any request.
    const QString bucket = Bucket();
    Configuracao cfg;
    cfg.S3URL = UrlParS3();
    cfg.S3Bucket = QStringLiteral("../") + bucket;
    cfg.S3Chave = QLatin1String(ChaveParS3);
    cfg.S3Segredo = SegredoParS3;
    const RespostaTeste r = nuvem->testa(cfg);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.texto, QStringLiteral("Falha na conexão S3: o nome do bucket \"../%1\" não pode ter \"/\": a pasta dentro dele vai em "
                                      "\"Pasta no bucket\" (S3Prefixo).")
                           .arg(bucket));
}

// After a verified upload the destination keeps the newest FTPCopias archives of
// this database in its folder; other databases' archives, the user's own
// objects, a subfolder's and the bucket root's are not touched.
TEST_F(S3, PodaSoApagaOsArquivosVelhosDoBanco)
{
    const QString bucket = Bucket();
    const QStringList velhos{QStringLiteral("copias/DADOS-31-12-2023-2300.bkp.zip"), QStringLiteral("copias/DADOS-15-03-2024-1200.bkp.zip")};
    const QStringList ficam{QStringLiteral("copias/DADOS-01-06-2024-0100.bkp.zip"),
                            QStringLiteral("copias/OUTRO-01-01-2020-0000.bkp.zip"),
                            QStringLiteral("copias/dados-01-01-2020-0000.bkp.zip"),
                            QStringLiteral("copias/notas.txt"),
                            QStringLiteral("copias/antigos/DADOS-01-01-2019-0000.bkp.zip"),
                            QStringLiteral("DADOS-01-01-2019-0000.bkp.zip"),
                            QStringLiteral("copias-velhas/DADOS-01-01-2019-0000.bkp.zip")};
    for (const QString& k : velhos + ficam)
        ASSERT_TRUE(PoeObjetoS3(bucket, k, k.toUtf8()));
    Configuracao cfg;
    cfg.Origem = QStringLiteral("/dados/DADOS.FDB");
    cfg.S3URL = UrlParS3();
    cfg.S3Bucket = bucket;
    cfg.S3Prefixo = QStringLiteral("copias");
    cfg.S3Chave = QLatin1String(ChaveParS3);
    cfg.S3Segredo = SegredoParS3;
    cfg.FTPCopias = 2;
    const QString config = PastaTeste(dir, QStringLiteral("programa")) + QStringLiteral("/CONFIG.ini");
    GravaConfiguracao(config, cfg);
    const QString enviado = Arquivo(QStringLiteral("DADOS-10-05-2024-0300.bkp.zip"), Aleatorio(5000, 9));
    SemProgresso progresso;
    const StatusCopia s = DestinoS3(config).envia(enviado, progresso);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.texto, QStringLiteral("S3 OK"));
    QStringList esperadas = ficam + QStringList{QStringLiteral("copias/DADOS-10-05-2024-0300.bkp.zip")};
    esperadas.sort();
    EXPECT_EQ(ChavesS3(bucket), esperadas);
}

// The endpoint and bucket make the address: path style unless the host already
// names the bucket; folders and names reach the server encoded as the signature
// encodes them.
TEST(EnderecoS3, EstiloDeCaminhoOuDeHost)
{
    const struct {
        QString url, bucket, prefixo, nome;
        std::optional<QByteArray> esperado;
    } casos[] = {
        {QStringLiteral("https://s3.eu-central-1.amazonaws.com"), QStringLiteral("copias"), QString(), QStringLiteral("A B.zip"),
         QByteArray("https://s3.eu-central-1.amazonaws.com:443/copias/A%20B.zip")},
        {QStringLiteral("https://copias.s3.eu-central-1.amazonaws.com/"), QStringLiteral("copias"), QStringLiteral("/loja/"),
         QStringLiteral("Cópia.zip"), QByteArray("https://copias.s3.eu-central-1.amazonaws.com:443/loja/C%C3%B3pia.zip")},
        {QStringLiteral("http://127.0.0.1:9000"), QStringLiteral("b"), QStringLiteral("a/b"), QStringLiteral("x+y.zip"),
         QByteArray("http://127.0.0.1:9000/b/a/b/x%2By.zip")},
        {QStringLiteral("ftp://127.0.0.1"), QStringLiteral("b"), QString(), QStringLiteral("x"), std::nullopt},
        {QStringLiteral("s3.amazonaws.com"), QStringLiteral("b"), QString(), QStringLiteral("x"), std::nullopt},
        {QStringLiteral("https://s3.amazonaws.com"), QString(), QString(), QStringLiteral("x"), std::nullopt},
        // A bucket or folder typed into the address is refused, never dropped.
        {QStringLiteral("https://s3.amazonaws.com/copias"), QStringLiteral("copias"), QString(), QStringLiteral("x"), std::nullopt},
        {QStringLiteral("https://s3.amazonaws.com/?versao=2"), QStringLiteral("b"), QString(), QStringLiteral("x"), std::nullopt},
        {QStringLiteral("https://chave:segredo@s3.amazonaws.com"), QStringLiteral("b"), QString(), QStringLiteral("x"), std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.url.toStdString());
        PedidoS3 p;
        p.url = c.url;
        p.bucket = c.bucket;
        p.prefixo = c.prefixo;
        EXPECT_EQ(UrlS3(p, ChaveDoObjeto(p, c.nome)), c.esperado);
    }
}

// Parts of 16 to 64 MiB, never more than 10 000 of them.
TEST(EnderecoS3, TamanhoDasPartes)
{
    PedidoS3 p;
    EXPECT_EQ(TamanhoDaParte(p, 200 * MiB), 16 * MiB);
    EXPECT_EQ(TamanhoDaParte(p, 10000 * 16 * MiB), 16 * MiB);
    EXPECT_EQ(TamanhoDaParte(p, 10000 * 16 * MiB + 1), 17 * MiB);
    EXPECT_EQ(TamanhoDaParte(p, 10000 * 80 * MiB), 64 * MiB);
    p.tamanhoParte = 5 * MiB;
    EXPECT_EQ(TamanhoDaParte(p, 200 * MiB), 5 * MiB);
}

}  // namespace
