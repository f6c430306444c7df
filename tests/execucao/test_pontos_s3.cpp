// Recovery points sent to the object storage peer (Ceph's RADOS Gateway, a
// bucket with Object Lock) by the runner against the real Firebird server:
// a bucket set up while a chain is open gets the chain's level 0 with the next
// point, and a new server holding nothing but the bucket's account restores
// the newest point from there alone.
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Instalacao.h"
#include "apoio/NbackupDeTeste.h"
#include "apoio/ParS3.h"
#include "arquivos/NomeArquivo.h"
#include "Desfecho.h"
#include "ExecucaoBackup.h"
#include "ExecucaoPonto.h"
#include "Notificador.h"
#include "progresso/SaidaProgresso.h"
#include "zozedad/ProgramaZozedad.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString Prefixo = QStringLiteral("loja/pontos/");

// A moment to the minute, `horas` hours from now (in the past: a name never
// stands for a moment still to come).
QDateTime Hora(int horas)
{
    const QDateTime agora = QDateTime::currentDateTime();
    return QDateTime(agora.date(), QTime(agora.time().hour(), agora.time().minute())).addSecs(qint64(horas) * 3600);
}

QString Zero(const QDateTime& momento) { return NomePontoDeRecuperacao(QStringLiteral("BASE"), momento, 0); }
QString Um(const QDateTime& momento, const QDateTime& cadeia)
{
    return NomePontoDeRecuperacao(QStringLiteral("BASE"), momento, 1, cadeia);
}

class PontosS3 : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString banco;
    QString destino;
    QString niveis;
    QString bucket;
    std::unique_ptr<Instalacao> inst;

    void SetUp() override
    {
        const QString erro = GaranteParS3();
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
        bucket = NovoBucketS3(true);
        ASSERT_FALSE(bucket.isEmpty());
        AbreParaServidor(dir.path());
        banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
        CriaBanco(banco, 10);
        destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
        niveis = PastaTeste(dir, QStringLiteral("niveis")) + QLatin1Char('/');
        AbreParaServidor(destino);
        AbreParaServidor(niveis);
        inst = std::make_unique<Instalacao>(PastaTeste(dir, QStringLiteral("instalacao")));
    }

    static QByteArray TextoConfig(const QString& origem, const QString& destino, const QString& niveis,
                                  const QByteArray& demais)
    {
        return "[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=" + origem.toLocal8Bit()
               + "\r\nDestino=" + destino.toLocal8Bit() + "\r\nLog=" + niveis.toLocal8Bit()
               + "\r\nRede=" + niveis.toLocal8Bit() + "\r\nRestaura=1\r\nIncremental=60\r\n" + demais;
    }

    QByteArray ContaS3() const
    {
        return "S3URL=" + UrlParS3().toUtf8() + "\r\nS3Bucket=" + bucket.toUtf8() + "\r\nS3Prefixo=" + Prefixo.toUtf8()
               + "\r\nS3Chave=" + QByteArray(ChaveParS3) + "\r\nS3Segredo=" + SenhaGravada(SegredoParS3) + "\r\n";
    }

    void Configura(const QByteArray& demais) const { inst->GravaConfig(TextoConfig(banco, destino, niveis, demais)); }

    Desfecho Ponto(const QDateTime& agora) const
    {
        SemProgresso progresso;
        NotificaRegistro registro(inst->pasta);
        return ExecutaPonto({inst->pasta, inst->pasta + QStringLiteral("CONFIG.ini"), progresso, {&registro}, {}, agora});
    }
};

// Two points made before the bucket was set up; the next one sends the
// chain's level 0 ahead of itself (its line says so after "S3 OK") and the
// one after finds it there. A new server with the bucket's account alone (an
// empty folder, no database) restores the newest point with its rows.
TEST_F(PontosS3, BucketConfiguradoComACadeiaAbertaRecebeONivelZeroERestauraSozinho)
{
    Configura({});
    const QDateTime t0 = Hora(-3), t1 = Hora(-2), t2 = Hora(-1);
    ASSERT_FALSE(Ponto(t0).falhou());
    AcrescentaClientes(banco, 11, 15);
    ASSERT_FALSE(Ponto(t1).falhou());

    Configura(ContaS3());
    AcrescentaClientes(banco, 16, 22);
    const Desfecho d = Ponto(t2);
    EXPECT_FALSE(d.falhou()) << TextoResultado(d).toStdString();
    EXPECT_EQ(d.ponto->nivel, 1);
    ASSERT_EQ(d.copias.size(), 1);
    EXPECT_TRUE(d.copias.first().ok());
    EXPECT_EQ(d.copias.first().texto, QStringLiteral("S3 OK; cadeia completada no destino: ") + Zero(t0));
    EXPECT_EQ(ChavesS3(bucket, Prefixo), QStringList({Prefixo + Zero(t0), Prefixo + Um(t2, t0)}));
    for (const QString& nome : {Zero(t0), Um(t2, t0)})
        EXPECT_EQ(ObjetoS3(bucket, Prefixo + nome), LeArquivo(destino + nome)) << nome.toStdString();

    AcrescentaClientes(banco, 23, 26);
    const Desfecho seguinte = Ponto(t2.addSecs(60));
    ASSERT_EQ(seguinte.copias.size(), 1);
    EXPECT_EQ(seguinte.copias.first().texto, QStringLiteral("S3 OK"));

    const QString novo = PastaTeste(dir, QStringLiteral("novo")) + QLatin1Char('/');
    const QString novoBanco = PastaTeste(dir, QStringLiteral("novo/dados")) + QStringLiteral("/BASE.FDB");
    const QString novoDestino = PastaTeste(dir, QStringLiteral("novo/destino")) + QLatin1Char('/');
    AbreParaServidor(novo + QStringLiteral("dados"));
    AbreParaServidor(novoDestino);
    ASSERT_TRUE(GravaArquivo(novo + QStringLiteral("CONFIG.ini"), TextoConfig(novoBanco, novoDestino, novoDestino, ContaS3())));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VAULTRUN_BUILD_DIR "/settings/Zozedad"), novo + QStringLiteral("Zozedad")));
    const Saida restauro = RodaZozedad(novo + QStringLiteral("Zozedad"),
                                       {QStringLiteral("--restaurar"), QStringLiteral("--ponto"), QStringLiteral("ultimo"),
                                        QStringLiteral("--servidor"), QStringLiteral("--destino"), QStringLiteral("S3"),
                                        QStringLiteral("--sim")});
    EXPECT_EQ(restauro.codigo, 0) << restauro.erros.constData();
    EXPECT_TRUE(QString::fromUtf8(restauro.erros).contains(QStringLiteral("(nível 1), em S3"))) << restauro.erros.constData();
    // The new database takes its folder's owner, this test's: opened to the
    // server's user for the count.
    QFile::setPermissions(novoBanco, QFile::permissions(novoBanco) | QFileDevice::ReadOther | QFileDevice::WriteOther);
    EXPECT_EQ(ContaClientes(novoBanco), 26);
}

}  // namespace
