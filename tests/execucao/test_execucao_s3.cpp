// A whole run with the object storage destination on: the installed runner,
// without a display, with the stand-in gbak, sends the archive to Ceph's RADOS
// Gateway on loopback; its line, its metrics and its failure notice say how the
// copy went.
#include "apoio/Arquivos.h"
#include "apoio/Instalacao.h"
#include "apoio/ParS3.h"
#include "apoio/Servidores.h"
#include "NotificaMetricas.h"

#include <QDateTime>
#include <QDir>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

const QString UsuarioEmail = QStringLiteral("backup@empresa.com.br");
const QByteArray SenhaEmail = "se nha:1";


class ExecucaoS3 : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Instalacao inst{PastaTeste(dir, QStringLiteral("inst"))};
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    const QString metricas = PastaTeste(dir, QStringLiteral("metricas"));
    const QString caixa = PastaTeste(dir, QStringLiteral("caixa"));
    QString bucket;

    void SetUp() override
    {
        const QString erro = GaranteParS3();
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
        bucket = NovoBucketS3(false);
        ASSERT_FALSE(bucket.isEmpty());
    }

    QByteArray ContaS3(const QByteArray& segredo) const
    {
        return "S3URL=" + UrlParS3().toUtf8() + "\r\nS3Bucket=" + bucket.toUtf8() + "\r\nS3Prefixo=loja/copias\r\nS3Chave="
            + QByteArray(ChaveParS3) + "\r\nS3Segredo=" + SenhaGravada(segredo) + "\r\nMetricas=" + metricas.toUtf8() + "\r\n";
    }

    QString Arquivo() const
    {
        const QStringList zips = ConteudoPasta(destino).filter(QStringLiteral(".bkp.zip"));
        return zips.size() == 1 ? zips.first() : QString();
    }

    QByteArray Prom() const { return LeArquivo(metricas + QStringLiteral("/vaultrun_BASE.prom")); }
};

// A good run: "S3 OK" in its line, and the copy fetched back and proven in the
// same run (never proven before); the archive in the bucket's folder byte for
// byte, and the metrics say the copy went and when.
TEST_F(ExecucaoS3, ArquivoChegaAoBucketELinhaDizS3Ok)
{
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n" + ContaS3(SegredoParS3)));
    const qint64 antes = QDateTime::currentSecsSinceEpoch();
    QByteArray saida;
    ASSERT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QStringLiteral("tamanho=300000")), &saida), 0) << saida.constData();

    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas.first().contains(QStringLiteral(" - OK - Executado com sucesso; S3 OK; Prova remota S3 OK; iniciado ")))
        << linhas.first().toStdString();
    EXPECT_TRUE(saida.contains("\nEnviando S3\n")) << saida.constData();
    const QString nome = Arquivo();
    ASSERT_FALSE(nome.isEmpty());
    const std::optional<QByteArray> guardado = ObjetoS3(bucket, QStringLiteral("loja/copias/") + nome);
    ASSERT_TRUE(guardado.has_value());
    EXPECT_TRUE(*guardado == LeArquivo(destino + nome)) << "byte-identical in the bucket";

    const QByteArray prom = Prom();
    EXPECT_TRUE(prom.contains("vaultrun_offsite_success{database=\"BASE\",target=\"s3\"} 1\n")) << prom.constData();
    const qint64 enviado = LeUltimosEnvios(prom).value(QStringLiteral("s3"));
    EXPECT_GE(enviado, antes);
    EXPECT_LE(enviado, QDateTime::currentSecsSinceEpoch());
}

// A refused secret fails the run with the server's reason in the line, the
// failure notice names the S3 copy, and the metrics keep the last good copy's
// time while saying this one failed.
TEST_F(ExecucaoS3, SegredoRecusadoFalhaEAvisoNomeiaOS3)
{
    const QByteArray ultimoBom = "vaultrun_offsite_last_success_timestamp_seconds{database=\"BASE\",target=\"s3\"} 1700000000\n";
    ASSERT_TRUE(GravaArquivo(metricas + QStringLiteral("/vaultrun_BASE.prom"), ultimoBom));
    ServidorTeste smtp(QStringLiteral("smtp.py"), {QStringLiteral("--pasta"), caixa, QStringLiteral("--usuario"), UsuarioEmail,
                                                   QStringLiteral("--senha"), QString::fromLatin1(SenhaEmail)});
    ASSERT_TRUE(smtp.ok()) << smtp.Erros().toStdString();
    const QByteArray email = "EmailSMTP=127.0.0.1\r\nEmailPort=" + QByteArray::number(smtp.porta()) + "\r\nEmailUser="
        + UsuarioEmail.toUtf8() + "\r\nEmailPass=" + SenhaGravada(SenhaEmail) + "\r\nEmailAute=1\r\nEmailFrom=" + UsuarioEmail.toUtf8()
        + "\r\nEmailDest=suporte@cliente.com.br\r\nEmailAnexo=0\r\nEmailFalha=1\r\n";
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n" + ContaS3("segredoErrado") + email));
    QByteArray saida;
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 1) << saida.constData();

    const QString motivo = QStringLiteral("S3: o servidor recusou a chave de acesso ou o segredo (SignatureDoesNotMatch)");
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 1);
    ConfereLinha(linhas.first(), QStringLiteral(" - FALHA - Local OK; ") + motivo + QStringLiteral("; Aviso por email enviado"));
    EXPECT_EQ(ChavesS3(bucket), QStringList{});

    const QStringList recebidas = QDir(caixa).entryList({QStringLiteral("*.eml")});
    ASSERT_EQ(recebidas, QStringList{QStringLiteral("0.eml")});
    const QJsonObject aviso = LeEmail(caixa + QStringLiteral("/0.eml"), dir.filePath(QStringLiteral("anexo")));
    EXPECT_TRUE(aviso[QStringLiteral("assunto")].toString().startsWith(QStringLiteral("FALHA - ")));
    EXPECT_TRUE(aviso[QStringLiteral("corpo")].toString().contains(motivo)) << aviso[QStringLiteral("corpo")].toString().toStdString();

    const QByteArray prom = Prom();
    EXPECT_TRUE(prom.contains("vaultrun_offsite_success{database=\"BASE\",target=\"s3\"} 0\n")) << prom.constData();
    EXPECT_EQ(LeUltimosEnvios(prom).value(QStringLiteral("s3")), 1700000000) << prom.constData();
}

// A bucket, folder or lock the settings window refuses, written into CONFIG.ini
// by hand: the S3 stage fails with the rule's sentence before any request, and
// nothing reaches the gateway, least of all the real bucket such a name leads to
// once the request's path is normalised.
TEST_F(ExecucaoS3, ContaForaDasRegrasFalhaSemNenhumPedido)
{
    const QByteArray conta = ContaS3(SegredoParS3);
    const QByteArray doBucket = "S3Bucket=" + bucket.toUtf8() + "\r\n";
    const struct {
        QByteArray config;
        QString motivo;
    } casos[] = {
        {QByteArray(conta).replace(doBucket, "S3Bucket=../" + bucket.toUtf8() + "\r\n"),
         QStringLiteral("S3: o nome do bucket \"../%1\" não pode ter \"/\": a pasta dentro dele vai em \"Pasta no bucket\" (S3Prefixo)")
             .arg(bucket)},
        {QByteArray(conta).replace(doBucket, "S3Bucket=" + bucket.toUtf8() + "/inj\r\n"),
         QStringLiteral("S3: o nome do bucket \"%1/inj\" não pode ter \"/\": a pasta dentro dele vai em \"Pasta no bucket\" (S3Prefixo)")
             .arg(bucket)},
        {QByteArray(conta).replace("S3Prefixo=loja/copias", "S3Prefixo=../" + bucket.toUtf8()),
         QStringLiteral("S3: a pasta no bucket \"../%1\" não pode ter \".\" nem \"..\" entre barras: eles levariam as cópias "
                        "para fora da pasta")
             .arg(bucket)},
        {conta + "S3Bloqueio=2147483647\r\n",
         QStringLiteral("S3: os dias de bloqueio devem estar entre 0 e 36500 (100 anos); 2147483647 não é aceito")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.motivo.toStdString());
        ASSERT_NE(c.config, conta);
        inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n" + c.config));
        QByteArray saida;
        EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 1) << saida.constData();
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_FALSE(linhas.isEmpty());
        ConfereLinha(linhas.last(), QStringLiteral(" - FALHA - Local OK; ") + c.motivo);
        EXPECT_FALSE(saida.contains("\nEnviando S3\n")) << saida.constData();
        EXPECT_EQ(ChavesS3(bucket), QStringList{});
    }
}

}  // namespace
