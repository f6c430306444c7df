// The systemd units installed with the runner: valid as systemd reads them, and
// pointing at the program in the install folder, wherever that is.
#include "apoio/Arquivos.h"
#include "apoio/Processos.h"
#include "apoio/Texto.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The folder name handed to PastaTeste has a space in it, so the quoted ExecStart path is
// exercised and not just the plain case.
TEST(Agendamento, UnidadesSystemdValidas)
{
    // findExecutable searches PATH; an empty result skips the test instead of failing it, so hosts
    // without systemd still pass.
    const QString analisador = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analisador.isEmpty())
        GTEST_SKIP() << "systemd-analyze is not available here";
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir, QStringLiteral("Vaultrun instalado"));
    QByteArray saida;
    // Installs the build tree with --prefix pointed at the test folder; on a nonzero exit code the
    // captured output explains why.
    ASSERT_EQ(Executa(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(VAULTRUN_BUILD_DIR),
                                                QStringLiteral("--prefix"), pasta},
                      &saida),
              0)
        << saida.constData();
    const QString servico = pasta + QStringLiteral("/vaultrun.service");
    const QString timer = pasta + QStringLiteral("/vaultrun.timer");
    ASSERT_TRUE(QFileInfo(pasta + QStringLiteral("/Vaultrun")).isExecutable());
    const QByteArray unidade = LeArquivo(servico);
    EXPECT_TRUE(unidade.contains("\nType=oneshot\n")) << unidade.constData();
    // The program path is quoted so a prefix with spaces stays one argument; the newlines on both
    // sides make the whole line match, not a fragment of a longer one.
    EXPECT_TRUE(unidade.contains("\nExecStart=\"" + pasta.toUtf8() + "/Vaultrun\"\n")) << unidade.constData();
    EXPECT_TRUE(unidade.contains("\nWorkingDirectory=" + pasta.toUtf8() + "\n")) << unidade.constData();
    EXPECT_TRUE(LeArquivo(timer).contains("\nPersistent=true\n"));

    // One database's templates: the instance is the database's name.
    const QString servicoDoBanco = pasta + QStringLiteral("/vaultrun@.service");
    const QString timerDoBanco = pasta + QStringLiteral("/vaultrun@.timer");
    const QByteArray modelo = LeArquivo(servicoDoBanco);
    EXPECT_TRUE(modelo.contains("\nExecStart=\"" + pasta.toUtf8() + "/Vaultrun\" --banco %i\n")) << modelo.constData();
    EXPECT_TRUE(modelo.contains("\nWorkingDirectory=" + pasta.toUtf8() + "\n")) << modelo.constData();
    EXPECT_TRUE(LeArquivo(timerDoBanco).contains("\nWantedBy=timers.target\n"));

    // All four units are verified in one call; a nonzero exit fails the test and prints what
    // systemd-analyze said.
    EXPECT_EQ(Executa(analisador, {QStringLiteral("verify"), servico, timer, servicoDoBanco, timerDoBanco}, &saida), 0)
        << saida.constData();
    // Checks the text as well as the exit code, so a report that says "Invalid" or "invalid" still
    // fails the test even when the exit code is zero; matching "nvalid" covers both.
    EXPECT_FALSE(saida.contains("nvalid")) << saida.constData();
}

// A staged install (DESTDIR, as a package build makes one) writes the service
// under DESTDIR and nowhere else, and the service still names the folder the
// programs will run from.
TEST(Agendamento, InstalacaoPreparadaFicaSobDestdir)
{
    QTemporaryDir dir;
    const QString preparo = PastaTeste(dir, QStringLiteral("preparo"));
    // A folder this machine does not have: the install must not create it.
    const QString prefixo = QStringLiteral("/nao-existe/vaultrun-preparado");
    ASSERT_FALSE(QFileInfo::exists(prefixo));
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // DESTDIR is set only in the child's environment, so this test process and other tests keep
    // their own.
    ambiente.insert(QStringLiteral("DESTDIR"), preparo);
    QByteArray saida;
    const int codigo = Executa(QStringLiteral("cmake"),
                               {QStringLiteral("--install"), QStringLiteral(VAULTRUN_BUILD_DIR), QStringLiteral("--prefix"), prefixo},
                               &saida, {}, ambiente);
    // Checked before the assert on the exit code, so a folder that leaked out is removed even when
    // the install failed.
    const bool vazou = QFileInfo::exists(prefixo);
    if (vazou)
        QDir(QStringLiteral("/nao-existe")).removeRecursively();
    ASSERT_EQ(codigo, 0) << saida.constData();
    EXPECT_FALSE(vazou) << "the install wrote outside DESTDIR";
    // DESTDIR is put in front of the absolute prefix: a preparo of /tmp/x/preparo gives
    // /tmp/x/preparo/nao-existe/vaultrun-preparado.
    const QString pasta = preparo + prefixo;
    EXPECT_TRUE(QFileInfo(pasta + QStringLiteral("/Vaultrun")).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(pasta + QStringLiteral("/vaultrun.timer")));
    const QByteArray unidade = LeArquivo(pasta + QStringLiteral("/vaultrun.service"));
    // The unit must name the final prefix, where the program will run, never the staging folder it
    // was written into.
    EXPECT_TRUE(unidade.contains("\nExecStart=\"" + prefixo.toUtf8() + "/Vaultrun\"\n")) << unidade.constData();
    EXPECT_TRUE(unidade.contains("\nWorkingDirectory=" + prefixo.toUtf8() + "\n")) << unidade.constData();
    EXPECT_TRUE(QFileInfo::exists(pasta + QStringLiteral("/vaultrun@.timer")));
    // The per-database template must also name the final prefix as its working folder.
    EXPECT_TRUE(LeArquivo(pasta + QStringLiteral("/vaultrun@.service")).contains("\nWorkingDirectory=" + prefixo.toUtf8() + "\n"));
}

}
