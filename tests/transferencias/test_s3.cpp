// The object storage transport against a real S3 server on loopback (Ceph's
// RADOS Gateway, which checks Signature V4 and enforces Object Lock), each test
// in a bucket of its own; what the server kept is read back with curl.
#include "apoio/DestinoDoArquivo.h"
#include "apoio/Arquivos.h"
#include "apoio/ParS3.h"
#include "apoio/Processos.h"
#include "apoio/Servidores.h"
#include "configuracao/Configuracao.h"
#include "core/Verificacoes.h"
#include "destinos/s3/DestinoS3.h"
#include "destinos/PodaDestino.h"
#include "retencao/Retencao.h"
#include "plataforma/Pausa.h"
#include "progresso/SaidaProgresso.h"
#include "destinos/s3/BloqueioS3.h"
#include "destinos/s3/ContaS3.h"
#include "destinos/s3/EnvioS3.h"
#include "destinos/s3/ProvaContaS3.h"
#include "apoio/TextoDaFalha.h"
#include "destinos/s3/RequisicaoS3.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>
#include <QFileInfo>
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

// The keys of those open uploads, sorted, and when each started.
QMap<QString, QDateTime> EnviosAbertos(const QString& bucket)
{
    const RespostaCurlS3 r = CurlS3(QStringLiteral("GET"), QLatin1Char('/') + bucket + QStringLiteral("?uploads="));
    EXPECT_EQ(r.status, 200) << r.corpo.constData();
    QMap<QString, QDateTime> abertos;
    static const QRegularExpression envio(QStringLiteral("<Upload><Key>([^<]*)</Key>.*?<Initiated>([^<]*)</Initiated>"));
    for (auto m = envio.globalMatch(QString::fromUtf8(r.corpo)); m.hasNext();) {
        const auto achado = m.next();
        abertos.insert(achado.captured(1), QDateTime::fromString(achado.captured(2), Qt::ISODateWithMs));
    }
    return abertos;
}

// An upload in parts started by curl and left open; its start as the server
// keeps it.
QDateTime IniciaEnvioS3(const QString& bucket, const QString& chave)
{
    const RespostaCurlS3 r = CurlS3(QStringLiteral("POST"), QLatin1Char('/') + bucket + QLatin1Char('/') + chave + QStringLiteral("?uploads="));
    EXPECT_EQ(r.status, 200) << r.corpo.constData();
    return EnviosAbertos(bucket).value(chave);
}

QString Caminho(const QString& bucket, const QString& chave)
{
    return QLatin1Char('/') + bucket + QLatin1Char('/') + QString::fromLatin1(chave.toUtf8().toPercentEncoding("/"));
}

// Stores `bytes` as a new version of the object by curl; the version's id.
QString PoeVersaoS3(const QString& bucket, const QString& chave, const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("objeto"));
    EXPECT_TRUE(GravaArquivo(arquivo, bytes));
    const RespostaCurlS3 r = CurlS3(QStringLiteral("PUT"), Caminho(bucket, chave), {}, arquivo);
    EXPECT_EQ(r.status, 200) << r.corpo.constData();
    return Cabecalho(r.cabecalhos, QStringLiteral("x-amz-version-id"));
}

// A plain DELETE by curl, as anyone holding the keys can send: on a bucket that
// keeps versions it lays a delete marker over the name.
void ApagaPorFora(const QString& bucket, const QString& chave)
{
    const RespostaCurlS3 r = CurlS3(QStringLiteral("DELETE"), Caminho(bucket, chave));
    EXPECT_EQ(r.status, 204) << r.corpo.constData();
    EXPECT_EQ(Cabecalho(r.cabecalhos, QStringLiteral("x-amz-delete-marker")), QStringLiteral("true"));
}

QByteArray Md5Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// The bucket's rule that locks every version written without a lock of its own.
void PoeRetencaoPadrao(const QString& bucket, const char* modo, int dias)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("regra.xml"));
    const QByteArray regra = "<ObjectLockConfiguration xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                             "<ObjectLockEnabled>Enabled</ObjectLockEnabled><Rule><DefaultRetention><Mode>"
        + QByteArray(modo) + "</Mode><Days>" + QByteArray::number(dias) + "</Days></DefaultRetention></Rule></ObjectLockConfiguration>";
    ASSERT_TRUE(GravaArquivo(arquivo, regra));
    const RespostaCurlS3 r = CurlS3(QStringLiteral("PUT"), QLatin1Char('/') + bucket + QStringLiteral("?object-lock="),
                                    {QStringLiteral("-H"), QStringLiteral("Content-MD5: ")
                                         + QString::fromLatin1(QCryptographicHash::hash(regra, QCryptographicHash::Md5).toBase64())},
                                    arquivo);
    ASSERT_EQ(r.status, 200) << r.corpo.constData();
}

// The settings of an account on the peer's `bucket`, folder "copias", for the
// database DADOS.
Configuracao ContaDados(const QString& bucket)
{
    Configuracao cfg;
    cfg.Origem = QStringLiteral("/dados/DADOS.FDB");
    cfg.S3.S3URL = UrlParS3();
    cfg.S3.S3Bucket = bucket;
    cfg.S3.S3Prefixo = QStringLiteral("copias");
    cfg.S3.S3Chave = QLatin1String(ChaveParS3);
    cfg.S3.S3Segredo = SegredoParS3;
    return cfg;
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

    // The pauses before a request goes again, as asked: none is waited.
    QList<int> pausas;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = PastaTeste(dir, QStringLiteral("local"));
        DefinePausa([this](int ms) { pausas << ms; });
    }

    void TearDown() override { DefinePausa({}); }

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
        ASSERT_TRUE(r.ok()) << TextoDaFalha(r).toStdString();
        const std::optional<QByteArray> guardado = ObjetoS3(bucket, c.chave);
        ASSERT_TRUE(guardado.has_value());
        EXPECT_TRUE(*guardado == bytes) << "byte-identical";
        EXPECT_EQ(ChavesS3(bucket), QStringList{c.chave});
        // What was stored, as the server names it: a bucket without versions
        // has none to name.
        const RespostaCurlS3 cabeca = CurlS3(QStringLiteral("HEAD"), Caminho(bucket, c.chave));
        EXPECT_EQ(r->etag, Cabecalho(cabeca.cabecalhos, QStringLiteral("etag")).remove(QLatin1Char('"')).toLatin1());
        EXPECT_FALSE(r->etag.isEmpty());
        EXPECT_EQ(r->versao, QString());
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
    ASSERT_TRUE(r.ok()) << TextoDaFalha(r).toStdString();
    EXPECT_TRUE(ObjetoS3(bucket, QStringLiteral("copias/DADOS-01-12-2026-0300.bkp.zip")) == bytes);

    ContaS3 conta(p);
    const ListagemRemota lista = conta.lista();
    ASSERT_TRUE(lista.resultado.ok()) << TextoDaFalha(lista.resultado).toStdString();
    ASSERT_EQ(lista.arquivos.size(), 1);
    EXPECT_EQ(lista.arquivos.first().nome, QStringLiteral("DADOS-01-12-2026-0300.bkp.zip"));
    EXPECT_EQ(lista.arquivos.first().tamanho, bytes.size());
    const QString buscado = pasta + QStringLiteral("/buscado.zip");
    const ResultadoTransferencia busca = conta.busca(PeloNome(QStringLiteral("DADOS-01-12-2026-0300.bkp.zip")), buscado, {});
    ASSERT_TRUE(busca.ok()) << TextoDaFalha(busca).toStdString();
    EXPECT_TRUE(LeArquivo(buscado) == bytes);
    const ResultadoTransferencia apagado = conta.apaga(PeloNome(QStringLiteral("DADOS-01-12-2026-0300.bkp.zip")));
    ASSERT_TRUE(apagado.ok()) << TextoDaFalha(apagado).toStdString();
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
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(TextoDaFalha(r).contains(QLatin1String(c.codigo))) << TextoDaFalha(r).toStdString();
            EXPECT_TRUE(TextoDaFalha(r).contains(QString::fromUtf8(c.frase))) << TextoDaFalha(r).toStdString();
            const ListagemRemota lista = ContaS3(p).lista();
            EXPECT_FALSE(lista.resultado.ok());
            EXPECT_TRUE(TextoDaFalha(lista.resultado).contains(QLatin1String(c.codigo))) << TextoDaFalha(lista.resultado).toStdString();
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
    const QString motivo = MotivoS3(p, resposta).texto();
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
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(TextoDaFalha(r).contains(QLatin1String("EntityTooSmall"))) << TextoDaFalha(r).toStdString();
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
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(TextoDaFalha(r).contains(p.arquivo)) << TextoDaFalha(r).toStdString();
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
        {"part busy for good", 11 * MiB, "partNumber=2&", 99, 503, "SlowDown", false, 3,
         "parte 2: o servidor está sobrecarregado e pediu menos pedidos por vez (SlowDown"},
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
        pausas.clear();
        const ResultadoTransferencia r = EnviaS3(p);
        EXPECT_EQ(r.ok(), c.ok) << TextoDaFalha(r).toStdString();
        EXPECT_EQ(pausas, QList<int>({1000, 3000}).mid(0, c.pedidos - 1)) << "1 s, then 3 s";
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
            EXPECT_TRUE(TextoDaFalha(r).startsWith(QString::fromUtf8(c.motivo))) << TextoDaFalha(r).toStdString();
            EXPECT_TRUE(TextoDaFalha(r).contains(QLatin1String(c.codigo))) << TextoDaFalha(r).toStdString();
            EXPECT_EQ(TextoDaFalha(r).contains(QStringLiteral("(%1 tentativas)").arg(c.pedidos)), c.pedidos > 1)
                << TextoDaFalha(r).toStdString();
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
        ASSERT_TRUE(r.ok()) << TextoDaFalha(r).toStdString();

        const RespostaCurlS3 cabeca = CurlS3(QStringLiteral("HEAD"), QLatin1Char('/') + bucket + QLatin1Char('/') + nome);
        ASSERT_EQ(cabeca.status, 200);
        EXPECT_EQ(Cabecalho(cabeca.cabecalhos, QStringLiteral("x-amz-object-lock-mode")), QStringLiteral("COMPLIANCE"));
        const QDateTime ate = QDateTime::fromString(Cabecalho(cabeca.cabecalhos, QStringLiteral("x-amz-object-lock-retain-until-date")),
                                                    Qt::ISODateWithMs);
        ASSERT_TRUE(ate.isValid()) << cabeca.cabecalhos.constData();
        EXPECT_GE(ate, antes.addDays(3).addSecs(-2));
        EXPECT_LE(ate, QDateTime::currentDateTimeUtc().addDays(3).addSecs(2));

        // The upload names the version it stored and its ETag, and the
        // retention that follows keeps them for the run to record.
        const QString versao = Cabecalho(cabeca.cabecalhos, QStringLiteral("x-amz-version-id"));
        ASSERT_FALSE(versao.isEmpty());
        EXPECT_EQ(r->versao, versao);
        EXPECT_EQ(r->etag, Cabecalho(cabeca.cabecalhos, QStringLiteral("etag")).remove(QLatin1Char('"')).toLatin1());
        ContaS3 pasta(p);
        const ResultadoTransferencia retido = RetemAposEnvio(r, pasta, {QStringLiteral("DADOS"), 1, nome, 0, 0, 0});
        EXPECT_EQ(retido->versao, versao);
        EXPECT_EQ(retido->etag, r->etag);

        // The version itself cannot go, not even with the writer's own keys.
        const RespostaCurlS3 apagado = CurlS3(QStringLiteral("DELETE"), QLatin1Char('/') + bucket + QLatin1Char('/') + nome
                                                                           + QStringLiteral("?versionId=") + versao);
        EXPECT_EQ(apagado.status, 403) << apagado.corpo.constData();
        const ResultadoTransferencia recusa = ContaS3(p).apaga(PeloNome(nome));
        EXPECT_FALSE(recusa.ok());
        EXPECT_EQ(recusa.falha().tipo, TipoFalha::Bloqueado) << TextoDaFalha(recusa).toStdString();
        // The server's own words stay apart from the sentence that gives the date.
        const QString codigo = TextoXml(apagado.corpo, QLatin1StringView("Code"));
        ASSERT_FALSE(codigo.isEmpty()) << apagado.corpo.constData();
        EXPECT_TRUE(recusa.falha().original.startsWith(codigo)) << recusa.falha().original.toStdString();
        EXPECT_FALSE(recusa.falha().frase.contains(codigo)) << recusa.falha().frase.toStdString();
        EXPECT_TRUE(TextoDaFalha(recusa).contains(ate.toString(QStringLiteral("dd/MM/yyyy")))) << TextoDaFalha(recusa).toStdString();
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
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(TextoDaFalha(r), FraseSemBloqueio(bucket));
    EXPECT_TRUE(TextoDaFalha(r).contains(QStringLiteral("não tem bloqueio de objetos (Object Lock) ativado"))) << TextoDaFalha(r).toStdString();
    EXPECT_EQ(ChavesS3(bucket), QStringList{});
}

// The settings tool's test: it writes, reads back and deletes an object, leaves
// nothing, and says whether the bucket has Object Lock. On a bucket whose
// default retention would lock any object it wrote, it writes none: one part of
// an upload, checked and discarded, leaves nothing either.
TEST_F(S3, ProvaDaContaNaoDeixaNadaEDizSeHaBloqueio)
{
    const struct {
        const char* caso;
        bool bloqueio;
        const char* modoPadrao;  // the bucket's default retention; null: none
        FormaProvaS3 forma;
    } casos[] = {
        {"plain", false, nullptr, FormaProvaS3::Objeto},
        {"with Object Lock", true, nullptr, FormaProvaS3::Objeto},
        {"default retention, COMPLIANCE", true, "COMPLIANCE", FormaProvaS3::Parte},
        {"default retention, GOVERNANCE", true, "GOVERNANCE", FormaProvaS3::Parte},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString bucket = Bucket(c.bloqueio);
        if (c.modoPadrao)
            PoeRetencaoPadrao(bucket, c.modoPadrao, 1);
        PedidoS3 p = ContaParS3(bucket);
        p.prefixo = QStringLiteral("copias");
        const ProvaS3 prova = ProvaContaS3(p);
        EXPECT_TRUE(prova.resultado.ok()) << TextoDaFalha(prova.resultado).toStdString();
        EXPECT_EQ(prova.forma, c.forma);
        EXPECT_TRUE(prova.bloqueio.consultado) << prova.bloqueio.motivo.texto().toStdString();
        EXPECT_EQ(prova.bloqueio.ativo, c.bloqueio);
        EXPECT_EQ(prova.bloqueio.padrao.modo, QLatin1String(c.modoPadrao ? c.modoPadrao : ""));
        EXPECT_EQ(prova.bloqueio.padrao.dias, c.modoPadrao ? 1 : 0);
        EXPECT_EQ(ChavesS3(bucket), QStringList{});
        const RespostaCurlS3 versoes = CurlS3(QStringLiteral("GET"), QLatin1Char('/') + bucket + QStringLiteral("?versions="));
        EXPECT_FALSE(versoes.corpo.contains("<Version>")) << "no version left behind: " << versoes.corpo.constData();
        EXPECT_FALSE(versoes.corpo.contains("<DeleteMarker>")) << "no marker either: " << versoes.corpo.constData();
        EXPECT_EQ(EnviosEmAberto(bucket), 0) << "no upload left open";
    }
    PedidoS3 errado = ContaParS3(Bucket());
    errado.segredo = "outroSegredo";
    const ProvaS3 recusada = ProvaContaS3(errado);
    EXPECT_FALSE(recusada.resultado.ok());
    EXPECT_TRUE(TextoDaFalha(recusada.resultado).contains(QLatin1String("SignatureDoesNotMatch"))) << TextoDaFalha(recusada.resultado).toStdString();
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
    EXPECT_STREQ(nuvem->aba.nome, "abaNuvem");
    EXPECT_STREQ(nuvem->legenda, "&Testar nuvem");
    const struct {
        const char* caso;
        bool bucketBloqueado;
        int retencaoPadrao;  // days of the bucket's default retention (COMPLIANCE)
        int dias;
        bool ok;
        const char* texto;
    } casos[] = {
        {"locked bucket", true, 0, 5, true, "O bucket tem bloqueio de objetos (Object Lock) ativado."},
        {"locked bucket with a default retention", true, 3, 0, true,
         "O bucket tem retenção padrão de 3 dias (COMPLIANCE): todo arquivo gravado nele fica bloqueado."},
        {"plain bucket, no lock asked", false, 0, 0, true, "O bucket não tem bloqueio de objetos (Object Lock)"},
        {"plain bucket, lock asked", false, 0, 5, false, "Falha na conexão S3: o bucket \""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString bucket = Bucket(c.bucketBloqueado);
        if (c.retencaoPadrao > 0)
            PoeRetencaoPadrao(bucket, "COMPLIANCE", c.retencaoPadrao);
        Configuracao cfg;
        cfg.S3.S3URL = UrlParS3();
        cfg.S3.S3Bucket = bucket;
        cfg.S3.S3Prefixo = QStringLiteral("copias");
        cfg.S3.S3Chave = QLatin1String(ChaveParS3);
        cfg.S3.S3Segredo = SegredoParS3;
        cfg.S3.S3Bloqueio = c.dias;
        const RespostaTeste r = nuvem->testa(cfg, {});
        EXPECT_EQ(r.ok, c.ok) << r.texto.toStdString();
        EXPECT_TRUE(r.texto.contains(QString::fromUtf8(c.texto))) << r.texto.toStdString();
        if (c.ok) {
            EXPECT_TRUE(r.texto.startsWith(QStringLiteral("Conexão S3 OK: bucket \"%1\" em %2, pasta \"copias/\".")
                                               .arg(bucket, UrlParS3())))
                << r.texto.toStdString();
        }
        EXPECT_EQ(ChavesS3(bucket), QStringList{}) << "nothing left in the bucket";
        EXPECT_FALSE(CurlS3(QStringLiteral("GET"), QLatin1Char('/') + bucket + QStringLiteral("?versions=")).corpo.contains("<Version>"));
        EXPECT_EQ(EnviosEmAberto(bucket), 0);
    }

    // A bucket name that would lead the request into a real bucket is refused
    // by the settings' own rule before any request.
    const QString bucket = Bucket();
    Configuracao cfg;
    cfg.S3.S3URL = UrlParS3();
    cfg.S3.S3Bucket = QStringLiteral("../") + bucket;
    cfg.S3.S3Chave = QLatin1String(ChaveParS3);
    cfg.S3.S3Segredo = SegredoParS3;
    const RespostaTeste r = nuvem->testa(cfg, {});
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
    cfg.S3.S3URL = UrlParS3();
    cfg.S3.S3Bucket = bucket;
    cfg.S3.S3Prefixo = QStringLiteral("copias");
    cfg.S3.S3Chave = QLatin1String(ChaveParS3);
    cfg.S3.S3Segredo = SegredoParS3;
    cfg.Ftp.FTPCopias = 2;
    cfg.S3.S3Copias = 2;
    const QString config = PastaTeste(dir, QStringLiteral("programa")) + QStringLiteral("/CONFIG.ini");
    EXPECT_TRUE(GravaConfiguracao(config, cfg).ok());
    const QString enviado = Arquivo(QStringLiteral("DADOS-10-05-2024-0300.bkp.zip"), Aleatorio(5000, 9));
    SemProgresso progresso;
    DestinoS3 destino(config);
    const StatusCopia s = PodaAposEnvio(destino, destino.envia(enviado, progresso), QFileInfo(enviado).fileName());
    EXPECT_TRUE(s.ok());
    EXPECT_EQ(s.texto, QStringLiteral("S3 OK"));
    QStringList esperadas = ficam + QStringList{QStringLiteral("copias/DADOS-10-05-2024-0300.bkp.zip")};
    esperadas.sort();
    EXPECT_EQ(ChavesS3(bucket), esperadas);
}

// Whoever holds the keys can send a plain DELETE for each archive of a locked
// bucket: the locked versions stay, hidden behind delete markers. The listing
// still shows each archive, hidden, with its version and the end of its lock;
// the fetch by version brings the original bytes back; deleting the version is
// refused as locked, with its date.
TEST_F(S3, ArquivosEscondidosPorMarcasSeguemNaLista)
{
    const QString bucket = Bucket(true);
    Configuracao cfg = ContaDados(bucket);
    cfg.S3.S3Bloqueio = 2;
    const QString config = PastaTeste(dir, QStringLiteral("programa")) + QStringLiteral("/CONFIG.ini");
    EXPECT_TRUE(GravaConfiguracao(config, cfg).ok());
    const QStringList nomes{QStringLiteral("DADOS-01-12-2026-0300.bkp.zip"), QStringLiteral("DADOS-02-12-2026-0300.bkp.zip")};
    QMap<QString, QByteArray> bytes;
    QMap<QString, QString> versoes;
    const QDateTime antes = QDateTime::currentDateTimeUtc();
    for (const QString& nome : nomes) {
        bytes[nome] = Aleatorio(3000 + bytes.size(), quint32(bytes.size()));
        const ResultadoTransferencia r = EnviaS3(PedidoS3De(cfg.S3, Arquivo(nome, bytes[nome])));
        ASSERT_TRUE(r.ok()) << TextoDaFalha(r).toStdString();
        ASSERT_FALSE(r->versao.isEmpty());
        versoes[nome] = r->versao;
    }
    const QDateTime depois = QDateTime::currentDateTimeUtc();
    for (const QString& nome : nomes)
        ApagaPorFora(bucket, QStringLiteral("copias/") + nome);
    ASSERT_EQ(ChavesS3(bucket), QStringList{}) << "a listing of the current objects sees nothing";

    DestinoS3 destino(config);
    const ListagemDestino lista = destino.lista();
    ASSERT_TRUE(lista.resultado.ok()) << TextoDaFalha(lista.resultado).toStdString();
    ASSERT_EQ(lista.arquivos.size(), 2);
    EXPECT_EQ(lista.arquivos[0].nome.nome, nomes[1]) << "newest first";
    EXPECT_EQ(lista.arquivos[1].nome.nome, nomes[0]);
    for (const ArquivoNoDestino& a : lista.arquivos) {
        SCOPED_TRACE(a.nome.nome.toStdString());
        EXPECT_EQ(a.tamanho, bytes[a.nome.nome].size());
        EXPECT_EQ(a.versao.id, versoes[a.nome.nome]);
        EXPECT_TRUE(a.versao.oculta);
        EXPECT_FALSE(a.versao.sobrescrita);
        EXPECT_EQ(a.versao.etag, Md5Hex(bytes[a.nome.nome]));
        EXPECT_GE(a.versao.gravadaEm, antes.addSecs(-2));
        EXPECT_LE(a.versao.gravadaEm, depois.addSecs(2));
        ASSERT_TRUE(a.versao.bloqueadaAte.isValid()) << "the lock is asked of each version";
        EXPECT_GE(a.versao.bloqueadaAte, antes.addDays(2).addSecs(-2));
        EXPECT_LE(a.versao.bloqueadaAte, depois.addDays(2).addSecs(2));

        const QString buscado = pasta + QStringLiteral("/buscado.zip");
        const ResultadoTransferencia busca = destino.busca(a.remoto(), buscado, {});
        ASSERT_TRUE(busca.ok()) << TextoDaFalha(busca).toStdString();
        EXPECT_TRUE(LeArquivo(buscado) == bytes[a.nome.nome]) << "the original, by its version";

        const ResultadoTransferencia apagado = destino.apaga(a.remoto());
        EXPECT_FALSE(apagado.ok());
        EXPECT_EQ(apagado.falha().tipo, TipoFalha::Bloqueado) << TextoDaFalha(apagado).toStdString();
        EXPECT_TRUE(TextoDaFalha(apagado).contains(a.versao.bloqueadaAte.toString(QStringLiteral("dd/MM/yyyy")))) << TextoDaFalha(apagado).toStdString();
    }
    QStringList marcadas;
    for (const MarcaRemocao& m : lista.marcas) {
        marcadas << m.nome;
        EXPECT_FALSE(m.versao.isEmpty());
        EXPECT_GE(m.quando, antes.addSecs(-2));
    }
    marcadas.sort();
    EXPECT_EQ(marcadas, nomes);
    EXPECT_EQ(pausas, QList<int>{}) << "nothing went again";
}

// Every version of the folder's objects, with the same flags whatever the size
// of a page: a name's versions and its marker split across pages are still one
// name's (the newest version under a marker is hidden, not overwritten; the
// older ones are both). Subfolders and other folders stay out.
TEST_F(S3, ListagemEmPaginasVeCadaVersao)
{
    const QString bucket = Bucket(true);
    const QString a = QStringLiteral("DADOS-01-12-2026-0300.bkp.zip");
    const QString b = QStringLiteral("DADOS-02-12-2026-0300.bkp.zip");
    const QString c = QStringLiteral("notas.txt");
    // In the order the listing gives them: by name, each name's newest first.
    struct Esperada {
        QString nome;
        QByteArray bytes;
        bool oculta;
        bool sobrescrita;
        QString id = {};
    };
    QList<Esperada> esperadas{
        {a, "a tres", true, false, {}}, {a, "a dois!", true, true, {}}, {a, "a um", true, true, {}},
        {b, "b unico", false, false, {}},
        {c, "c dois", false, false, {}}, {c, "c um", false, true, {}},
    };
    // Written oldest first.
    for (qsizetype i = esperadas.size() - 1; i >= 0; --i)
        esperadas[i].id = PoeVersaoS3(bucket, QStringLiteral("copias/") + esperadas[i].nome, esperadas[i].bytes);
    ApagaPorFora(bucket, QStringLiteral("copias/") + a);
    ASSERT_FALSE(PoeVersaoS3(bucket, QStringLiteral("copias/sub/") + b, "abaixo").isEmpty());
    ASSERT_FALSE(PoeVersaoS3(bucket, QStringLiteral("outra/") + b, "ao lado").isEmpty());
    ASSERT_EQ(CurlS3(QStringLiteral("PUT"), QLatin1Char('/') + bucket + QStringLiteral("/copias/"), {QStringLiteral("-H"), QStringLiteral("Content-Length: 0")})
                  .status,
              200)
        << "a folder's marker object";

    for (const int porPagina : {0, 1, 2, 3}) {
        SCOPED_TRACE(porPagina);
        PedidoS3 p = ContaParS3(bucket);
        p.prefixo = QStringLiteral("copias");
        p.itensPorPagina = porPagina;
        const ListagemRemota lista = ContaS3(p).lista();
        ASSERT_TRUE(lista.resultado.ok()) << TextoDaFalha(lista.resultado).toStdString();
        ASSERT_EQ(lista.arquivos.size(), esperadas.size());
        for (qsizetype i = 0; i < esperadas.size(); ++i) {
            SCOPED_TRACE(i);
            const ArquivoRemoto& visto = lista.arquivos[i];
            EXPECT_EQ(visto.nome, esperadas[i].nome);
            EXPECT_EQ(visto.tamanho, esperadas[i].bytes.size());
            EXPECT_EQ(visto.versao.id, esperadas[i].id);
            EXPECT_FALSE(visto.versao.id.isEmpty());
            EXPECT_EQ(visto.versao.oculta, esperadas[i].oculta);
            EXPECT_EQ(visto.versao.sobrescrita, esperadas[i].sobrescrita);
            EXPECT_EQ(visto.versao.etag, Md5Hex(esperadas[i].bytes));
            EXPECT_TRUE(visto.versao.gravadaEm.isValid());
            EXPECT_FALSE(visto.versao.bloqueadaAte.isValid()) << "not in a listing";
            if (i > 0 && visto.nome == lista.arquivos[i - 1].nome) {
                EXPECT_LE(visto.versao.gravadaEm, lista.arquivos[i - 1].versao.gravadaEm);
            }
        }
        ASSERT_EQ(lista.marcas.size(), 1);
        EXPECT_EQ(lista.marcas[0].nome, a);
        EXPECT_FALSE(lista.marcas[0].versao.isEmpty());
        EXPECT_TRUE(lista.marcas[0].quando.isValid());
    }

    // One version goes by its id; the name's others stay.
    PedidoS3 p = ContaParS3(bucket);
    p.prefixo = QStringLiteral("copias");
    ContaS3 conta(p);
    ArquivoRemoto velha = PeloNome(c);
    velha.versao.id = esperadas[5].id;
    const ResultadoTransferencia apagada = conta.apaga(velha);
    ASSERT_TRUE(apagada.ok()) << TextoDaFalha(apagada).toStdString();
    const ListagemRemota depois = conta.lista();
    QStringList ids;
    for (const ArquivoRemoto& visto : depois.arquivos)
        if (visto.nome == c)
            ids << visto.versao.id;
    EXPECT_EQ(ids, QStringList{esperadas[4].id});
    EXPECT_TRUE(ObjetoS3(bucket, QStringLiteral("copias/") + c) == QByteArray("c dois"));
}

// A server busy for a moment costs a listing or a fetch one request sent again,
// after 1 s and then 3 s, as it costs an upload; busy for good, the reason says
// how many times it went; a refusal is final at once, and a failed fetch leaves
// the local file as it was. (A relay answers for the server.)
TEST_F(S3, ListagemEBuscaPassageirasVaoDeNovo)
{
    const QString nome = QStringLiteral("DADOS-01-12-2026-0300.bkp.zip");
    const struct {
        const char* caso;
        bool busca;  // else the listing
        const char* trecho;
        int vezes;
        int status;
        const char* codigo;
        bool ok;
        int pedidos;
    } casos[] = {
        {"listing busy once", false, "versions=", 1, 503, "SlowDown", true, 2},
        {"fetch busy once", true, "DADOS-01-12-2026-0300.bkp.zip", 1, 500, "InternalError", true, 2},
        {"listing busy for good", false, "versions=", 99, 503, "SlowDown", false, 3},
        {"fetch busy for good", true, "DADOS-01-12-2026-0300.bkp.zip", 99, 429, "TooManyRequests", false, 3},
        {"listing refused", false, "versions=", 1, 403, "AccessDenied", false, 1},
        {"fetch refused", true, "DADOS-01-12-2026-0300.bkp.zip", 1, 403, "AccessDenied", false, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString bucket = Bucket();
        const QByteArray bytes = Aleatorio(300 * 1024 + 3, 12);
        ASSERT_TRUE(PoeObjetoS3(bucket, QStringLiteral("copias/") + nome, bytes));
        ServidorTeste relay(QStringLiteral("recusa_s3.py"),
                            {QStringLiteral("--destino"), QString::number(PortaParS3()), QStringLiteral("--trecho"),
                             QLatin1String(c.trecho), QStringLiteral("--vezes"), QString::number(c.vezes),
                             QStringLiteral("--status"), QString::number(c.status), QStringLiteral("--codigo"),
                             QLatin1String(c.codigo)});
        ASSERT_TRUE(relay.ok()) << relay.Erros().toStdString();
        PedidoS3 p = ContaParS3(bucket);
        p.url = QStringLiteral("http://127.0.0.1:%1").arg(relay.porta());
        p.prefixo = QStringLiteral("copias");
        ContaS3 conta(p);
        pausas.clear();
        const QString local = pasta + QStringLiteral("/buscado.zip");
        ASSERT_TRUE(GravaArquivo(local, "o que ja estava aqui"));
        QList<qint64> recebidos;
        Resultado<> r;
        if (c.busca) {
            if (const ResultadoTransferencia buscado = conta.busca(PeloNome(nome), local, [&](qint64 n) { recebidos << n; }); !buscado)
                r = buscado.falha();
        }
        else {
            const ListagemRemota lista = conta.lista();
            r = lista.resultado;
            if (r.ok()) {
                ASSERT_EQ(lista.arquivos.size(), 1);
                EXPECT_EQ(lista.arquivos[0].nome, nome);
                EXPECT_EQ(lista.arquivos[0].tamanho, bytes.size());
            }
        }
        EXPECT_EQ(r.ok(), c.ok) << TextoDaFalha(r).toStdString();
        EXPECT_EQ(pausas, QList<int>({1000, 3000}).mid(0, c.pedidos - 1));
        int pedidos = 0;
        for (const QString& linha : relay.Erros().split(QLatin1Char('\n')))
            if (linha.startsWith(QLatin1String("PEDIDO GET ")) && linha.contains(QLatin1String(c.trecho)))
                ++pedidos;
        EXPECT_EQ(pedidos, c.pedidos) << relay.Erros().toStdString();
        if (c.ok && c.busca) {
            EXPECT_TRUE(LeArquivo(local) == bytes);
            EXPECT_TRUE(std::is_sorted(recebidos.begin(), recebidos.end())) << "the bytes told never go back";
        }
        if (!c.ok) {
            EXPECT_TRUE(TextoDaFalha(r).contains(QLatin1String(c.codigo))) << TextoDaFalha(r).toStdString();
            EXPECT_EQ(TextoDaFalha(r).contains(QStringLiteral("(%1 tentativas)").arg(c.pedidos)), c.pedidos > 1) << TextoDaFalha(r).toStdString();
            EXPECT_TRUE(LeArquivo(local) == "o que ja estava aqui");
        }
    }
}

// A fetch into a folder whose disk fills up says so: the folder, that no space
// is left, and how many bytes it lacks for the whole object the server
// announced; the file that was there stays and no partial copy is left. (A
// tmpfs of 64 KiB is the full disk; mounting it needs root.)
TEST_F(S3, DiscoCheioDizAPastaEQuantoFalta)
{
    const QString cheio = PastaTeste(dir, QStringLiteral("cheio"));
    if (Executa(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=64k"), QStringLiteral("tmpfs"), cheio})
        != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    struct Desmonta {
        QString pasta;
        ~Desmonta() { Executa(QStringLiteral("umount"), {pasta}); }
    } desmonta{cheio};
    const QString bucket = Bucket();
    const QString nome = QStringLiteral("DADOS-01-12-2026-0300.bkp.zip");
    const QByteArray bytes = Aleatorio(300 * 1024, 13);
    ASSERT_TRUE(PoeObjetoS3(bucket, nome, bytes));
    const QString local = cheio + QLatin1Char('/') + nome;
    ASSERT_TRUE(GravaArquivo(local, "a copia anterior"));

    const ResultadoTransferencia r = ContaS3(ContaParS3(bucket)).busca(PeloNome(nome), local, {});
    EXPECT_FALSE(r.ok());
    QStorageInfo disco(cheio);
    disco.refresh();
    const qint64 falta = bytes.size() - disco.bytesAvailable();
    ASSERT_GT(falta, 0);
    EXPECT_TRUE(TextoDaFalha(r).startsWith(QStringLiteral("não há espaço em disco em %1/: faltam %2 bytes para gravar %3 (%4 bytes, pelo "
                                                   "Content-Length do servidor; ")
                                        .arg(cheio)
                                        .arg(falta)
                                        .arg(nome)
                                        .arg(bytes.size())))
        << TextoDaFalha(r).toStdString();
    EXPECT_FALSE(TextoDaFalha(r).contains(QLatin1String("Unknown error"))) << TextoDaFalha(r).toStdString();
    EXPECT_TRUE(LeArquivo(local) == "a copia anterior");
    EXPECT_EQ(QDir(cheio).entryList(QDir::Files | QDir::Hidden), QStringList{nome}) << "no partial copy left";
}

// Each run aborts the uploads in parts this database left open in the folder
// for more than a day (the parts are billed, and seen nowhere else); another
// database's, another folder's and a recent one (a run that may still be
// sending it) stay. (The run's clock is given: no test waits a day.)
TEST_F(S3, EnvioEmPartesAbandonadoHaUmDiaEDescartado)
{
    const QString bucket = Bucket();
    const QStringList velhos{QStringLiteral("copias/DADOS-01-12-2026-0300.bkp.zip"), QStringLiteral("copias/OUTRO-01-12-2026-0300.bkp.zip"),
                             QStringLiteral("copias/sub/DADOS-01-12-2026-0300.bkp.zip"), QStringLiteral("DADOS-01-12-2026-0300.bkp.zip"),
                             QStringLiteral("copias/notas.txt")};
    QDateTime ultimoVelho;
    for (const QString& chave : velhos)
        ultimoVelho = std::max(ultimoVelho, IniciaEnvioS3(bucket, chave));
    ASSERT_TRUE(ultimoVelho.isValid());
    const QString recente = QStringLiteral("copias/DADOS-02-12-2026-0300.bkp.zip");
    // Started after the others' starts were read back: later by the server's
    // clock, which keeps milliseconds.
    const QDateTime inicioRecente = IniciaEnvioS3(bucket, recente);
    ASSERT_GT(inicioRecente, ultimoVelho);
    // A day after a moment between the two.
    const QDateTime agora = ultimoVelho.addMSecs(ultimoVelho.msecsTo(inicioRecente) / 2).addDays(1);

    const QString config = PastaTeste(dir, QStringLiteral("programa")) + QStringLiteral("/CONFIG.ini");
    Configuracao cfg = ContaDados(bucket);
    EXPECT_TRUE(GravaConfiguracao(config, cfg).ok());
    SemProgresso progresso;
    const StatusCopia s = DestinoDoArquivo<DestinoS3>(config, {}, [agora] { return agora; })
                              ->envia(Arquivo(QStringLiteral("DADOS-03-12-2026-0300.bkp.zip"), Aleatorio(2000, 14)), progresso);
    EXPECT_EQ(s.texto, QStringLiteral("S3 OK"));
    QStringList ficaram = EnviosAbertos(bucket).keys();
    QStringList esperados = velhos.mid(1) + QStringList{recente};
    esperados.sort();
    ficaram.sort();
    EXPECT_EQ(ficaram, esperados);
}

// A clean-up that fails does not fail the copy: the archive goes, and the run
// log line says what was left to do.
TEST_F(S3, LimpezaDeEnviosQueFalhaEhNota)
{
    const QString bucket = Bucket();
    ServidorTeste relay(QStringLiteral("recusa_s3.py"),
                        {QStringLiteral("--destino"), QString::number(PortaParS3()), QStringLiteral("--trecho"),
                         QStringLiteral("uploads="), QStringLiteral("--vezes"), QStringLiteral("99"), QStringLiteral("--status"),
                         QStringLiteral("403"), QStringLiteral("--codigo"), QStringLiteral("AccessDenied")});
    ASSERT_TRUE(relay.ok()) << relay.Erros().toStdString();
    Configuracao cfg = ContaDados(bucket);
    cfg.S3.S3URL = QStringLiteral("http://127.0.0.1:%1").arg(relay.porta());
    const QString config = PastaTeste(dir, QStringLiteral("programa")) + QStringLiteral("/CONFIG.ini");
    EXPECT_TRUE(GravaConfiguracao(config, cfg).ok());
    const QString nome = QStringLiteral("DADOS-03-12-2026-0300.bkp.zip");
    const QByteArray bytes = Aleatorio(2000, 15);
    SemProgresso progresso;
    const StatusCopia s = DestinoDoArquivo<DestinoS3>(config)->envia(Arquivo(nome, bytes), progresso);
    EXPECT_TRUE(s.ok()) << s.texto.toStdString();
    EXPECT_EQ(s.texto, QStringLiteral("S3 OK; envios em partes abandonados: a lista dos envios abertos não pôde ser lida: o "
                                      "servidor recusou o pedido (AccessDenied: Please reduce your request rate.)"));
    EXPECT_TRUE(ObjetoS3(bucket, QStringLiteral("copias/") + nome) == bytes);
}

// On a bucket that keeps versions an archive someone hid behind a delete marker
// is still one of the names the policy judges: once it is past the rule, its
// version goes by its id like any other (a name's deletion alone would find
// nothing and fail), and the pruning reports no failure.
TEST_F(S3, PodaNaoTropecaEmArquivoEscondido)
{
    const QString bucket = Bucket(true);
    const QString velho = QStringLiteral("copias/DADOS-31-12-2023-2300.bkp.zip");
    const QString escondido = QStringLiteral("copias/DADOS-15-03-2024-1200.bkp.zip");
    ASSERT_FALSE(PoeVersaoS3(bucket, velho, "velho").isEmpty());
    const QString versaoEscondida = PoeVersaoS3(bucket, escondido, "escondido");
    ApagaPorFora(bucket, escondido);
    Configuracao cfg = ContaDados(bucket);
    cfg.Ftp.FTPCopias = 1;
    cfg.S3.S3Copias = 1;
    const QString config = PastaTeste(dir, QStringLiteral("programa")) + QStringLiteral("/CONFIG.ini");
    EXPECT_TRUE(GravaConfiguracao(config, cfg).ok());
    SemProgresso progresso;
    DestinoS3 destino(config);
    const StatusCopia s = PodaAposEnvio(destino, destino.envia(Arquivo(QStringLiteral("DADOS-10-05-2024-0300.bkp.zip"), Aleatorio(5000, 16)), progresso),
                                        QStringLiteral("DADOS-10-05-2024-0300.bkp.zip"));
    EXPECT_EQ(s.texto, QStringLiteral("S3 OK"));
    EXPECT_EQ(ChavesS3(bucket), QStringList{QStringLiteral("copias/DADOS-10-05-2024-0300.bkp.zip")});
    const RespostaCurlS3 guardada = CurlS3(QStringLiteral("GET"), Caminho(bucket, escondido) + QStringLiteral("?versionId=") + versaoEscondida);
    EXPECT_EQ(guardada.status, 404);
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
