// A restore of a database ends the chain of recovery points it had open, run
// for real: points made by the runner (ExecutaPonto, as Vaultrun --incremental
// makes them) against the real server's nbackup, the database restored by the
// built Zozedad from a full archive or from its newest point, then the next
// point. Continued over the replaced database, that point would fail ("Wrong
// order of backup files or invalid incremental backup file detected", "Cannot
// find record for database ... backup level 0"); it opens a new chain, a level 0
// that says OK.
#include "ProgramaZozedad.h"
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Instalacao.h"
#include "apoio/NbackupDeTeste.h"
#include "arquivos/Compacta.h"
#include "Desfecho.h"
#include "ExecucaoBackup.h"
#include "ExecucaoPonto.h"
#include "Notificador.h"
#include "progresso/SaidaProgresso.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A moment to the minute, `horas` hours from now.
QDateTime Hora(int horas)
{
    const QDateTime agora = QDateTime::currentDateTime();
    return QDateTime(agora.date(), QTime(agora.time().hour(), agora.time().minute())).addSecs(qint64(horas) * 3600);
}

TEST(RestauracaoCadeia, RestauracaoEncerraACadeiaEOProximoPontoENivelZero)
{
    const struct {
        const char* caso;
        bool ponto;  // restored from the newest point; else from a full archive
        int linhas;  // the rows the restore brings back
    } casos[] = {
        {"arquivo completo", false, 10},
        {"ponto", true, 15},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        AbreParaServidor(dir.path());
        const QString banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
        CriaBanco(banco, 10);
        const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
        const QString niveis = PastaTeste(dir, QStringLiteral("niveis")) + QLatin1Char('/');
        AbreParaServidor(destino);
        AbreParaServidor(niveis);
        Instalacao inst(PastaTeste(dir, QStringLiteral("instalacao")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VAULTRUN_BUILD_DIR "/settings/Zozedad"), inst.pasta + QStringLiteral("Zozedad")));
        inst.GravaConfig("[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nSYSDBAPass=" + SenhaGravada("bluefjord")
                         + "\r\nOrigem=" + banco.toLocal8Bit() + "\r\nDestino=" + destino.toLocal8Bit() + "\r\nLog="
                         + niveis.toLocal8Bit() + "\r\nRede=" + niveis.toLocal8Bit() + "\r\nIncremental=60\r\n");
        const QString config = inst.pasta + QStringLiteral("CONFIG.ini");
        const auto ponto = [&](const QDateTime& agora) {
            SemProgresso progresso;
            NotificaRegistro registro(inst.pasta);
            return ExecutaPonto({inst.pasta, config, progresso, {&registro}, {}, agora});
        };

        // A full archive of 10 rows kept apart from Destino (no newer full run
        // there to end the chain by itself), then a chain of two points.
        const QString copias = PastaTeste(dir, QStringLiteral("copias"));
        AbreParaServidor(copias);
        const QString bkp = copias + QStringLiteral("/BASE-01-02-2024-0930.bkp");
        ASSERT_TRUE(FazBackup(banco, bkp));
        ASSERT_TRUE(Compacta(bkp, bkp + QStringLiteral(".zip")).ok());
        QFile::remove(bkp);
        const Desfecho d0 = ponto(Hora(-3));
        ASSERT_FALSE(d0.falhou()) << TextoResultado(d0).toStdString();
        ASSERT_EQ(d0.ponto->nivel, 0);
        AcrescentaClientes(banco, 11, 15);
        const Desfecho d1 = ponto(Hora(-2));
        ASSERT_FALSE(d1.falhou()) << TextoResultado(d1).toStdString();
        ASSERT_EQ(d1.ponto->nivel, 1);
        AcrescentaClientes(banco, 16, 20);

        const QStringList restaura = c.ponto
            ? QStringList{QStringLiteral("--restaurar"), QStringLiteral("--ponto"), QStringLiteral("ultimo"), QStringLiteral("--sim")}
            : QStringList{QStringLiteral("--restaurar"), bkp + QStringLiteral(".zip"), QStringLiteral("--sim")};
        const Saida s = RodaZozedad(inst.pasta + QStringLiteral("Zozedad"), restaura);
        ASSERT_EQ(s.codigo, 0) << s.erros.constData();
        ASSERT_EQ(ContaClientes(banco), c.linhas);

        AcrescentaClientes(banco, 100, 104);
        const Desfecho d2 = ponto(Hora(-1));
        EXPECT_FALSE(d2.falhou()) << TextoResultado(d2).toStdString();
        EXPECT_EQ(d2.ponto->nivel, 0) << "a new chain";
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_TRUE(linhas.last().contains(QStringLiteral(" - Base  - OK - Ponto de recuperação nível 0 (")))
            << linhas.last().toStdString();
        // And the chain goes on from there.
        const Desfecho d3 = ponto(Hora(0));
        EXPECT_FALSE(d3.falhou()) << TextoResultado(d3).toStdString();
        EXPECT_EQ(d3.ponto->nivel, 1);
    }
}

}  // namespace
