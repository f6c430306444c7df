// "Executar backup agora" on the settings window (offscreen), with the real
// runner program installed beside it and the real Firebird server and gbak:
// what the window shows while the child runs and when it ends, a start refused
// while another run holds the lock, and the window staying alive meanwhile.
#include "Dialogos.h"
#include "Un_Principal.h"
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Instalacao.h"
#include "apoio/Processos.h"
#include "apoio/Servidores.h"
#include "apoio/Soquetes.h"
#include "core/ExecucaoAgora.h"
#include "janelas/PainelExecucao.h"
#include "TravaExecucao.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// The settings window of a runner installed in a scratch folder, and what its
// run said.
class ExecucaoAgoraJanela : public ::testing::Test {
protected:
    QTemporaryDir dir;
    const Instalacao inst{PastaTeste(dir, QStringLiteral("instalacao"))};
    std::unique_ptr<TFm_Principal> janela;
    QStringList etapas;
    QStringList recusas;
    std::optional<std::pair<QString, int>> fim;

    void Abre()
    {
        janela = std::make_unique<TFm_Principal>(inst.pasta + QStringLiteral("CONFIG.ini"), inst.pasta);
        janela->show();
        ExecucaoAgora* e = janela->PainelExecucao->Execucao;
        QObject::connect(e, &ExecucaoAgora::etapa, [this](const QString& t) { etapas << t; });
        QObject::connect(e, &ExecucaoAgora::terminou, [this](const ResultadoExecucao& r) { fim.emplace(r.texto, r.codigoSaida); });
        QObject::connect(e, &ExecucaoAgora::recusada, [this](const QString& m) { recusas << m; });
    }
    QPushButton* Botao() const { return janela->PainelExecucao->BtExecutarAgora; }
    QLabel* Linha() const { return janela->PainelExecucao->LbExecucao; }
    // Waits (the event loop turning) until the run has ended or was refused.
    bool AguardaFim(int ms = 120000)
    {
        QElapsedTimer t;
        t.start();
        while (!fim && recusas.isEmpty() && t.elapsed() < ms)
            QTest::qWait(20);
        return fim || !recusas.isEmpty();
    }
    QString Registro() const { return QString::fromLocal8Bit(LeArquivo(inst.pasta + QStringLiteral("registro.txt"))); }
};

// A real backup started from the window: the button is off while it runs, the
// window keeps turning (a timer beats throughout), closing the window mid-run
// asks and waiting keeps it, a stage text shows, and the green outcome line is
// the run log's; the archive is there.
TEST_F(ExecucaoAgoraJanela, BackupRealDaJanela)
{
    AbreParaServidor(dir.path());
    const QString banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
    // Rows enough for gbak to work about a second, the run's whole time now that
    // nothing waits after it: long enough for the window to show it keeps turning.
    CriaBanco(banco, 250000);
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    AbreParaServidor(destino);
    inst.GravaConfig("[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=" + banco.toLocal8Bit() + "\r\nDestino="
                     + destino.toLocal8Bit() + "\r\nRestaura=1\r\nServico=1\r\n");
    Abre();

    QElapsedTimer relogio;
    relogio.start();
    qint64 ultimaBatida = 0, maiorIntervalo = 0;
    int batidas = 0;
    QTimer batida;
    batida.setInterval(20);
    QObject::connect(&batida, &QTimer::timeout, [&] {
        ++batidas;
        maiorIntervalo = std::max(maiorIntervalo, relogio.elapsed() - ultimaBatida);
        ultimaBatida = relogio.elapsed();
    });
    batida.start();

    Botao()->click();
    EXPECT_FALSE(Botao()->isEnabled());
    EXPECT_TRUE(janela->PainelExecucao->Execucao->emAndamento());
    {
        RespondeDialogos respostas({QStringLiteral("&Aguardar o término.")});
        EXPECT_FALSE(janela->close());
        EXPECT_TRUE(janela->isVisible());
        EXPECT_TRUE(respostas.mensagens.value(0).contains(QStringLiteral("em andamento"))) << respostas.mensagens.join(u'|').toStdString();
    }
    ASSERT_TRUE(AguardaFim());
    batida.stop();

    ASSERT_TRUE(fim) << recusas.join(u'|').toStdString();
    EXPECT_EQ(fim->second, 0);
    EXPECT_TRUE(fim->first.startsWith(QStringLiteral("OK - Executado com sucesso; iniciado "))) << fim->first.toStdString();
    EXPECT_TRUE(etapas.contains(QStringLiteral("Aguardando retorno cópia..."))) << etapas.join(u'|').toStdString();
    EXPECT_EQ(Linha()->text(), fim->first);
    EXPECT_TRUE(Linha()->isVisible());
    EXPECT_TRUE(Linha()->styleSheet().contains(QStringLiteral("green"))) << Linha()->styleSheet().toStdString();
    EXPECT_TRUE(Botao()->isEnabled());
    // The run's own line in registro.txt ends with what the window shows.
    EXPECT_TRUE(Registro().contains(QStringLiteral(" - ") + fim->first + QStringLiteral("\r\n"))) << Registro().toStdString();
    const QStringList arquivos = ConteudoPasta(destino);
    ASSERT_EQ(arquivos.size(), 1) << arquivos.join(u' ').toStdString();
    EXPECT_TRUE(arquivos.first().endsWith(QStringLiteral(".bkp.zip")));

    // The run took seconds; the window's loop never stalled for more than a
    // fraction of one.
    EXPECT_GE(relogio.elapsed(), 500);
    EXPECT_GE(batidas, 20);
    EXPECT_LT(maiorIntervalo, 500);
    EXPECT_TRUE(janela->close());
}

// gbak cannot open the database: the red FALHA line with gbak's reason, exit
// code 1, and the same line in the run log.
TEST_F(ExecucaoAgoraJanela, BancoErradoMostraFalha)
{
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    AbreParaServidor(destino);
    const QString banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/NAO_EXISTE.FDB");
    inst.GravaConfig("[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=" + banco.toLocal8Bit() + "\r\nDestino="
                     + destino.toLocal8Bit() + "\r\nRestaura=0\r\nServico=1\r\n");
    Abre();
    Botao()->click();
    ASSERT_TRUE(AguardaFim());
    ASSERT_TRUE(fim) << recusas.join(u'|').toStdString();
    EXPECT_EQ(fim->second, 1);
    EXPECT_TRUE(fim->first.startsWith(QStringLiteral("FALHA - Backup NÃO FOI realizado!"))) << fim->first.toStdString();
    EXPECT_TRUE(fim->first.contains(QStringLiteral("NAO_EXISTE.FDB"))) << fim->first.toStdString();
    EXPECT_EQ(Linha()->text(), fim->first);
    EXPECT_TRUE(Linha()->styleSheet().contains(QStringLiteral("red"))) << Linha()->styleSheet().toStdString();
    EXPECT_TRUE(Botao()->isEnabled());
    EXPECT_TRUE(Registro().contains(QStringLiteral(" - ") + fim->first + QStringLiteral("\r\n"))) << Registro().toStdString();
    EXPECT_EQ(ConteudoPasta(destino).filter(QStringLiteral(".zip")), QStringList());
}

// A lock held by a live run (here this process, through the runner's own lock)
// refuses the start before any child: no gbak call, no run log line. A lock
// left by a process that is gone does not: the run starts (and here stops at
// its first check, so no gbak either).
TEST_F(ExecucaoAgoraJanela, TravaDeOutraExecucao)
{
    const QString args = dir.path() + QStringLiteral("/args");
    const Variavel registro("GBAK_FALSO_ARGS", args.toLocal8Bit());
    inst.GravaConfig("[Sistema]\r\nGBAK=" + GbakFalso().toLocal8Bit() + "\r\nOrigem=/dados/BASE.FDB\r\n");
    Abre();
    {
        TravaExecucao trava(inst.pasta);
        ASSERT_TRUE(trava.adquire(QDateTime::currentDateTime()));
        Botao()->click();
        ASSERT_TRUE(AguardaFim(1000));
        EXPECT_EQ(recusas, QStringList{MensagemOutraExecucao});
        EXPECT_FALSE(fim);
        EXPECT_EQ(Linha()->text(), MensagemOutraExecucao);
        EXPECT_TRUE(Linha()->styleSheet().contains(QStringLiteral("red")));
        EXPECT_TRUE(Botao()->isEnabled());
        EXPECT_FALSE(janela->PainelExecucao->Execucao->emAndamento());
        QTest::qWait(300);
        EXPECT_FALSE(QFile::exists(inst.pasta + QStringLiteral("registro.txt"))) << Registro().toStdString();
    }

    recusas.clear();
    ASSERT_TRUE(inst.GravaTravaMorta());
    Botao()->click();
    ASSERT_TRUE(AguardaFim());
    EXPECT_EQ(recusas, QStringList());
    ASSERT_TRUE(fim);
    EXPECT_EQ(fim->first, QStringLiteral("FALHA - Necessário informar pasta de destino (Destino)."));
    EXPECT_EQ(fim->second, 1);
    EXPECT_FALSE(QFile::exists(args));
}

// On a desktop the child still opens no window and puts up no alert of its own
// (the window shows the outcome): a failed check with Alerta=1 ends at once,
// where a runner with its alert up would wait for a click.
TEST_F(ExecucaoAgoraJanela, FilhoNaoAbreJanelaNemAlerta)
{
    const ServidorX x;
    if (!x.instalado())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_GE(x.numero(), 0) << "Xvfb did not come up";
    const int numero = x.numero();

    inst.GravaConfig(ConfigFalso(dir.path() + QStringLiteral("/sumiu/"), "Alerta=1\r\n"));
    Abre();
    // The child inherits this environment: a display it can reach, and no
    // platform chosen for it.
    bool terminou = false;
    {
        const Variavel semPlataforma("QT_QPA_PLATFORM");
        const Variavel tela("DISPLAY", QStringLiteral(":%1").arg(numero).toLocal8Bit());
        Botao()->click();
        terminou = AguardaFim(15000);
    }
    janela->PainelExecucao->Execucao->interrompe();

    ASSERT_TRUE(terminou) << "the runner waits for someone: " << etapas.join(u'|').toStdString();
    ASSERT_TRUE(fim);
    EXPECT_EQ(fim->first, QStringLiteral("FALHA - Pasta destino não acessível (Destino)."));
    EXPECT_EQ(fim->second, 1);
}

// Closing the window mid-run and choosing to interrupt ends the child and the
// window; the run is not lost silently: the next run writes its FALHA line
// before its own. (The stand-in gbak gives a backup slow enough to close on.)
TEST_F(ExecucaoAgoraJanela, InterromperAoFecharFicaNoRegistro)
{
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n"));
    Abre();
    {
        const Variavel modos("GBAK_FALSO", "lento=3");
        Botao()->click();
    }
    // Until the run holds its lock and has started gbak.
    QElapsedTimer t;
    t.start();
    while (!etapas.contains(QStringLiteral("Cópia segurança - Medindo: 00S")) && !fim && t.elapsed() < 20000)
        QTest::qWait(20);
    ASSERT_FALSE(fim) << fim->first.toStdString();
    {
        RespondeDialogos respostas({QStringLiteral("&Interromper e fechar.")});
        EXPECT_TRUE(janela->close());
    }
    EXPECT_FALSE(janela->isVisible());
    EXPECT_FALSE(janela->PainelExecucao->Execucao->emAndamento());
    QTest::qWait(200);
    EXPECT_FALSE(fim);
    EXPECT_FALSE(QFile::exists(inst.pasta + QStringLiteral("registro.txt"))) << Registro().toStdString();
    // The gbak it had started ends with it: a survivor would write its backup
    // once its 3 seconds are up.
    QTest::qWait(3500);
    EXPECT_TRUE(QDir(destino).entryList({QStringLiteral("*.bkp")}, QDir::Files).isEmpty())
        << QDir(destino).entryList(QDir::Files).join(u' ').toStdString();

    Abre();
    Botao()->click();
    ASSERT_TRUE(AguardaFim());
    ASSERT_TRUE(fim) << recusas.join(u'|').toStdString();
    EXPECT_TRUE(fim->first.startsWith(QStringLiteral("OK - "))) << fim->first.toStdString();
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 2) << Registro().toStdString();
    EXPECT_TRUE(linhas[0].contains(QStringLiteral(" - FALHA - Execução interrompida; iniciada "))) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].endsWith(QStringLiteral(" - ") + fim->first)) << linhas[1].toStdString();
}

// The settings tool killed outright (SIGKILL: a crash, the OOM killer, a
// session torn down) while "Executar backup agora" runs: the runner child dies
// with it, and the gbak that one started with it in turn, rather than go on
// holding the run lock and writing a backup whose outcome nobody will see. The
// tool is this test program again, showing the window under
// ExecucaoAgoraMorte.DISABLED_JanelaComBackupEmAndamento until it is killed.
TEST(ExecucaoAgoraMorte, MatarOZozedadLevaOBackupJunto)
{
    QTemporaryDir dir;
    const Instalacao inst{PastaTeste(dir, QStringLiteral("instalacao"))};
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n"));
    QProcessEnvironment ambiente = Instalacao::AmbienteGbakFalso(QStringLiteral("lento=20"));
    ambiente.insert(QStringLiteral("EXECUCAO_AGORA_PASTA"), inst.pasta);
    QProcess zozedad;
    zozedad.setProcessEnvironment(ambiente);
    zozedad.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=ExecucaoAgoraMorte.DISABLED_JanelaComBackupEmAndamento")});
    ASSERT_TRUE(zozedad.waitForStarted());
    QByteArray dito;
    while (!dito.contains("gbak em andamento") && zozedad.waitForReadyRead(60000))
        dito += zozedad.readAllStandardOutput();
    ASSERT_TRUE(dito.contains("gbak em andamento")) << dito.constData() << zozedad.readAllStandardError().constData();

    // The runner and what it started (the stand-in gbak, a shell, and its sleep).
    const QList<qint64> descendentes = Descendentes(zozedad.processId());
    QList<qint64> comOPrograma;
    for (const qint64 pid : descendentes)
        if (QFileInfo(ProgramaDoProcesso(pid)).fileName() == QLatin1String("Vaultrun"))
            comOPrograma << pid;
    // A child the runner has forked and not yet turned into its program still
    // runs the runner's file: only the outermost one is the runner.
    QList<qint64> runner;
    for (const qint64 pid : comOPrograma)
        if (std::none_of(comOPrograma.cbegin(), comOPrograma.cend(),
                         [&](qint64 outro) { return outro != pid && Descendentes(outro).contains(pid); }))
            runner << pid;
    ASSERT_EQ(runner.size(), 1) << descendentes.size();
    const QList<qint64> doRunner = Descendentes(runner.first());
    ASSERT_FALSE(doRunner.isEmpty()) << "gbak is not running";

    ::kill(pid_t(zozedad.processId()), SIGKILL);
    ASSERT_TRUE(zozedad.waitForFinished());
    // The runner and its gbak (the shell of the stand-in); the shell's own sleep
    // is no program the runner waits for.
    const QList<qint64> devemAcabar{runner.first(), doRunner.first()};
    const bool acabaram = Aguarda([&] {
        return std::all_of(devemAcabar.begin(), devemAcabar.end(), [](qint64 pid) { return ProcessoAcabou(pid); });
    }, 10000);
    for (const qint64 pid : runner + doRunner)  // no survivor outlives the test
        if (!ProcessoAcabou(pid))
            ::kill(pid_t(pid), SIGKILL);
    EXPECT_TRUE(acabaram) << "the runner outlived the settings tool that started it";
}

// The settings tool of MatarOZozedadLevaOBackupJunto: its window, a run started
// with the button, and nothing more until it is killed.
TEST(ExecucaoAgoraMorte, DISABLED_JanelaComBackupEmAndamento)
{
    const QString pasta = qEnvironmentVariable("EXECUCAO_AGORA_PASTA");
    ASSERT_FALSE(pasta.isEmpty());
    TFm_Principal janela(pasta + QStringLiteral("CONFIG.ini"), pasta);
    janela.show();
    bool gbak = false;
    QObject::connect(janela.PainelExecucao->Execucao, &ExecucaoAgora::etapa, [&gbak](const QString& texto) {
        if (!gbak && texto.startsWith(QStringLiteral("Cópia segurança"))) {
            gbak = true;
            std::printf("gbak em andamento\n");
            std::fflush(stdout);
        }
    });
    janela.PainelExecucao->BtExecutarAgora->click();
    // Until killed; a run that ended first leaves the waiting test to fail.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000 && janela.PainelExecucao->Execucao->emAndamento())
        QTest::qWait(50);
}

// What the panel is told of a run is the runner's own outcome as data, read
// from its JSON line, not guessed from the human lines on its standard error:
// which step failed, the exit code, the archive made, each copy's answer and
// each notifier's status, for runs of the real runner program against a real
// FTP server and monitoring endpoint.
TEST(ExecucaoAgoraResultado, CamposDoDesfechoDoFilho)
{
    QTemporaryDir dir;
    const QString raiz = PastaTeste(dir, QStringLiteral("servidor"));
    ASSERT_TRUE(QDir().mkpath(raiz + QStringLiteral("/copias")));
    ServidorTeste ftp(QStringLiteral("ftp.py"), {QStringLiteral("--raiz"), raiz, QStringLiteral("--usuario"),
                                                 QStringLiteral("copias"), QStringLiteral("--senha"), QStringLiteral("senha1")});
    ServidorTeste monitor(QStringLiteral("monitor.py"), {QStringLiteral("--arquivo"), dir.path() + QStringLiteral("/pedidos")});
    ServidorTeste monitorRecusa(QStringLiteral("monitor.py"), {QStringLiteral("--arquivo"), dir.path() + QStringLiteral("/recusados"),
                                                             QStringLiteral("--codigo"), QStringLiteral("503")});
    ASSERT_TRUE(ftp.ok() && monitor.ok() && monitorRecusa.ok());
    const auto conta = [](int porta) {
        return "FTPHost=127.0.0.1\r\nFTPPort=" + QByteArray::number(porta) + "\r\nFTPUser=copias\r\nFTPPass="
            + SenhaGravada("senha1") + "\r\nFTPDir=copias\r\n";
    };
    const auto aviso = [](int porta) { return "AvisoURL=http://127.0.0.1:" + QByteArray::number(porta) + "/ping\r\n"; };

    const struct {
        const char* nome;
        const char* modos;      // the stand-in gbak's
        QByteArray demais;      // CONFIG.ini beyond the database and the destination
        bool semDestino;        // Destino names a folder that is not there
        bool ok;
        TipoDesfecho tipo;
        int codigo;
        bool arquivo;           // an archive was made
        QList<std::pair<QString, bool>> copias;
        QList<std::pair<TipoAviso, bool>> avisos;
    } casos[] = {
        {"copia no servidor", "", conta(ftp.porta()) + aviso(monitor.porta()), false, true, TipoDesfecho::Sucesso, 0, true,
         {{QStringLiteral("FTP"), true}}, {{TipoAviso::Monitor, true}}},
        {"servidor recusa", "", conta(PortaRecusada()) + aviso(monitorRecusa.porta()), false, false, TipoDesfecho::Sucesso, 1,
         true, {{QStringLiteral("FTP"), false}}, {{TipoAviso::Monitor, false}}},
        {"gbak acusa erro", "erro_log", conta(ftp.porta()), false, false, TipoDesfecho::Backup, 1, false, {}, {}},
        {"destino ausente", "", conta(ftp.porta()), true, false, TipoDesfecho::Verificacao, 1, false, {}, {}},
    };
    for (const auto& c : casos) {
        const Instalacao inst(PastaTeste(dir, QString::fromUtf8(c.nome)));
        const QString destino = c.semDestino ? dir.path() + QStringLiteral("/sumiu/")
                                             : PastaTeste(dir, QString::fromUtf8(c.nome) + QStringLiteral("-destino")) + QLatin1Char('/');
        inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n" + c.demais));
        std::optional<ResultadoExecucao> resultado;
        QStringList recusas;
        ExecucaoAgora execucao(inst.pasta, RodaProcesso);
        QObject::connect(&execucao, &ExecucaoAgora::terminou, [&](const ResultadoExecucao& r) { resultado = r; });
        QObject::connect(&execucao, &ExecucaoAgora::recusada, [&](const QString& m) { recusas << m; });
        {
            const Variavel modos("GBAK_FALSO", c.modos);
            ASSERT_TRUE(execucao.inicia()) << c.nome << recusas.join(u'|').toStdString();
        }
        QElapsedTimer t;
        t.start();
        while (!resultado && recusas.isEmpty() && t.elapsed() < 120000)
            QTest::qWait(20);
        ASSERT_TRUE(resultado) << c.nome << recusas.join(u'|').toStdString();

        EXPECT_EQ(resultado->ok, c.ok) << c.nome;
        EXPECT_EQ(resultado->tipo, c.tipo) << c.nome;
        EXPECT_EQ(resultado->codigoSaida, c.codigo) << c.nome;
        EXPECT_EQ(resultado->mensagem.isEmpty(), c.tipo == TipoDesfecho::Sucesso) << c.nome << resultado->mensagem.toStdString();
        const QStringList zips = c.semDestino ? QStringList() : ConteudoPasta(destino).filter(QStringLiteral(".bkp.zip"));
        if (c.arquivo) {
            ASSERT_EQ(zips.size(), 1) << c.nome;
            EXPECT_EQ(QFileInfo(resultado->arquivo).canonicalFilePath(), QFileInfo(destino + zips.first()).canonicalFilePath())
                << c.nome << resultado->arquivo.toStdString();
        } else {
            EXPECT_EQ(resultado->arquivo, QString()) << c.nome;
            EXPECT_EQ(zips, QStringList()) << c.nome;
        }
        QList<std::pair<QString, bool>> copias;
        for (const CopiaExecucao& copia : resultado->copias)
            copias.append({copia.destino, copia.ok});
        EXPECT_EQ(copias, c.copias) << c.nome << resultado->texto.toStdString();
        QList<std::pair<TipoAviso, bool>> avisos;
        QString textosAvisos;  // how the line ends: each status that has words
        for (const StatusAviso& s : resultado->avisos) {
            avisos.append({s.aviso, s.ok()});
            EXPECT_EQ(s.motivo().isEmpty(), s.ok()) << c.nome << s.motivo().toStdString();
            if (!TextoAviso(s).isEmpty())
                textosAvisos += QStringLiteral("; ") + TextoAviso(s);
        }
        EXPECT_EQ(avisos, c.avisos) << c.nome << resultado->texto.toStdString();
        EXPECT_TRUE(resultado->texto.endsWith(textosAvisos)) << c.nome << resultado->texto.toStdString();
        // And it is the run whose line registro.txt holds.
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1) << c.nome;
        EXPECT_TRUE(linhas.first().endsWith(QStringLiteral(" - ") + resultado->texto)) << linhas.first().toStdString();
    }
    // The good run's copy is on the server.
    EXPECT_EQ(QDir(raiz + QStringLiteral("/copias")).entryList(QDir::Files).size(), 1);
}

// The tool that started the run dies (a crash, a logout) while the run prints its
// stage lines into the pipe it was reading: the run goes on to its end and
// writes its line, rather than die at its next stage line.
TEST(ExecucaoAgoraSemLeitor, OBackupTerminaSemQuemOLeia)
{
    QTemporaryDir dir;
    const Instalacao inst{PastaTeste(dir, QStringLiteral("instalacao"))};
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n"));
    QProcess runner;
    runner.setProcessEnvironment(Instalacao::AmbienteGbakFalso(QStringLiteral("lento=2")));
    runner.setWorkingDirectory(inst.pasta);
    // Its lines go into a pipe whose reader ends at once; the shell tells the
    // runner's own exit status.
    runner.start(QStringLiteral("/bin/bash"),
                 {QStringLiteral("-c"), QStringLiteral("\"$0\" --sem-janela 2>&1 | true; echo \"${PIPESTATUS[0]}\""),
                  inst.pasta + QStringLiteral("Vaultrun")});
    ASSERT_TRUE(runner.waitForFinished(60000));
    EXPECT_EQ(runner.readAllStandardOutput().trimmed(), "0") << runner.readAllStandardError().constData();
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 1) << QString::fromLocal8Bit(LeArquivo(inst.pasta + QStringLiteral("registro.txt"))).toStdString();
    EXPECT_TRUE(linhas[0].contains(QStringLiteral(" - OK - "))) << linhas[0].toStdString();
}

}  // namespace
