// Zozedad --reparar --destino S3 against the real RADOS Gateway, after an
// attack with the account's keys on a locked bucket a runner filled: delete
// markers over archives, another object written over a name. The built
// Vaultrun (with the stand-in gbak) makes the copies and checks them after;
// the built Zozedad, in the same folder, repairs; curl, a client of its own,
// reads what the bucket then shows.
#include "ProgramaZozedad.h"
#include "apoio/ParS3.h"
#include "arquivos/Compacta.h"
#include "arquivos/NomeArquivo.h"
#include "destinos/s3/DestinoS3.h"
#include "estado/ExecucaoEmAndamento.h"
#include "estado/VersoesGravadas.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QLockFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class ReparoS3 : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Instalacao inst{PastaTeste(dir, QStringLiteral("inst"))};
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    QString bucket;

    void SetUp() override
    {
        const QString erro = GaranteParS3();
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
        bucket = NovoBucketS3(true);
        ASSERT_FALSE(bucket.isEmpty());
        ASSERT_TRUE(QFile::copy(QStringLiteral(VAULTRUN_BUILD_DIR "/settings/Zozedad"), inst.pasta + QStringLiteral("Zozedad")));
        inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\nS3Bloqueio=1\r\nS3URL=" + UrlParS3().toUtf8() + "\r\nS3Bucket="
                                                  + bucket.toUtf8() + "\r\nS3Prefixo=loja/copias\r\nS3Chave=" + QByteArray(ChaveParS3)
                                                  + "\r\nS3Segredo=" + SenhaGravada(SegredoParS3) + "\r\n"));
    }

    static QString Chave(const QString& nome) { return QStringLiteral("loja/copias/") + nome; }
    QString Caminho(const QString& nome) const { return QLatin1Char('/') + bucket + QLatin1Char('/') + Chave(nome); }

    // An archive of BASE as a runner packs it (its entry named as the archive),
    // stored locked under `nome` by curl, one byte changed in the middle when
    // `danificado`. Its bytes.
    QByteArray Poe(const QString& nome, const QByteArray& conteudo, bool danificado = false)
    {
        const QString bkp = dir.filePath(nome.chopped(4));
        const QString zip = dir.filePath(nome);
        EXPECT_TRUE(GravaArquivo(bkp, conteudo));
        EXPECT_TRUE(Compacta(bkp, zip).ok());
        QByteArray bytes = LeArquivo(zip);
        if (danificado)
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0xFF);
        EXPECT_TRUE(GravaArquivo(zip, bytes));
        PoeBloqueado(nome, zip);
        return bytes;
    }
    void PoeBloqueado(const QString& nome, const QString& arquivo)
    {
        const RespostaCurlS3 r = CurlS3(
            QStringLiteral("PUT"), Caminho(nome),
            {QStringLiteral("-H"),
             QStringLiteral("Content-MD5: ") + QString::fromLatin1(QCryptographicHash::hash(LeArquivo(arquivo), QCryptographicHash::Md5).toBase64()),
             QStringLiteral("-H"), QStringLiteral("x-amz-object-lock-mode: COMPLIANCE"), QStringLiteral("-H"),
             QStringLiteral("x-amz-object-lock-retain-until-date: ") + QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODate)},
            arquivo);
        EXPECT_EQ(r.status, 200) << r.corpo.constData();
    }
    // Someone else's object under `nome`: garbage, locked.
    void PoeLixo(const QString& nome)
    {
        const QString lixo = dir.filePath(QStringLiteral("lixo"));
        ASSERT_TRUE(GravaArquivo(lixo, "cifrado pelo atacante"));
        PoeBloqueado(nome, lixo);
    }
    void Marca(const QString& nome)
    {
        const RespostaCurlS3 r = CurlS3(QStringLiteral("DELETE"), Caminho(nome));
        EXPECT_EQ(r.status, 204) << r.corpo.constData();
    }

    struct Execucao {
        int codigo = -1;
        QString linha;
        QString arquivo;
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
    Saida Repara(const QStringList& extras = {QStringLiteral("--sim")}) const
    {
        return RodaZozedad(inst.pasta + QStringLiteral("Zozedad"), QStringList{QStringLiteral("--reparar"), QStringLiteral("--destino"), QStringLiteral("S3")} + extras);
    }
};

const QString A = QStringLiteral("BASE-10-12-2025-0200.bkp.zip");
const QString B = QStringLiteral("BASE-11-12-2025-0200.bkp.zip");

// Markers over two archives (one of them the run's own), garbage written over
// a third: the repair gives each name its original back as the current object
// (read back byte for byte by curl), says so per name, and the next run finds
// nothing. Asked on a terminal that answers nothing, it changes nothing.
TEST_F(ReparoS3, MarcasEVersoesAlheiasVoltamAoOriginal)
{
    const QByteArray a = Poe(A, QByteArray(200000, 'a'));
    const QByteArray b = Poe(B, QByteArray(200000, 'b'));
    const Execucao primeira = Executa();
    ASSERT_EQ(primeira.codigo, 0) << primeira.saida.constData() << primeira.linha.toStdString();
    const QString r1 = primeira.arquivo;
    const QByteArray propria = LeArquivo(destino + r1);

    Marca(A);
    Marca(r1);
    PoeLixo(B);
    ASSERT_EQ(ChavesS3(bucket, QStringLiteral("loja/copias/")), QStringList{Chave(B)});

    // Without --sim and nobody to answer: the plan said, nothing changed.
    const Saida recusado = Repara({});
    EXPECT_EQ(recusado.codigo, 1) << recusado.erros.constData();
    EXPECT_TRUE(recusado.erros.contains("nada foi mudado")) << recusado.erros.constData();
    EXPECT_EQ(ChavesS3(bucket, QStringLiteral("loja/copias/")), QStringList{Chave(B)});

    const Saida s = Repara();
    ASSERT_EQ(s.codigo, 0) << s.saida.constData() << s.erros.constData();
    const QString saida = QString::fromUtf8(s.saida);
    for (const QString& nome : {A, B, r1})
        EXPECT_TRUE(saida.contains(QRegularExpression(QRegularExpression::escape(nome) + QStringLiteral(": reparado: a versão \\S+ é a atual de novo"))))
            << nome.toStdString() << "\n" << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("(1 marca de remoção removida)"))) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("sobre 1 versão que este programa não gravou"))) << saida.toStdString();

    // Every other tool sees the bucket as it was.
    EXPECT_EQ(ChavesS3(bucket, QStringLiteral("loja/copias/")), (QStringList{Chave(A), Chave(B), Chave(r1)}));
    EXPECT_EQ(ObjetoS3(bucket, Chave(A)), a);
    EXPECT_EQ(ObjetoS3(bucket, Chave(B)), b);
    EXPECT_EQ(ObjetoS3(bucket, Chave(r1)), propria);

    // Nothing left to repair, and the next run finds nothing either.
    const Saida deNovo = Repara();
    EXPECT_EQ(deNovo.codigo, 0) << deNovo.saida.constData() << deNovo.erros.constData();
    EXPECT_TRUE(deNovo.saida.contains("Nada a reparar.")) << deNovo.saida.constData();
    const Execucao seguinte = Executa();
    EXPECT_EQ(seguinte.codigo, 0) << seguinte.saida.constData() << seguinte.linha.toStdString();
    EXPECT_TRUE(seguinte.linha.contains(QStringLiteral(" - OK - Executado com sucesso; S3 OK; iniciado "))) << seguinte.linha.toStdString();
}

// A name whose only version of this program's is damaged, hidden by a marker:
// no version of it passes, so it is left as it is (the marker stays), said,
// and the exit code tells; the other names are repaired. While a run of the
// database holds its lock, the repair changes nothing.
TEST_F(ReparoS3, NomeSemVersaoIntegraFicaComoEsta)
{
    Poe(A, QByteArray(200000, 'a'), true);
    const QByteArray b = Poe(B, QByteArray(200000, 'b'));
    // The first run's proof of an older copy finds the damage; its own copy went.
    const Execucao primeira = Executa();
    ASSERT_TRUE(primeira.linha.contains(QStringLiteral("S3 OK"))) << primeira.saida.constData() << primeira.linha.toStdString();
    Marca(A);
    Marca(B);

    // A run of the database holds its lock: nothing is changed meanwhile.
    {
        QLockFile trava(ArquivoTravaExecucao(inst.pasta));
        ASSERT_TRUE(trava.tryLock(0));
        const Saida ocupado = Repara();
        EXPECT_EQ(ocupado.codigo, 1) << ocupado.erros.constData();
        EXPECT_TRUE(ocupado.erros.contains("um backup desta base está em andamento; nada foi mudado")) << ocupado.erros.constData();
        EXPECT_EQ(ChavesS3(bucket, QStringLiteral("loja/copias/")), QStringList{Chave(primeira.arquivo)});
    }

    const Saida s = Repara();
    EXPECT_EQ(s.codigo, 1) << s.saida.constData() << s.erros.constData();
    const QString saida = QString::fromUtf8(s.saida);
    EXPECT_TRUE(saida.contains(A + QStringLiteral(": nenhuma versão íntegra gravada por este programa; nada será mudado (versão ")))
        << saida.toStdString();
    EXPECT_TRUE(saida.contains(B + QStringLiteral(": reparado: "))) << saida.toStdString();
    EXPECT_FALSE(ChavesS3(bucket, QStringLiteral("loja/copias/")).contains(Chave(A)));
    EXPECT_EQ(ObjetoS3(bucket, Chave(B)), b);
}

// Only a bucket keeps the originals: any other destination is bad usage.
TEST_F(ReparoS3, SoODestinoS3)
{
    const Saida s = RodaZozedad(inst.pasta + QStringLiteral("Zozedad"), {QStringLiteral("--reparar"), QStringLiteral("--destino"), QStringLiteral("FTP")});
    EXPECT_EQ(s.codigo, 2) << s.erros.constData();
    EXPECT_TRUE(s.erros.contains("--reparar só vale com --destino S3")) << s.erros.constData();
    const Saida semDestino = RodaZozedad(inst.pasta + QStringLiteral("Zozedad"), {QStringLiteral("--reparar")});
    EXPECT_EQ(semDestino.codigo, 2) << semDestino.erros.constData();
}

}  // namespace
