// A whole run with the object storage destination on: the installed runner,
// without a display, with the stand-in gbak, sends the archive to Ceph's RADOS
// Gateway on loopback; its line, its metrics and its failure notice say how the
// copy went, how its proof went (an older copy kept there too), and what someone
// else did with the account's keys to the copies a locked bucket keeps.
#include "apoio/DestinoDoArquivo.h"
#include "apoio/Arquivos.h"
#include "apoio/Instalacao.h"
#include "apoio/ParS3.h"
#include "apoio/Servidores.h"
#include "arquivos/Compacta.h"
#include "arquivos/NomeArquivo.h"
#include "destinos/s3/DestinoS3.h"
#include "estado/VersoesGravadas.h"
#include "NotificaMetricas.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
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

    // When the metrics say the S3 destination last took a good copy; -1: not said.
    qint64 UltimoEnvioS3() const
    {
        static const QRegularExpression linha(QStringLiteral(
            "(?m)^vaultrun_offsite_last_success_timestamp_seconds\\{database=\"BASE\",target=\"s3\"\\} (\\d+)$"));
        const QRegularExpressionMatch m = linha.match(QString::fromUtf8(Prom()));
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    }

    QString Config() const { return inst.pasta + QStringLiteral("CONFIG.ini"); }
    static QString Chave(const QString& nome) { return QStringLiteral("loja/copias/") + nome; }
    QString Caminho(const QString& nome) const { return QLatin1Char('/') + bucket + QLatin1Char('/') + Chave(nome); }

    // An archive of BASE stored by curl under `nome`, as an earlier run (or
    // someone else) left it: `bytes` packed, one byte changed in the middle when
    // `danificado`, locked for a day when the bucket locks. Its version id.
    QString Poe(const QString& nome, const QByteArray& bytes, bool danificado = false, bool bloqueado = false)
    {
        const QString bkp = dir.filePath(QStringLiteral("BASE.bkp"));
        const QString zip = dir.filePath(nome);
        EXPECT_TRUE(GravaArquivo(bkp, bytes));
        EXPECT_TRUE(Compacta(bkp, zip).ok());
        QByteArray conteudo = LeArquivo(zip);
        if (danificado)
            conteudo[conteudo.size() / 2] = char(conteudo[conteudo.size() / 2] ^ 0xFF);
        EXPECT_TRUE(GravaArquivo(zip, conteudo));
        return PoeArquivo(nome, zip, bloqueado);
    }
    QString PoeArquivo(const QString& nome, const QString& arquivo, bool bloqueado)
    {
        QStringList extras{QStringLiteral("-H"),
                           QStringLiteral("Content-MD5: ")
                               + QString::fromLatin1(QCryptographicHash::hash(LeArquivo(arquivo), QCryptographicHash::Md5).toBase64())};
        if (bloqueado)
            extras << QStringLiteral("-H") << QStringLiteral("x-amz-object-lock-mode: COMPLIANCE") << QStringLiteral("-H")
                   << QStringLiteral("x-amz-object-lock-retain-until-date: ")
                          + QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODate);
        const RespostaCurlS3 r = CurlS3(QStringLiteral("PUT"), Caminho(nome), extras, arquivo);
        EXPECT_EQ(r.status, 200) << r.corpo.constData();
        static const QRegularExpression versao(QStringLiteral("(?im)^x-amz-version-id: *([^\\r\\n]+)"));
        return versao.match(QString::fromLatin1(r.cabecalhos)).captured(1);
    }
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
    const qint64 enviado = UltimoEnvioS3();
    EXPECT_GE(enviado, antes);
    EXPECT_LE(enviado, QDateTime::currentSecsSinceEpoch());
}

// A refused secret fails the run with the server's reason in the line, the
// failure notice names the S3 copy, and the metrics keep the last good copy's
// time while saying this one failed: the runner keeps it itself, so the metrics
// file deleted after the good run loses nothing.
TEST_F(ExecucaoS3, SegredoRecusadoFalhaEAvisoNomeiaOS3)
{
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n" + ContaS3(SegredoParS3)));
    QByteArray saida;
    ASSERT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 0) << saida.constData();
    const qint64 ultimoBom = UltimoEnvioS3();
    ASSERT_GT(ultimoBom, 0) << Prom().constData();
    const QStringList guardadas = ChavesS3(bucket);
    ASSERT_TRUE(QFile::remove(metricas + QStringLiteral("/vaultrun_BASE.prom")));

    ServidorTeste smtp(QStringLiteral("smtp.py"), {QStringLiteral("--pasta"), caixa, QStringLiteral("--usuario"), UsuarioEmail,
                                                   QStringLiteral("--senha"), QString::fromLatin1(SenhaEmail)});
    ASSERT_TRUE(smtp.ok()) << smtp.Erros().toStdString();
    const QByteArray email = "EmailSMTP=127.0.0.1\r\nEmailPort=" + QByteArray::number(smtp.porta()) + "\r\nEmailUser="
        + UsuarioEmail.toUtf8() + "\r\nEmailPass=" + SenhaGravada(SenhaEmail) + "\r\nEmailAute=1\r\nEmailFrom=" + UsuarioEmail.toUtf8()
        + "\r\nEmailDest=suporte@cliente.com.br\r\nEmailAnexo=0\r\nEmailFalha=1\r\n";
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n" + ContaS3("segredoErrado") + email));
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 1) << saida.constData();

    const QString motivo = QStringLiteral("S3: o servidor recusou a chave de acesso ou o segredo (SignatureDoesNotMatch)");
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 2);
    ConfereLinha(linhas.last(), QStringLiteral(" - FALHA - Local OK; ") + motivo + QStringLiteral("; Aviso por email enviado"));
    EXPECT_EQ(ChavesS3(bucket), guardadas) << "nothing more reached the bucket";

    const QStringList recebidas = QDir(caixa).entryList({QStringLiteral("*.eml")});
    ASSERT_EQ(recebidas, QStringList{QStringLiteral("0.eml")});
    const QJsonObject aviso = LeEmail(caixa + QStringLiteral("/0.eml"), dir.filePath(QStringLiteral("anexo")));
    EXPECT_TRUE(aviso[QStringLiteral("assunto")].toString().startsWith(QStringLiteral("FALHA - ")));
    EXPECT_TRUE(aviso[QStringLiteral("corpo")].toString().contains(motivo)) << aviso[QStringLiteral("corpo")].toString().toStdString();

    const QByteArray prom = Prom();
    EXPECT_TRUE(prom.contains("vaultrun_offsite_success{database=\"BASE\",target=\"s3\"} 0\n")) << prom.constData();
    EXPECT_EQ(UltimoEnvioS3(), ultimoBom) << prom.constData();
}

// An older copy kept in the bucket that rotted fails the run, by its name, while
// the run's own copy (the newest) passes its proof.
TEST_F(ExecucaoS3, CopiaAntigaDanificadaFalhaAProva)
{
    const QString danificada = QStringLiteral("BASE-10-12-2025-0200.bkp.zip");
    Poe(danificada, QByteArray(300000, 'a'), true);
    Poe(QStringLiteral("BASE-11-12-2025-0200.bkp.zip"), QByteArray(300000, 'b'));
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n" + ContaS3(SegredoParS3)));
    QByteArray saida;
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 1) << saida.constData();
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas.first().contains(
        QStringLiteral(" - FALHA - Local OK; S3 OK; Prova remota S3: Não foi possível descompactar ") + danificada + QStringLiteral(": ")))
        << linhas.first().toStdString();
    EXPECT_TRUE(saida.contains("Provando cópia externa S3: " + Arquivo().toUtf8())) << saida.constData();
}

// A bucket with Object Lock keeps every version: what the account's keys can
// still do there (hide a copy behind a delete marker, put another version over
// it) is found by the next run, which fails with what it found, still uploads its
// own copy, and tells a person through the failure notice. The first run at the
// bucket takes what is there as it is; a clean run after it is OK.
class ExecucaoS3Versoes : public ExecucaoS3 {
protected:
    void SetUp() override
    {
        const QString erro = GaranteParS3();
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
        bucket = NovoBucketS3(true);
        ASSERT_FALSE(bucket.isEmpty());
    }

    // The settings: the locked bucket, each copy locked for a day, and the
    // failure notice by e-mail through `smtp`.
    void Configura(const ServidorTeste& smtp)
    {
        inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\nS3Bloqueio=1\r\n" + ContaS3(SegredoParS3) + "EmailSMTP=127.0.0.1\r\nEmailPort="
                                                  + QByteArray::number(smtp.porta()) + "\r\nEmailUser=" + UsuarioEmail.toUtf8()
                                                  + "\r\nEmailPass=" + SenhaGravada(SenhaEmail) + "\r\nEmailAute=1\r\nEmailFrom="
                                                  + UsuarioEmail.toUtf8()
                                                  + "\r\nEmailDest=suporte@cliente.com.br\r\nEmailAnexo=0\r\nEmailFalha=1\r\n"));
    }

    struct Execucao {
        int codigo = -1;
        QString linha;
        QString arquivo;  // the archive this run made (the newest in Destino)
        QByteArray saida;
    };
    Execucao Executa()
    {
        Execucao e;
        e.codigo = inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &e.saida);
        const QStringList linhas = inst.LinhasRegistro();
        if (!linhas.isEmpty())
            e.linha = linhas.last();
        if (const auto nome = MaisRecente(ConteudoPasta(destino), QStringLiteral("BASE"), Qt::CaseSensitive))
            e.arquivo = nome->nome;
        return e;
    }

    // The run's copy went up whole, whatever else the run found.
    void ConfereEnviada(const Execucao& e) const
    {
        ASSERT_FALSE(e.arquivo.isEmpty());
        const std::optional<QByteArray> guardado = ObjetoS3(bucket, Chave(e.arquivo));
        ASSERT_TRUE(guardado.has_value()) << e.arquivo.toStdString();
        EXPECT_TRUE(*guardado == LeArquivo(destino + e.arquivo)) << "the run's own copy, byte for byte";
    }

    // The body of the failure notice received last.
    QString UltimoAviso() const
    {
        QStringList recebidas = QDir(caixa).entryList({QStringLiteral("*.eml")});
        if (recebidas.isEmpty())
            return {};
        std::sort(recebidas.begin(), recebidas.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        return LeEmail(caixa + QLatin1Char('/') + recebidas.last(), dir.filePath(QStringLiteral("anexo")))[QStringLiteral("corpo")].toString();
    }
};

TEST_F(ExecucaoS3Versoes, MarcasDeRemocaoSobreCadaArquivoFalhamAExecucao)
{
    ServidorTeste smtp(QStringLiteral("smtp.py"), {QStringLiteral("--pasta"), caixa, QStringLiteral("--usuario"), UsuarioEmail,
                                                   QStringLiteral("--senha"), QString::fromLatin1(SenhaEmail)});
    ASSERT_TRUE(smtp.ok()) << smtp.Erros().toStdString();
    Configura(smtp);
    // Copies an earlier version of the program left, locked.
    Poe(QStringLiteral("BASE-10-12-2025-0200.bkp.zip"), QByteArray(300000, 'a'), false, true);
    Poe(QStringLiteral("BASE-11-12-2025-0200.bkp.zip"), QByteArray(300000, 'b'), false, true);

    // The first run meets the bucket: what is there is taken as it is, and kept.
    const Execucao primeira = Executa();
    ASSERT_EQ(primeira.codigo, 0) << primeira.saida.constData() << primeira.linha.toStdString();
    EXPECT_TRUE(primeira.linha.contains(QStringLiteral(" - OK - Executado com sucesso; S3 OK; Prova remota S3 OK; iniciado ")))
        << primeira.linha.toStdString();
    const std::optional<RegistroVersoes> registro =
        VersoesGravadas(QStringLiteral("BASE"), Config()).le(DestinoDoArquivo<DestinoS3>(Config())->identidade());
    ASSERT_TRUE(registro.has_value()) << LeArquivo(inst.pasta + QStringLiteral("estado.ini")).constData();
    EXPECT_EQ(registro->versoes.size(), 3) << LeArquivo(inst.pasta + QStringLiteral("estado.ini")).constData();

    const Execucao segunda = Executa();
    ASSERT_EQ(segunda.codigo, 0) << segunda.saida.constData() << segunda.linha.toStdString();
    EXPECT_TRUE(segunda.linha.contains(QStringLiteral(" - OK - Executado com sucesso; S3 OK; iniciado "))) << segunda.linha.toStdString();

    // Someone with the account's keys "deletes" every archive: each gets a delete
    // marker, the locked versions stay under it.
    const QStringList chaves = ChavesS3(bucket, QStringLiteral("loja/copias/"));
    ASSERT_GE(chaves.size(), 3) << chaves.join(' ').toStdString();
    QStringList marcados;
    for (const QString& chave : chaves) {
        const RespostaCurlS3 r = CurlS3(QStringLiteral("DELETE"), QLatin1Char('/') + bucket + QLatin1Char('/') + chave);
        EXPECT_EQ(r.status, 204) << r.corpo.constData();
        marcados << chave.mid(chave.lastIndexOf(QLatin1Char('/')) + 1);
    }
    ASSERT_EQ(ChavesS3(bucket, QStringLiteral("loja/copias/")), QStringList());

    // A run in the same minute as an earlier one uploads its archive again, over
    // that marker: that copy is not hidden any more, for this run and the next.
    QStringList reenviados;
    for (const char* rodada : {"the run after", "and the one after it"}) {
        SCOPED_TRACE(rodada);
        const Execucao e = Executa();
        EXPECT_EQ(e.codigo, 1) << e.saida.constData();
        ConfereEnviada(e);
        if (marcados.contains(e.arquivo) && !reenviados.contains(e.arquivo))
            reenviados << e.arquivo;
        const qsizetype ocultas = marcados.size() - reenviados.size();
        const QString alarme = QStringLiteral("S3: %1 cópias ocultas por marcas de remoção; as versões originais bloqueadas "
                                              "continuam no servidor (Zozedad --listar)")
                                   .arg(ocultas);
        ConfereLinha(e.linha, QStringLiteral(" - FALHA - Local OK; S3 OK; ") + alarme + QStringLiteral("; Aviso por email enviado"));
        EXPECT_TRUE(UltimoAviso().contains(alarme)) << UltimoAviso().toStdString();
    }
}

// Another version put over the newest archive (garbage under its name) fails
// the next run, which says so and still uploads its own copy.
TEST_F(ExecucaoS3Versoes, VersaoAlheiaSobreAMaisNovaFalha)
{
    ServidorTeste smtp(QStringLiteral("smtp.py"), {QStringLiteral("--pasta"), caixa, QStringLiteral("--usuario"), UsuarioEmail,
                                                   QStringLiteral("--senha"), QString::fromLatin1(SenhaEmail)});
    ASSERT_TRUE(smtp.ok()) << smtp.Erros().toStdString();
    Configura(smtp);
    const Execucao primeira = Executa();
    ASSERT_EQ(primeira.codigo, 0) << primeira.saida.constData() << primeira.linha.toStdString();

    const QString lixo = dir.filePath(QStringLiteral("lixo"));
    ASSERT_TRUE(GravaArquivo(lixo, "não é um arquivo de backup"));
    PoeArquivo(primeira.arquivo, lixo, true);

    const Execucao segunda = Executa();
    EXPECT_EQ(segunda.codigo, 1) << segunda.saida.constData();
    ConfereEnviada(segunda);
    const QString alarme = QStringLiteral("S3: 1 cópia sobrescrita por outra versão que este programa não gravou; "
                                          "as versões originais bloqueadas continuam no servidor (Zozedad --listar)");
    ConfereLinha(segunda.linha, QStringLiteral(" - FALHA - Local OK; S3 OK; ") + alarme + QStringLiteral("; Aviso por email enviado"));
    EXPECT_TRUE(UltimoAviso().contains(alarme)) << UltimoAviso().toStdString();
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
