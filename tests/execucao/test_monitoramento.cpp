// Failures that reach someone without a person watching: the monitoring ping,
// received by a real HTTP server on loopback, the failure notice's mail and the
// order the notifiers act in, and the metrics file, read by the real Prometheus
// node exporter.
#include "ExecucaoBackup.h"
#include "NotificaMetricas.h"
#include "NotificaMonitor.h"
#include "Notificador.h"
#include "TravaExecucao.h"
#include "apoio/Arquivos.h"
#include "apoio/ExportadorNo.h"
#include "apoio/Instalacao.h"
#include "apoio/Processos.h"
#include "apoio/ProgressoGravador.h"
#include "apoio/Servidores.h"
#include "nucleo/Versao.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The requests the monitor server got, in order.
QList<QJsonObject> Pedidos(const QString& arquivo)
{
    QList<QJsonObject> r;
    for (const QByteArray& l : LeArquivo(arquivo).split('\n'))
        if (!l.isEmpty())
            r << QJsonDocument::fromJson(l).object();
    return r;
}

// The installed runner tells the monitor of its start and of its end, with the
// outcome line as the body, and its line holds no note of the monitor.
TEST(Monitoramento, InicioEFimChegamAoServidor)
{
    const struct {
        const char* nome;
        const char* modos;  // the stand-in gbak's
        int codigo;
        const char* fim;    // the path of the end ping after the check's
        const char* resultado;
    } casos[] = {
        {"sucesso", "", 0, "", " - OK - Executado com sucesso; iniciado "},
        {"falha", "erro_log", 1, "/fail", " - FALHA - Detectado erro no registro da cópia."},
    };
    for (const auto& c : casos) {
        QTemporaryDir dir;
        const QString recebidos = dir.path() + QStringLiteral("/pedidos");
        ServidorTeste servidor(QStringLiteral("monitor.py"), {QStringLiteral("--arquivo"), recebidos});
        ASSERT_TRUE(servidor.ok());
        const Instalacao inst(PastaTeste(dir, QStringLiteral("inst")));
        const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
        // A final '/' in the setting does not double in the paths.
        inst.GravaConfig(ConfigFalso(destino, "Restaura=1\r\nAvisoURL=http://127.0.0.1:" + QByteArray::number(servidor.porta())
                                                  + "/ping/5f1c-9a/\r\n"));
        QByteArray saida;
        EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString::fromUtf8(c.modos)), &saida), c.codigo)
            << c.nome << saida.constData();

        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1) << c.nome;
        EXPECT_TRUE(linhas.first().contains(QString::fromUtf8(c.resultado))) << linhas.first().toStdString();
        EXPECT_FALSE(linhas.first().contains(QStringLiteral("Monitor"))) << linhas.first().toStdString();
        EXPECT_FALSE(saida.contains("Monitor:")) << saida.constData();

        const QList<QJsonObject> pedidos = Pedidos(recebidos);
        ASSERT_EQ(pedidos.size(), 2) << c.nome << LeArquivo(recebidos).constData();
        EXPECT_EQ(pedidos[0][QStringLiteral("caminho")].toString(), QStringLiteral("/ping/5f1c-9a/start"));
        EXPECT_EQ(pedidos[1][QStringLiteral("metodo")].toString(), QStringLiteral("POST"));
        EXPECT_EQ(pedidos[1][QStringLiteral("caminho")].toString(), QStringLiteral("/ping/5f1c-9a") + QString::fromUtf8(c.fim));
        EXPECT_TRUE(pedidos[1][QStringLiteral("tipo")].toString().startsWith(QStringLiteral("text/plain")));
        // The body is the outcome of the line, accents and all.
        const QString corpo = pedidos[1][QStringLiteral("corpo")].toString();
        EXPECT_TRUE(corpo.startsWith(QString::fromUtf8(c.resultado).trimmed())) << corpo.toStdString();
        EXPECT_TRUE(linhas.first().endsWith(QLatin1Char(' ') + corpo)) << corpo.toStdString();
    }
}

// In a run of several databases, each one's start and end pings go to the URL
// of its own settings (a database whose section sets none has Sistema's), in
// the order the databases run. A database whose run its lock refuses pings
// nothing, not even the URL of the database that ran before it.
TEST(Monitoramento, CadaBancoPingaASuaURL)
{
    const struct {
        const char* nome;
        bool fiscalTravado;
        QStringList caminhos;
    } casos[] = {
        {"todos livres", false,
         {QStringLiteral("/ping/sistema/start"), QStringLiteral("/ping/sistema"), QStringLiteral("/ping/fiscal/start"),
          QStringLiteral("/ping/fiscal"), QStringLiteral("/ping/sistema/start"), QStringLiteral("/ping/sistema")}},
        {"FISCAL travado", true,
         {QStringLiteral("/ping/sistema/start"), QStringLiteral("/ping/sistema"), QStringLiteral("/ping/sistema/start"),
          QStringLiteral("/ping/sistema")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir dir;
        const QString recebidos = dir.path() + QStringLiteral("/pedidos");
        ServidorTeste servidor(QStringLiteral("monitor.py"), {QStringLiteral("--arquivo"), recebidos});
        ASSERT_TRUE(servidor.ok());
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(servidor.porta()) + "/ping/";
        const Instalacao inst(PastaTeste(dir, QStringLiteral("inst")));
        QByteArray config = ConfigFalso(PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/'),
                                        "Restaura=0\r\nAvisoURL=" + url + "sistema\r\n");
        config += "[Banco:FISCAL]\r\nOrigem=/dados/FISCAL.FDB\r\nAvisoURL=" + url + "fiscal\r\nDestino="
            + PastaTeste(dir, QStringLiteral("fiscal")).toLocal8Bit() + "/\r\n";
        config += "[Banco:RH]\r\nOrigem=/dados/RH.FDB\r\nDestino=" + PastaTeste(dir, QStringLiteral("rh")).toLocal8Bit() + "/\r\n";
        inst.GravaConfig(config);
        TravaExecucao fiscal(inst.pasta, QStringLiteral("FISCAL"));
        if (c.fiscalTravado) {
            ASSERT_TRUE(fiscal.adquire(QDateTime::currentDateTime()));
        }
        QByteArray saida;
        EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), c.fiscalTravado ? 1 : 0) << saida.constData();
        QStringList caminhos;
        for (const QJsonObject& p : Pedidos(recebidos))
            caminhos << p[QStringLiteral("caminho")].toString();
        EXPECT_EQ(caminhos, c.caminhos) << LeArquivo(recebidos).constData();
    }
}

// A monitor that cannot be reached, or that answers but refuses, changes nothing
// of a good run but its line, which ends with the reason.
TEST(Monitoramento, PingQueFalhaNaoMudaOSucesso)
{
    QTemporaryDir dir;
    ServidorTeste recusa(QStringLiteral("monitor.py"),
                         {QStringLiteral("--arquivo"), dir.path() + QStringLiteral("/recusados"), QStringLiteral("--codigo"),
                          QStringLiteral("500")});
    ASSERT_TRUE(recusa.ok());
    const struct {
        const char* nome;
        int porta;
        const char* motivo;
    } casos[] = {
        {"porta recusada", PortaRecusada(), "connect"},
        {"resposta 500", recusa.porta(), "500"},
    };
    for (const auto& c : casos) {
        const Instalacao inst(PastaTeste(dir, QString::fromUtf8(c.nome)));
        const QString destino = PastaTeste(dir, QString::fromUtf8(c.nome) + QStringLiteral("-destino")) + QLatin1Char('/');
        inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\nAvisoURL=http://127.0.0.1:" + QByteArray::number(c.porta) + "/p\r\n"));
        QByteArray saida;
        EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 0) << c.nome << saida.constData();
        EXPECT_TRUE(saida.contains("Monitor: ")) << saida.constData();
        EXPECT_EQ(ConteudoPasta(destino).size(), 1) << c.nome;
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1) << c.nome;
        static const QRegularExpression forma(
            QStringLiteral("^.+ - Base  - OK - Executado com sucesso; iniciado [^;]+; Monitor: ([^;]+)$"));
        const QRegularExpressionMatch m = forma.match(linhas.first());
        ASSERT_TRUE(m.hasMatch()) << c.nome << linhas.first().toStdString();
        EXPECT_TRUE(m.captured(1).contains(QLatin1String(c.motivo), Qt::CaseInsensitive)) << linhas.first().toStdString();
    }
    EXPECT_EQ(Pedidos(dir.path() + QStringLiteral("/recusados")).size(), 2) << "start and end";
}

// The same faults, a server that never answers among them, on a failed run, with
// short time-outs: each ping is given up within its time-out, the run stays failed
// with its own reason first.
TEST(Monitoramento, PingQueFalhaNaoMudaAFalha)
{
    QTemporaryDir dir;
    ServidorTeste mudo(QStringLiteral("mudo.py"), {});
    ServidorTeste recusa(QStringLiteral("monitor.py"),
                         {QStringLiteral("--arquivo"), dir.path() + QStringLiteral("/recusados"), QStringLiteral("--codigo"),
                          QStringLiteral("500")});
    ASSERT_TRUE(mudo.ok());
    ASSERT_TRUE(recusa.ok());
    const TemposMonitor tempos{1, 2};
    // Failed before gbak is timed: nothing is written beside the test program.
    qputenv("GBAK_FALSO", "erro_log");
    const struct {
        const char* nome;
        int porta;
        const char* motivo;  // in the reason libcurl gives
    } casos[] = {
        {"porta recusada", PortaRecusada(), "connect"},
        {"servidor mudo", mudo.porta(), "timed out"},
        {"resposta 500", recusa.porta(), "500"},
    };
    for (const auto& c : casos) {
        const QString url = QStringLiteral("http://127.0.0.1:%1/p").arg(c.porta);
        QElapsedTimer relogio;
        relogio.start();
        const Resultado<> ping = EnviaPing(url, "corpo", tempos);
        const QString motivo = ping ? QString() : ping.falha().texto();
        EXPECT_LT(relogio.elapsed(), 4500) << c.nome;
        EXPECT_TRUE(motivo.contains(QLatin1String(c.motivo), Qt::CaseInsensitive)) << c.nome << motivo.toStdString();

        const QString pasta = PastaTeste(dir, QString::fromUtf8(c.nome)) + QLatin1Char('/');
        const QString destino = PastaTeste(dir, QString::fromUtf8(c.nome) + QStringLiteral("-destino")) + QLatin1Char('/');
        GravaArquivo(pasta + QStringLiteral("CONFIG.ini"),
                     ConfigFalso(destino, "Restaura=0\r\nAvisoURL=" + url.toUtf8() + "\r\n"));
        ProgressoGravador progresso;
        NotificaMonitor monitor(tempos);
        NotificaRegistro linha(pasta);
        const Desfecho d = ExecutaBackup({pasta, pasta + QStringLiteral("CONFIG.ini"), progresso, {&monitor, &linha}});
        EXPECT_EQ(d.codigoSaida(), 1) << c.nome;
        ASSERT_TRUE(d.falha.has_value()) << c.nome;
        EXPECT_EQ(d.falha->etapa, QStringLiteral("Backup")) << c.nome;
        EXPECT_TRUE(d.falha->texto().startsWith(QStringLiteral("Detectado erro no registro da cópia."))) << d.falha->texto().toStdString();
        const QString registro = QString::fromLocal8Bit(LeArquivo(pasta + QStringLiteral("registro.txt")));
        static const QRegularExpression forma(
            QStringLiteral("^[^\\r\\n]+ - Base  - FALHA - Detectado erro no registro da cópia\\.[^\\r\\n]*; Monitor: ([^;\\r\\n]+)\\r\\n$"));
        const QRegularExpressionMatch m = forma.match(registro);
        ASSERT_TRUE(m.hasMatch()) << c.nome << registro.toStdString();
        EXPECT_TRUE(m.captured(1).contains(QLatin1String(c.motivo), Qt::CaseInsensitive)) << registro.toStdString();
    }
    qunsetenv("GBAK_FALSO");
    EXPECT_EQ(Pedidos(dir.path() + QStringLiteral("/recusados")).size(), 3) << "the direct ping, then start and end";

    // A failed run stays failed, its reason first.
    const QString pasta = PastaTeste(dir, QStringLiteral("sem gbak")) + QLatin1Char('/');
    GravaArquivo(pasta + QStringLiteral("CONFIG.ini"),
                 "[Sistema]\r\nGBAK=/nao/existe\r\nAvisoURL=http://127.0.0.1:" + QByteArray::number(PortaRecusada()) + "\r\n");
    ProgressoGravador progresso;
    NotificaMonitor monitor(tempos);
    NotificaRegistro linha(pasta);
    const Desfecho d = ExecutaBackup({pasta, pasta + QStringLiteral("CONFIG.ini"), progresso, {&monitor, &linha}});
    EXPECT_EQ(d.codigoSaida(), 1);
    const QString registro = QString::fromLocal8Bit(LeArquivo(pasta + QStringLiteral("registro.txt")));
    EXPECT_TRUE(registro.contains(QStringLiteral(" - Base  - FALHA - Ferramenta para backup não localizada (GBAK).; Monitor: ")))
        << registro.toStdString();
}

// A run the lock refuses has not begun: the monitor, following the run that
// holds the lock, hears neither a start nor a failure from it, while its line
// still says why it did nothing. Once the lock is free, the next run pings as
// usual (the server was listening all along).
TEST(Monitoramento, SemPingDeInicioQuandoATravaRecusa)
{
    QTemporaryDir dir;
    const QString recebidos = dir.path() + QStringLiteral("/pedidos");
    ServidorTeste servidor(QStringLiteral("monitor.py"), {QStringLiteral("--arquivo"), recebidos});
    ASSERT_TRUE(servidor.ok());
    const QString pasta = PastaTeste(dir, QStringLiteral("inst")) + QLatin1Char('/');
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    ASSERT_TRUE(GravaArquivo(pasta + QStringLiteral("CONFIG.ini"),
                             ConfigFalso(destino, "Restaura=0\r\nAvisoURL=http://127.0.0.1:"
                                                      + QByteArray::number(servidor.porta()) + "/p\r\n")));
    qputenv("GBAK_FALSO", "");
    const auto executa = [&] {
        ProgressoGravador progresso;
        NotificaMonitor monitor;
        NotificaRegistro linha(pasta);
        return ExecutaBackup({pasta, pasta + QStringLiteral("CONFIG.ini"), progresso, {&monitor, &linha}});
    };
    {
        TravaExecucao outra(pasta);
        ASSERT_TRUE(outra.adquire(QDateTime::currentDateTime()));
        const Desfecho recusada = executa();
        EXPECT_EQ(recusada.tipo, TipoDesfecho::OutraExecucao);
        EXPECT_EQ(recusada.codigoSaida(), 1);
        EXPECT_EQ(Pedidos(recebidos), QList<QJsonObject>()) << LeArquivo(recebidos).constData();
    }
    const Desfecho livre = executa();
    qunsetenv("GBAK_FALSO");
    EXPECT_EQ(livre.codigoSaida(), 0) << (livre.falha ? livre.falha->texto().toStdString() : std::string());
    const QList<QJsonObject> pedidos = Pedidos(recebidos);
    ASSERT_EQ(pedidos.size(), 2) << LeArquivo(recebidos).constData();
    EXPECT_EQ(pedidos[0][QStringLiteral("caminho")].toString(), QStringLiteral("/p/start"));
    EXPECT_EQ(pedidos[1][QStringLiteral("caminho")].toString(), QStringLiteral("/p"));
    const QStringList linhas = QString::fromLocal8Bit(LeArquivo(pasta + QStringLiteral("registro.txt")))
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    ConfereLinha(linhas[0], QStringLiteral(" - FALHA - Outra execução do backup está em andamento."));
    EXPECT_TRUE(linhas[1].contains(QStringLiteral(" - OK - Executado com sucesso"))) << linhas[1].toStdString();
}

// The order in which they act on a real run of the installed runner that fails:
// the failure notice's mail has reached the mail server, and its status is in
// the monitor's end ping, before that ping is received; the ping is received
// before the metrics file and the run log line are written (the monitoring peer
// notes which of the files exist as each request arrives); the metrics file's
// status is in the line and on standard error before the outcome there.
TEST(Notificadores, OrdemEmQueAgem)
{
    const struct {
        const char* nome;
        bool metricasGravam;  // the metrics folder can be written
    } casos[] = {{"metricas gravadas", true}, {"metricas sem pasta", false}};
    for (const auto& c : casos) {
        QTemporaryDir dir;
        const Instalacao inst(PastaTeste(dir, QStringLiteral("inst")));
        const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
        const QString caixa = PastaTeste(dir, QStringLiteral("caixa"));
        QString metricas = PastaTeste(dir, QStringLiteral("metricas"));
        if (!c.metricasGravam) {
            // A file where the folder's parent should be: nothing can be written under it.
            ASSERT_TRUE(GravaArquivo(dir.path() + QStringLiteral("/arquivo"), "x"));
            metricas = dir.path() + QStringLiteral("/arquivo/metricas");
        }
        const QString email = caixa + QStringLiteral("/0.eml");
        const QString prom = metricas + QStringLiteral("/vaultrun_BASE.prom");
        const QString registro = inst.pasta + QStringLiteral("registro.txt");
        const QString pedidos = dir.path() + QStringLiteral("/pedidos");
        ServidorTeste smtp(QStringLiteral("smtp.py"), {QStringLiteral("--pasta"), caixa});
        ServidorTeste monitor(QStringLiteral("monitor.py"),
                              {QStringLiteral("--arquivo"), pedidos, QStringLiteral("--observa"), email,
                               QStringLiteral("--observa"), prom, QStringLiteral("--observa"), registro});
        ASSERT_TRUE(smtp.ok() && monitor.ok()) << c.nome;
        inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\nEmailFalha=1\r\nEmailSMTP=127.0.0.1\r\nEmailPort="
                                                  + QByteArray::number(smtp.porta())
                                                  + "\r\nEmailAute=0\r\nEmailFrom=backup@empresa.com.br\r\n"
                                                    "EmailDest=suporte@cliente.com.br\r\nAvisoURL=http://127.0.0.1:"
                                                  + QByteArray::number(monitor.porta()) + "/ping\r\nMetricas="
                                                  + metricas.toLocal8Bit() + "\r\n"));
        QByteArray erros;
        EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QStringLiteral("erro_log")), &erros), 1) << c.nome;

        QList<QJsonObject> recebidos;
        for (const QByteArray& l : LeArquivo(pedidos).split('\n'))
            if (!l.isEmpty())
                recebidos << QJsonDocument::fromJson(l).object();
        ASSERT_EQ(recebidos.size(), 2) << c.nome << LeArquivo(pedidos).constData();
        EXPECT_EQ(recebidos[0][QStringLiteral("caminho")].toString(), QStringLiteral("/ping/start"));
        EXPECT_EQ(recebidos[0][QStringLiteral("existentes")].toArray(), QJsonArray()) << c.nome;
        EXPECT_EQ(recebidos[1][QStringLiteral("caminho")].toString(), QStringLiteral("/ping/fail"));
        // At the end ping: the notice's mail is in the mailbox, the metrics file
        // and the run log line are not written yet.
        EXPECT_EQ(recebidos[1][QStringLiteral("existentes")].toArray(), QJsonArray{email})
            << c.nome << LeArquivo(pedidos).constData();
        const QString corpo = recebidos[1][QStringLiteral("corpo")].toString();
        EXPECT_TRUE(corpo.endsWith(QStringLiteral("; Aviso por email enviado"))) << corpo.toStdString();

        EXPECT_TRUE(QFile::exists(email)) << c.nome;
        EXPECT_EQ(QFile::exists(prom), c.metricasGravam) << c.nome;
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1) << c.nome;
        EXPECT_TRUE(linhas.first().contains(QStringLiteral(" - FALHA - Detectado erro no registro da cópia.")))
            << linhas.first().toStdString();
        // The line is the ping's body, then only what acted after the ping.
        const qsizetype inicioCorpo = linhas.first().indexOf(QStringLiteral(" ") + corpo);
        ASSERT_GE(inicioCorpo, 0) << linhas.first().toStdString() << "\n" << corpo.toStdString();
        const QString depois = linhas.first().mid(inicioCorpo + 1 + corpo.size());
        if (c.metricasGravam)
            EXPECT_EQ(depois, QString()) << linhas.first().toStdString();
        else
            EXPECT_TRUE(depois.startsWith(QStringLiteral("; Métricas: não foi possível gravar ") + prom))
                << linhas.first().toStdString();
        const QString saida = QString::fromLocal8Bit(erros);
        const qsizetype desfecho = saida.indexOf(QStringLiteral("- FALHA - "));
        ASSERT_GE(desfecho, 0) << saida.toStdString();
        if (!c.metricasGravam) {
            const qsizetype falhaMetricas = saida.indexOf(QStringLiteral("Métricas: não foi possível gravar"));
            EXPECT_GE(falhaMetricas, 0) << saida.toStdString();
            EXPECT_LT(falhaMetricas, desfecho) << saida.toStdString();
        }
    }
}

// After a good run and after two failed ones, the exporter serves what the
// runner wrote: what only a good run knows is carried over (from the runner's
// state: the file is deleted before each failed run), the archives are counted,
// the off-site copy's result is told.
TEST(Metricas, ExportadorDoNoLeOArquivo)
{
    QTemporaryDir dir;
    const QString metricas = PastaTeste(dir, QStringLiteral("métricas"));
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    const Instalacao inst(PastaTeste(dir, QStringLiteral("inst")));
    ExportadorNo exportador(metricas);
    ASSERT_FALSE(exportador.Coleta().isEmpty());
    const QString base = QStringLiteral("{database=\"BASE\"}");
    const auto v = [&](const QString& coleta, const char* nome, const QString& rotulos) {
        return Valor(coleta, QLatin1String(nome) + rotulos);
    };
    const QByteArray configuracao = "Restaura=1\r\nMetricas=" + metricas.toUtf8() + "\r\n";

    // 1. Good, slow: both durations measured.
    inst.GravaConfig(ConfigFalso(destino, configuracao));
    const qint64 antes = QDateTime::currentSecsSinceEpoch();
    QByteArray saida;
    ASSERT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QStringLiteral("lento=1")), &saida), 0) << saida.constData();
    const qint64 depois = QDateTime::currentSecsSinceEpoch();
    const QStringList arquivos = ConteudoPasta(destino);
    ASSERT_EQ(arquivos.size(), 1);
    const QString prom = metricas + QStringLiteral("/vaultrun_BASE.prom");
    EXPECT_EQ(ConteudoPasta(metricas), QStringList{QStringLiteral("vaultrun_BASE.prom")}) << "no temporary file stays";
    const int modo = ModoDe(prom);
    ASSERT_NE(modo, -1);
    EXPECT_EQ(modo, 0644);

    QString c = exportador.Coleta();
    EXPECT_EQ(Valor(c, QStringLiteral("node_textfile_scrape_error")), 0) << c.toStdString();
    EXPECT_EQ(v(c, "vaultrun_last_run_success", base), 1) << c.toStdString();
    const double ultimo = v(c, "vaultrun_last_run_timestamp_seconds", base);
    EXPECT_GE(ultimo, antes);
    EXPECT_LE(ultimo, depois);
    EXPECT_EQ(v(c, "vaultrun_last_success_timestamp_seconds", base), ultimo);
    EXPECT_EQ(v(c, "vaultrun_archive_size_bytes", base), QFileInfo(destino + arquivos.first()).size());
    EXPECT_GE(v(c, "vaultrun_backup_duration_seconds", base), 1);
    EXPECT_GE(v(c, "vaultrun_restore_duration_seconds", base), 1);
    EXPECT_EQ(v(c, "vaultrun_archives_kept", base), 1);
    EXPECT_FALSE(c.contains(QStringLiteral("vaultrun_offsite_success"))) << "no destination is configured";
    EXPECT_TRUE(c.contains(QStringLiteral("# TYPE vaultrun_last_run_success gauge")));
    EXPECT_TRUE(c.contains(QStringLiteral("# HELP vaultrun_archives_kept ")));
    EXPECT_EQ(v(c, "vaultrun_build_info", QStringLiteral("{database=\"BASE\",version=\"") + VersaoDoPrograma() + QStringLiteral("\"}")), 1)
        << c.toStdString();

    // 2. The backup is made but the FTP copy fails: a failed run, its archive kept.
    // The file is only written: what a failed run carries over is the runner's
    // own, so the file gone in between loses nothing.
    QThread::sleep(1);
    ASSERT_TRUE(QFile::remove(prom));
    inst.GravaConfig(ConfigFalso(destino, configuracao + "FTPHost=127.0.0.1\r\nFTPPort=" + QByteArray::number(PortaRecusada())
                                              + "\r\nFTPUser=u\r\nFTPAtiv=1\r\n"));
    ASSERT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 1) << saida.constData();
    c = exportador.Coleta();
    EXPECT_EQ(Valor(c, QStringLiteral("node_textfile_scrape_error")), 0) << c.toStdString();
    EXPECT_EQ(v(c, "vaultrun_last_run_success", base), 0);
    EXPECT_GT(v(c, "vaultrun_last_run_timestamp_seconds", base), ultimo);
    EXPECT_EQ(v(c, "vaultrun_last_success_timestamp_seconds", base), ultimo);
    EXPECT_EQ(v(c, "vaultrun_archive_size_bytes", base), QFileInfo(destino + arquivos.first()).size());
    // This run measured its own, to the millisecond: a quick gbak is not 0.
    const double restauracaoRapida = v(c, "vaultrun_restore_duration_seconds", base);
    EXPECT_GT(v(c, "vaultrun_backup_duration_seconds", base), 0);
    EXPECT_LT(v(c, "vaultrun_backup_duration_seconds", base), 1);
    EXPECT_GT(restauracaoRapida, 0);
    EXPECT_LT(restauracaoRapida, 1);
    // Two runs within one minute share the archive's name: count what is there.
    const int guardados = int(ConteudoPasta(destino).filter(QStringLiteral(".bkp.zip")).size());
    EXPECT_GE(guardados, 1);
    EXPECT_EQ(v(c, "vaultrun_archives_kept", base), guardados);
    EXPECT_EQ(v(c, "vaultrun_offsite_success", QStringLiteral("{database=\"BASE\",target=\"ftp\"}")), 0) << c.toStdString();

    // 3. The backup fails before gbak is timed: the last measures stay.
    ASSERT_TRUE(QFile::remove(prom));
    inst.GravaConfig(ConfigFalso(destino, configuracao));
    ASSERT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QStringLiteral("erro_log")), &saida), 1) << saida.constData();
    c = exportador.Coleta();
    EXPECT_EQ(v(c, "vaultrun_last_run_success", base), 0);
    EXPECT_EQ(v(c, "vaultrun_last_success_timestamp_seconds", base), ultimo);
    EXPECT_EQ(v(c, "vaultrun_restore_duration_seconds", base), restauracaoRapida);
    EXPECT_EQ(v(c, "vaultrun_archives_kept", base), guardados);

    // A database name with the characters the format escapes, in its label.
    Metricas estranha;
    estranha.banco = QStringLiteral("a\"b\\c\nd é");
    estranha.copias = {{QStringLiteral("email"), true}};
    GravaArquivo(metricas + QStringLiteral("/outra.prom"), TextoMetricas(estranha).toUtf8());
    c = exportador.Coleta();
    EXPECT_EQ(Valor(c, QStringLiteral("node_textfile_scrape_error")), 0) << c.toStdString();
    EXPECT_EQ(v(c, "vaultrun_offsite_success", QStringLiteral("{database=\"a\\\"b\\\\c\\nd é\",target=\"email\"}")), 1)
        << c.toStdString();
}

// A folder that cannot be written loses the metrics, not the run: the verdict
// and the exit code stay, and the line ends with the reason, so that monitoring
// that is off is seen where the runs are read. A failed run keeps its own
// sentence first.
TEST(Metricas, PastaInacessivelNaoMudaOVeredito)
{
    QTemporaryDir dir;
    // Root writes through any mode bits: a file where the folder should be stops it.
    const QString arquivo = dir.path() + QStringLiteral("/um-arquivo");
    ASSERT_TRUE(GravaArquivo(arquivo, "not a folder"));
    const struct {
        const char* caso;
        QString pasta;
        const char* modos;  // the stand-in gbak's
        int codigo;
        const char* resultado;
    } casos[] = {
        {"pasta ausente", dir.path() + QStringLiteral("/nao/existe"), "", 0, " - OK - Executado com sucesso; iniciado "},
        {"um arquivo no lugar da pasta", arquivo, "", 0, " - OK - Executado com sucesso; iniciado "},
        {"falha do backup", dir.path() + QStringLiteral("/nao/existe"), "erro_log", 1,
         " - FALHA - Detectado erro no registro da cópia."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString destino = PastaTeste(dir, QString::fromUtf8(c.caso) + QStringLiteral("-destino")) + QLatin1Char('/');
        const Instalacao inst(PastaTeste(dir, QString::fromUtf8(c.caso)));
        inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\nMetricas=" + c.pasta.toUtf8() + "\r\n"));
        QByteArray saida;
        EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString::fromUtf8(c.modos)), &saida), c.codigo)
            << saida.constData();
        EXPECT_TRUE(saida.contains("Métricas: ")) << saida.constData();
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1);
        static const QRegularExpression forma(QStringLiteral("^.+ - Base  - (OK|FALHA) - [^\\r\\n]*; Métricas: ([^;]+)$"));
        const QRegularExpressionMatch m = forma.match(linhas.first());
        ASSERT_TRUE(m.hasMatch()) << linhas.first().toStdString();
        EXPECT_TRUE(linhas.first().contains(QString::fromUtf8(c.resultado))) << linhas.first().toStdString();
        EXPECT_TRUE(m.captured(2).startsWith(QStringLiteral("não foi possível gravar ") + c.pasta + QStringLiteral("/vaultrun_BASE.prom: ")))
            << linhas.first().toStdString();
        EXPECT_FALSE(QFileInfo(c.pasta).isDir());
    }
}

}
