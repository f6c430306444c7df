// The test buttons of the settings window (offscreen) against the real peers,
// and "Zozedad --testar" run as a process without a display.
#include "Campos.h"
#include "Dialogos.h"
#include "ProgramaZozedad.h"
#include "Un_Principal.h"
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Servidores.h"
#include "configuracao/Configuracao.h"
#include "janelas/TFilenameEdit.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The one password both the SMTP and FTP test servers are started with; it holds a colon and a
// space, so each button's login has to pass those characters through as typed for its case to
// pass.
const QByteArray SenhaCerta = "certa:1 x";
const QString UsuarioEmail = QStringLiteral("backup@empresa.com.br");

// A database the Firebird server holds for the test.
QString CriaBancoTeste(const QTemporaryDir& dir)
{
    // A folder of its own under the scratch dir, holding a database made with 2 rows, which both
    // tests point the settings' Origem at.
    const QString banco = PastaTeste(dir, QStringLiteral("banco")) + QStringLiteral("/DADOS.FDB");
    CriaBanco(banco, 2);
    return banco;
}

// A scratch folder and the path of a CONFIG.ini in it; the window is opened on both, and the
// second test also puts the program itself there.
class BotoesTeste : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pasta;
    QString arquivo;

    void SetUp() override
    {
        // Each case builds and drops its own window, so the application must not be told to quit
        // when the last one closes.
        QApplication::setQuitOnLastWindowClosed(false);
        pasta = PastaTeste(dir) + QLatin1Char('/');
        arquivo = pasta + QStringLiteral("CONFIG.ini");
    }
};

// Each button tests the values the boxes hold, not the saved ones (the file
// names a closed port, a wrong password and no database), keeps the window
// working while it runs and answers in the one-option alert.
TEST_F(BotoesTeste, TestamOsValoresDaJanelaEAvisam)
{
    // Saved settings that would fail every test if a button read the file: loopback on a port that
    // refuses, and the password "errada".
    Configuracao salva;
    salva.Email.EmailSMTP = salva.Ftp.FTPHost = QStringLiteral("127.0.0.1");
    salva.Email.EmailPort = salva.Ftp.FTPPort = QString::number(PortaRecusada());
    salva.Email.EmailPass = salva.Ftp.FTPPass = salva.SYSDBAPass = "errada";
    EXPECT_TRUE(GravaConfiguracao(arquivo, salva).ok());
    // The file's bytes as saved, compared after each case to show that pressing a test button
    // writes nothing.
    const QByteArray gravado = LeArquivo(arquivo);

    // The SMTP server's mail drop; exactly one .eml is expected there at the end, from the one
    // e-mail test.
    const QString caixa = PastaTeste(dir, QStringLiteral("caixa"));
    ServidorTeste smtp(QStringLiteral("smtp.py"), {QStringLiteral("--pasta"), caixa, QStringLiteral("--usuario"), UsuarioEmail,
                                                   QStringLiteral("--senha"), QString::fromLatin1(SenhaCerta)});
    ASSERT_TRUE(smtp.ok()) << smtp.Erros().toStdString();
    const QString raiz = PastaTeste(dir, QStringLiteral("raiz"));
    // The FTP test reports on the folder "copias", so it must exist; it is expected to stay empty,
    // the connection test leaving nothing behind.
    QDir().mkpath(raiz + QStringLiteral("/copias"));
    ServidorTeste ftp(QStringLiteral("ftp.py"), {QStringLiteral("--raiz"), raiz, QStringLiteral("--usuario"), QStringLiteral("copias"),
                                                 QStringLiteral("--senha"), QString::fromLatin1(SenhaCerta)});
    ASSERT_TRUE(ftp.ok()) << ftp.Erros().toStdString();
    const QString banco = CriaBancoTeste(dir);
    // The monitor server records each request in this file; one line is expected, from the one
    // notices test.
    const QString pedidos = dir.filePath(QStringLiteral("pedidos"));
    ServidorTeste monitor(QStringLiteral("monitor.py"), {QStringLiteral("--arquivo"), pedidos});
    ASSERT_TRUE(monitor.ok()) << monitor.Erros().toStdString();
    // The notices test writes a file here and deletes it, so the folder is expected to be empty
    // afterwards.
    const QString metricas = PastaTeste(dir, QStringLiteral("metricas"));

    const struct {
        const char* botao;
        std::function<void(TFm_Principal&)> preenche;
        QString resposta;  // the start of the alert's text
    } casos[] = {
        {"BtTestarEmail",
         [&](TFm_Principal& j) {
             Edit(j, "EmailPort")->setText(QString::number(smtp.porta()));
             Edit(j, "EmailUser")->setText(UsuarioEmail);
             Edit(j, "EmailPass")->setText(QString::fromLatin1(SenhaCerta));
             // EmailAute is a check box, not a line edit, so Edit would fail its check on it; it
             // is cast directly.
             qobject_cast<QCheckBox*>(j.Campo(QLatin1StringView("EmailAute")))->setChecked(true);
             Edit(j, "EmailFrom")->setText(UsuarioEmail);
             Edit(j, "EmailDest")->setText(QStringLiteral("suporte@cliente.com.br"));
         },
         QStringLiteral("Email enviado para suporte@cliente.com.br.")},
        {"BtTestarConexao",
         [&](TFm_Principal& j) {
             Edit(j, "FTPPort")->setText(QString::number(ftp.porta()));
             Edit(j, "FTPUser")->setText(QStringLiteral("copias"));
             Edit(j, "FTPPass")->setText(QString::fromLatin1(SenhaCerta));
             Edit(j, "FTPDir")->setText(QStringLiteral("copias"));
         },
         QStringLiteral("Conexão FTP OK: copias@127.0.0.1:%1, pasta \"copias\".").arg(ftp.porta())},
        {"BtTestarBanco",
         [&](TFm_Principal& j) {
             Edit(j, "GBAK")->setText(QStringLiteral("/usr/bin/gbak"));
             // The trailing colon joins the host to the path, so the expected alert reads
             // "localhost:" followed by the database's full path.
             Edit(j, "Host")->setText(QStringLiteral("localhost:"));
             Edit(j, "Origem")->setText(banco);
             // Replaces the saved "errada", so only the typed password can make the connection
             // succeed.
             Edit(j, "SYSDBAPass")->setText(QStringLiteral("bluefjord"));
         },
         QStringLiteral("Conexão com o banco OK: o gbak leu os metadados de localhost:") + banco},
        {"BtTestarAvisos",
         [&](TFm_Principal& j) {
             // The expected alert names this URL with "/log" added, and the monitor must get
             // exactly one request from it.
             Edit(j, "AvisoURL")->setText(QStringLiteral("http://127.0.0.1:%1/p").arg(monitor.porta()));
             Edit(j, "Metricas")->setText(metricas);
             Edit(j, "Origem")->setText(banco);
         },
         QStringLiteral("Monitor OK: teste registrado em http://127.0.0.1:%1/p/log.\nMétricas OK: um arquivo de teste foi "
                        "gravado e apagado em %2/")
             .arg(monitor.porta())
             .arg(metricas)},
    };
    // A fresh window per case, loaded from the same unchanged file, so values typed for one button
    // do not carry into the next.
    for (const auto& c : casos) {
        TFm_Principal j(arquivo, pasta);
        j.show();
        c.preenche(j);
        auto* botao = j.findChild<QPushButton*>(QLatin1String(c.botao));
        ASSERT_NE(botao, nullptr) << c.botao;
        // One "&OK" answer: the single alert is answered, and any second dialog would land in
        // inesperados with its first option pressed.
        RespondeDialogos dialogos({QStringLiteral("&OK")});
        botao->click();
        // Checked straight after the click returns, before any event runs: the button is already
        // disabled and the wait cursor set while the test goes on in the background.
        EXPECT_FALSE(botao->isEnabled()) << c.botao << ": disabled while the test runs";
        EXPECT_NE(QApplication::overrideCursor(), nullptr) << c.botao << ": the cursor waits";
        // The window's own loop keeps running meanwhile: the answer arrives through it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogos.mensagens.isEmpty(); }, 30000)) << c.botao;
        // Exactly one dialog per button; a second one would mean an extra alert beside the result.
        ASSERT_EQ(dialogos.mensagens.size(), 1) << c.botao;
        EXPECT_TRUE(dialogos.mensagens[0].startsWith(c.resposta)) << dialogos.mensagens[0].toStdString();
        // A test that passed is told as news, not as an alert.
        EXPECT_EQ(dialogos.titulos, QStringList{QStringLiteral("Informação")}) << c.botao;
        EXPECT_TRUE(dialogos.inesperados.isEmpty());
        // The button comes back only after the alert is answered, and the override cursor must be
        // gone with it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return botao->isEnabled(); }, 5000)) << c.botao;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.botao;
        EXPECT_EQ(LeArquivo(arquivo), gravado) << c.botao << ": nothing is saved";
    }
    // After all four cases: one mail delivered, nothing left on the FTP side, one ping, no metrics
    // file.
    EXPECT_EQ(QDir(caixa).entryList({QStringLiteral("*.eml")}).size(), 1);
    EXPECT_TRUE(QDir(raiz + QStringLiteral("/copias")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(LeArquivo(pedidos).count('\n'), 1) << "one ping to the monitor";
    EXPECT_TRUE(ConteudoPasta(metricas).isEmpty());
}

// "Zozedad --testar" reads the saved CONFIG.ini beside the program, prints the
// answer and says it in its exit code; it needs no display.
TEST_F(BotoesTeste, LinhaDeComandoSemDisplay)
{
    const QString programa = pasta + QStringLiteral("Zozedad");
    // The built program is copied into the scratch folder, so the CONFIG.ini it reads beside
    // itself is the one this test writes.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VAULTRUN_BUILD_DIR "/settings/Zozedad"), programa));
    Configuracao cfg;
    cfg.GBAK = QStringLiteral("/usr/bin/gbak");
    cfg.Host = QStringLiteral("localhost:");
    cfg.Origem = CriaBancoTeste(dir);
    cfg.SYSDBAPass = "bluefjord";
    cfg.Ftp.FTPHost = QStringLiteral("127.0.0.1");
    // FTP points at a refusing port and nothing cloud-related is set, so the "ftp" and "nuvem"
    // cases are expected to end in code 1.
    cfg.Ftp.FTPPort = QString::number(PortaRecusada());
    ServidorTeste monitor(QStringLiteral("monitor.py"), {QStringLiteral("--arquivo"), dir.filePath(QStringLiteral("pedidos"))});
    ASSERT_TRUE(monitor.ok()) << monitor.Erros().toStdString();
    cfg.AvisoURL = QStringLiteral("http://127.0.0.1:%1/p").arg(monitor.porta());
    // Relative: the folder beside the program, as the run takes it.
    cfg.Metricas = QStringLiteral("prom");
    // The relative folder must exist beside the program for the metrics half of "avisos" to write
    // there.
    ASSERT_TRUE(QDir().mkpath(pasta + QStringLiteral("prom")));

    const struct {
        QStringList argumentos;
        QByteArray senha;
        // 0 when the test passed, 1 when it failed, 2 for an unknown or malformed request (usage
        // printed on standard error).
        int codigo;
        const char* saida;  // the start of standard output
        const char* erros;  // the start of standard error
    } casos[] = {
        {{QStringLiteral("banco")}, "bluefjord", 0, "Conexão com o banco OK: o gbak leu os metadados de localhost:", ""},
        {{QStringLiteral("banco")}, "errada", 1, "Falha no acesso ao banco localhost:", ""},
        {{QStringLiteral("ftp")}, "bluefjord", 1, "Falha na conexão FTP: ", ""},
        {{QStringLiteral("nuvem")}, "bluefjord", 1, "Falha na conexão S3: ", ""},
        {{QStringLiteral("avisos")}, "bluefjord", 0, "Monitor OK: teste registrado em http://127.0.0.1:", ""},
        {{QStringLiteral("nada")}, "bluefjord", 2, "", "Zozedad: teste desconhecido \"nada\".\nuso: Zozedad --testar banco|email|ftp|nuvem|avisos\n"},
        {{}, "bluefjord", 2, "", "uso: Zozedad --testar banco|email|ftp|nuvem|avisos\n"},
        {{QStringLiteral("banco"), QStringLiteral("email")}, "bluefjord", 2, "", "uso: Zozedad --testar"},
    };
    for (const auto& c : casos) {
        // Between cases only the SYSDBA password changes, rewritten to the file before each run so
        // the program reads it fresh.
        cfg.SYSDBAPass = c.senha;
        Configuracao gravar = cfg;
        EXPECT_TRUE(GravaConfiguracao(pasta + QStringLiteral("CONFIG.ini"), gravar).ok());
        // No input is given, so the program's standard input is closed at once; it has 60 seconds
        // to end.
        const Saida s = RodaZozedad(programa, QStringList{QStringLiteral("--testar")} + c.argumentos);
        ASSERT_TRUE(s.terminou);
        const QString saida = QString::fromUtf8(s.saida);
        const QString erros = QString::fromUtf8(s.erros);
        const QString caso = c.argumentos.join(QLatin1Char(' '));
        // -1 would mean the program did not start or did not end normally, as opposed to a
        // non-zero exit code.
        EXPECT_NE(s.codigo, -1) << caso.toStdString();
        EXPECT_EQ(s.codigo, c.codigo) << caso.toStdString() << ": " << saida.toStdString() << erros.toStdString();
        // (A null text starts with nothing, not even an empty one.)
        EXPECT_TRUE(!*c.saida || saida.startsWith(QString::fromUtf8(c.saida))) << caso.toStdString() << ": " << saida.toStdString();
        // Standard output is empty exactly for the usage errors, and standard error is non-empty
        // exactly then.
        EXPECT_EQ(saida.isEmpty(), c.codigo == 2) << caso.toStdString();
        EXPECT_TRUE(!*c.erros || erros.startsWith(QString::fromUtf8(c.erros))) << caso.toStdString() << ": " << erros.toStdString();
        EXPECT_EQ(erros.isEmpty(), c.codigo != 2) << caso.toStdString() << ": " << erros.toStdString();
        // With the wrong password, gbak's own login error is expected inside the program's output,
        // after its "Falha" line.
        if (c.codigo == 1 && caso == QLatin1String("banco")) {
            EXPECT_TRUE(saida.contains(QStringLiteral("Your user name and password are not defined"))) << saida.toStdString();
        }
        if (caso == QLatin1String("avisos")) {
            // The relative "prom" resolves against the program's folder: with pasta "/tmp/x/" the
            // line reads ".../em /tmp/x/prom/;".
            EXPECT_TRUE(saida.contains(QStringLiteral("\nMétricas OK: um arquivo de teste foi gravado e apagado em %1prom/;").arg(pasta)))
                << saida.toStdString();
        }
    }
}

}
