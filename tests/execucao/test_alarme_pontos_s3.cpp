// Recovery points in a locked bucket of the real RADOS Gateway, attacked with
// the account's keys: delete markers laid over every point, another object
// written under the newest point's name. The next point run (in-process, with
// the real Firebird server and nbackup) and the next full run both fail and say
// what was found, as they do for full archives; the points' own uploads never
// count as someone else's.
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

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A moment to the minute, `horas` hours from now.
QDateTime Hora(int horas)
{
    const QDateTime agora = QDateTime::currentDateTime();
    return QDateTime(agora.date(), QTime(agora.time().hour(), agora.time().minute())).addSecs(qint64(horas) * 3600);
}

class AlarmePontosS3 : public ::testing::Test {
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
        inst->GravaConfig("[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=" + banco.toLocal8Bit()
                          + "\r\nDestino=" + destino.toLocal8Bit() + "\r\nLog=" + niveis.toLocal8Bit() + "\r\nRede="
                          + niveis.toLocal8Bit() + "\r\nRestaura=1\r\nIncremental=60\r\nS3Bloqueio=1\r\nS3URL=" + UrlParS3().toUtf8()
                          + "\r\nS3Bucket=" + bucket.toUtf8() + "\r\nS3Prefixo=loja/copias\r\nS3Chave=" + QByteArray(ChaveParS3)
                          + "\r\nS3Segredo=" + SenhaGravada(SegredoParS3) + "\r\n");
    }

    QString Config() const { return inst->pasta + QStringLiteral("CONFIG.ini"); }
    static QString Chave(const QString& nome) { return QStringLiteral("loja/copias/") + nome; }

    Desfecho Ponto(const QDateTime& agora) const
    {
        SemProgresso progresso;
        NotificaRegistro registro(inst->pasta);
        return ExecutaPonto({inst->pasta, Config(), progresso, {&registro}, {}, agora});
    }
    Desfecho Completo() const
    {
        SemProgresso progresso;
        NotificaRegistro registro(inst->pasta);
        return ExecutaBackup({inst->pasta, Config(), progresso, {&registro}});
    }

    // Two points in the bucket, both said OK.
    QStringList DoisPontos()
    {
        const QDateTime t0 = Hora(-3), t1 = Hora(-2);
        const Desfecho d0 = Ponto(t0);
        EXPECT_FALSE(d0.falhou()) << TextoResultado(d0).toStdString();
        AcrescentaClientes(banco, 11, 15);
        const Desfecho d1 = Ponto(t1);
        EXPECT_FALSE(d1.falhou()) << TextoResultado(d1).toStdString();
        const QStringList pontos{NomePontoDeRecuperacao(QStringLiteral("BASE"), t0, 0),
                                 NomePontoDeRecuperacao(QStringLiteral("BASE"), t1, 1, t0)};
        EXPECT_EQ(ChavesS3(bucket, QStringLiteral("loja/copias/")), QStringList({Chave(pontos[0]), Chave(pontos[1])}));
        return pontos;
    }
};

// Every point "deleted" (a delete marker each, the locked versions under it):
// the next point and the next full run fail and count them.
TEST_F(AlarmePontosS3, MarcasDeRemocaoSobreOsPontosFalhamPontoECompleto)
{
    const QStringList pontos = DoisPontos();
    for (const QString& nome : pontos) {
        const RespostaCurlS3 r = CurlS3(QStringLiteral("DELETE"), QLatin1Char('/') + bucket + QLatin1Char('/') + Chave(nome));
        EXPECT_EQ(r.status, 204) << r.corpo.constData();
    }
    ASSERT_EQ(ChavesS3(bucket, QStringLiteral("loja/copias/")), QStringList());

    const QString alarme = QStringLiteral("S3: 2 cópias ocultas por marcas de remoção; as versões originais bloqueadas "
                                          "continuam no servidor (Zozedad --listar)");
    AcrescentaClientes(banco, 16, 20);
    const Desfecho ponto = Ponto(Hora(-1));
    EXPECT_TRUE(ponto.falhou());
    ASSERT_EQ(ponto.copias.size(), 1);
    EXPECT_TRUE(ponto.copias.first().ok()) << ponto.copias.first().texto.toStdString();
    EXPECT_TRUE(TextoResultado(ponto).contains(QStringLiteral("; S3 OK; ") + alarme)) << TextoResultado(ponto).toStdString();

    const Desfecho completo = Completo();
    EXPECT_TRUE(completo.falhou());
    EXPECT_TRUE(TextoResultado(completo).contains(QStringLiteral("; S3 OK; ") + alarme)) << TextoResultado(completo).toStdString();
}

// Another object written under the newest point's name (garbage, locked by the
// attacker): the next point run says the point was written over.
TEST_F(AlarmePontosS3, OutraVersaoSobreOPontoMaisNovoFalha)
{
    const QStringList pontos = DoisPontos();
    ASSERT_TRUE(PoeObjetoS3(bucket, Chave(pontos[1]), "não é um ponto de recuperação"));

    AcrescentaClientes(banco, 16, 20);
    const Desfecho ponto = Ponto(Hora(-1));
    EXPECT_TRUE(ponto.falhou());
    EXPECT_TRUE(TextoResultado(ponto).contains(QStringLiteral("; S3 OK; S3: 1 cópia sobrescrita por outra versão que este programa não "
                                                              "gravou; as versões originais bloqueadas continuam no servidor "
                                                              "(Zozedad --listar)")))
        << TextoResultado(ponto).toStdString();
}

}  // namespace
