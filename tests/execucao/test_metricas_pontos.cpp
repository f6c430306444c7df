// The metrics file of a database that makes recovery points: full runs and
// point runs write the same file in turn, each its own series, and neither
// loses the other's; read back by the real Prometheus node exporter.
#include "Desfecho.h"
#include "NotificaMetricas.h"
#include "apoio/Arquivos.h"
#include "apoio/ExportadorNo.h"
#include "configuracao/Configuracao.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <cmath>

namespace {

// Each run is a process of its own: a notifier that knows nothing of the last.
std::optional<StatusAviso> Notifica(const QString& config, const Desfecho& d)
{
    // A new notifier is built for every call, so nothing passes between runs in memory: whatever
    // one run keeps of another must come from files on disk. The calls go in the order recomeca,
    // inicia with the settings read from config, then antecipa, whose result roda checks.
    NotificaMetricas n(config);
    n.recomeca();
    n.inicia(LeConfiguracao({config, QString()}));
    return n.antecipa(d);
}

StatusCopia CopiaFtp(bool ok)
{
    StatusCopia s;
    // The destination name here is what the exporter later shows as the label target="ftp".
    s.destino = QStringLiteral("FTP");
    if (ok)
        s.texto = QStringLiteral("FTP OK");
    else
        s.falha = Falha{QStringLiteral("Conexão recusada."), {}, {}, TipoFalha::Comum};
    return s;
}

// Started 60 s ago, with gbak times of 1500 ms and 700 ms, which the metrics file is expected to
// show as 1.5 and 0.7 seconds.
Desfecho Completa(const QString& arquivo, bool copiaOk)
{
    Desfecho d;
    d.inicio = QDateTime::currentDateTime().addSecs(-60);
    d.arquivo = arquivo;
    d.gbak.milissegundosBackup = 1500;
    d.gbak.milissegundosRestauracao = 700;
    d.copias = {CopiaFtp(copiaOk)};
    return d;
}

// A point run's outcome as the runner gives it; no level: it failed before
// one was chosen (at the check).
Desfecho Ponto(std::optional<int> nivel, qint64 bytes, const QDateTime& inicio, bool ok)
{
    Desfecho d;
    // A failed point is given -1 bytes, and the tests check that this size never replaces the last
    // good point's.
    d.ponto = PontoExecucao{nivel, bytes};
    d.inicio = inicio;
    if (ok)
        d.copias = {CopiaFtp(true)};
    else
        d.falhaEm(TipoDesfecho::Backup, Falha{QStringLiteral("A cadeia do ponto não passou no gfix."), {}, {}, TipoFalha::Comum});
    return d;
}

// A full run, points before and after it, a failed point and a failed full run,
// in the order a day brings them: after each, the exporter serves the last full
// run's series as that run wrote them and the newest good point's as its run
// wrote them; the interval is told by both kinds. CONFIG.ini is never written.
TEST(MetricasDosPontos, CadaExecucaoGuardaAsSeriesDaOutra)
{
    QTemporaryDir dir;
    const QString metricas = PastaTeste(dir, QStringLiteral("métricas"));
    const QString destino = PastaTeste(dir, QStringLiteral("destino"));
    const QString config = PastaTeste(dir, QStringLiteral("inst")) + QStringLiteral("/CONFIG.ini");
    // Incremental=15 is the figure that ponto expects back as an interval of 900 seconds (15 ×
    // 60).
    const QByteArray conteudo = "[Sistema]\r\nOrigem=/dados/BASE.FDB\r\nDestino=" + destino.toUtf8() + "/\r\nMetricas="
        + metricas.toUtf8() + "\r\nIncremental=15\r\nFTPHost=127.0.0.1\r\nFTPUser=u\r\n";
    ASSERT_TRUE(GravaArquivo(config, conteudo));
    const QString arquivo = destino + QStringLiteral("/BASE-13-12-2026-0230.bkp.zip");
    // The single 3000-byte archive in the destination folder is what archive_size_bytes 3000 and
    // archives_kept 1 are checked against.
    ASSERT_TRUE(GravaArquivo(arquivo, QByteArray(3000, 'z')));
    ExportadorNo exportador(metricas);
    // Scraping once before anything is written shows the exporter is serving.
    ASSERT_FALSE(exportador.Coleta().isEmpty());

    const QString base = QStringLiteral("{database=\"BASE\"}");
    const QString ftp = QStringLiteral("{database=\"BASE\",target=\"ftp\"}");
    QString c;
    // Captures c by reference, so each lookup reads the latest scrape that roda stored.
    const auto v = [&](const char* nome, const QString& rotulos) { return Valor(c, QLatin1String(nome) + rotulos); };
    // Every run must finish with no failure of its own, and its file must parse:
    // node_textfile_scrape_error has to be 0.
    const auto roda = [&](const Desfecho& d) {
        const std::optional<StatusAviso> aviso = Notifica(config, d);
        ASSERT_TRUE(aviso.has_value());
        EXPECT_FALSE(aviso->falha.has_value()) << aviso->falha->texto().toStdString();
        c = exportador.Coleta();
        EXPECT_EQ(Valor(c, QStringLiteral("node_textfile_scrape_error")), 0) << c.toStdString();
    };
    const auto ponto = [&](double quando, int nivel, double bytes) {
        EXPECT_EQ(v("vaultrun_recovery_point_timestamp_seconds", base), quando) << c.toStdString();
        EXPECT_EQ(v("vaultrun_recovery_point_level", base), nivel) << c.toStdString();
        EXPECT_EQ(v("vaultrun_recovery_point_size_bytes", base), bytes) << c.toStdString();
        EXPECT_EQ(v("vaultrun_recovery_point_interval_seconds", base), 900) << c.toStdString();
    };
    // Truncated to whole seconds so that a point's start time can be compared exactly with the
    // timestamp series, which is in seconds.
    const QDateTime agora = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());

    // The first point starts two hours back, at level 0 with 4096 bytes; these are the figures
    // ponto must keep finding until a newer good point.
    const double t0 = agora.addSecs(-7200).toSecsSinceEpoch();
    {
        SCOPED_TRACE("a point before any full run of this version: no full run is made up");
        roda(Ponto(0, 4096, agora.addSecs(-7200), true));
        // These isnan checks expect Valor to give NaN for a series the file does not hold.
        EXPECT_TRUE(std::isnan(v("vaultrun_last_run_timestamp_seconds", base))) << c.toStdString();
        EXPECT_TRUE(std::isnan(v("vaultrun_last_run_success", base))) << c.toStdString();
        EXPECT_TRUE(std::isnan(v("vaultrun_offsite_success", ftp))) << c.toStdString();
        EXPECT_EQ(v("vaultrun_offsite_last_success_timestamp_seconds", ftp), 0) << "a point's copy is not the archive's";
        ponto(t0, 0, 4096);
    }

    double fimCompleta = 0;
    {
        SCOPED_TRACE("the full run");
        // The full run's end time is only known within a window, so it is read back from the
        // metric and held within [antes, now]. Later checks then compare against it exactly.
        const qint64 antes = QDateTime::currentSecsSinceEpoch();
        roda(Completa(arquivo, true));
        fimCompleta = v("vaultrun_last_run_timestamp_seconds", base);
        EXPECT_GE(fimCompleta, antes);
        EXPECT_LE(fimCompleta, QDateTime::currentSecsSinceEpoch());
        EXPECT_EQ(v("vaultrun_last_run_success", base), 1);
        EXPECT_EQ(v("vaultrun_last_success_timestamp_seconds", base), fimCompleta);
        EXPECT_EQ(v("vaultrun_archive_size_bytes", base), 3000);
        EXPECT_EQ(v("vaultrun_backup_duration_seconds", base), 1.5);
        EXPECT_EQ(v("vaultrun_archives_kept", base), 1);
        EXPECT_EQ(v("vaultrun_offsite_success", ftp), 1);
        EXPECT_EQ(v("vaultrun_offsite_last_success_timestamp_seconds", ftp), fimCompleta);
        ponto(t0, 0, 4096);
    }
    // Only the run's success and the FTP result change between calls. Every other series of the
    // full run must stay exactly as that run wrote it.
    const auto completaIntacta = [&](double sucesso, double copia) {
        EXPECT_EQ(v("vaultrun_last_run_timestamp_seconds", base), fimCompleta) << c.toStdString();
        EXPECT_EQ(v("vaultrun_last_run_success", base), sucesso) << c.toStdString();
        EXPECT_EQ(v("vaultrun_last_success_timestamp_seconds", base), fimCompleta) << c.toStdString();
        EXPECT_EQ(v("vaultrun_archive_size_bytes", base), 3000) << c.toStdString();
        EXPECT_EQ(v("vaultrun_backup_duration_seconds", base), 1.5) << c.toStdString();
        EXPECT_EQ(v("vaultrun_restore_duration_seconds", base), 0.7) << c.toStdString();
        EXPECT_EQ(v("vaultrun_archives_kept", base), 1) << c.toStdString();
        EXPECT_EQ(v("vaultrun_offsite_success", ftp), copia) << c.toStdString();
        EXPECT_EQ(v("vaultrun_offsite_last_success_timestamp_seconds", ftp), fimCompleta) << c.toStdString();
    };
    {
        SCOPED_TRACE("a point whose proof failed: the good one before it stays, and ages");
        // A level 1 point whose run failed, 120 s back, is newer than t0, yet the point series
        // still show t0, level 0 and 4096 bytes.
        roda(Ponto(1, -1, agora.addSecs(-120), false));
        completaIntacta(1, 1);
        ponto(t0, 0, 4096);
    }
    {
        SCOPED_TRACE("a point refused at the check, before any level: still a point run, the full run's series stay");
        // With no level at all the outcome still counts as a point run, so it must not touch the
        // full run's series.
        roda(Ponto(std::nullopt, -1, agora.addSecs(-100), false));
        completaIntacta(1, 1);
        ponto(t0, 0, 4096);
    }
    // Thirty seconds back, this is the newest point, and the good level 1 that replaces t0's.
    const QDateTime t3 = agora.addSecs(-30);
    {
        SCOPED_TRACE("a good level 1");
        roda(Ponto(1, 512, t3, true));
        completaIntacta(1, 1);
        ponto(t3.toSecsSinceEpoch(), 1, 512);
    }
    {
        SCOPED_TRACE("a full run whose copy failed: its own series move, the point's stay");
        // A failed copy makes last_run_success 0 and offsite_success 0. last_success_timestamp
        // stays at the earlier good run, and the run timestamp is only required to be no earlier,
        // since both runs can fall in the same second.
        roda(Completa(arquivo, false));
        EXPECT_GE(v("vaultrun_last_run_timestamp_seconds", base), fimCompleta);
        EXPECT_EQ(v("vaultrun_last_run_success", base), 0);
        EXPECT_EQ(v("vaultrun_last_success_timestamp_seconds", base), fimCompleta);
        EXPECT_EQ(v("vaultrun_offsite_success", ftp), 0);
        ponto(t3.toSecsSinceEpoch(), 1, 512);
    }
    // The settings file must come out byte for byte as written.
    EXPECT_EQ(LeArquivo(config), conteudo) << "the runner's figures live in estado.ini";
}

}  // namespace
