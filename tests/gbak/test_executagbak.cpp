// The job runner against stand-ins for gbak, on a clock of the test's own: no
// server and no real second. What only the real gbak says is in test_gbak_real.
#include "apoio/Instalacao.h"
#include "apoio/Processos.h"
#include "apoio/ProgressoGravador.h"
#include "apoio/RelogioDeTeste.h"
#include "apoio/Texto.h"
#include "gbak/ExecutaGbak.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList Argumentos(const QTemporaryDir& dir)
{
    return {QStringLiteral("-y"), dir.path() + QStringLiteral("/x.log"), QStringLiteral("/db"),
            dir.path() + QStringLiteral("/x.bkp")};
}

// The job runner tells its time once a second of the clock it is given: the
// status text counts down while the expected time runs, then measures; the
// elapsed seconds never go back; the total is the clock's. The clock moves a
// second at each of the runner's waits while gbak works (a program blocked on a
// pipe until the clock's third second lets it go), so no real second passes.
TEST(ExecutaGbak, ContagemRegressivaEDepoisMedicao)
{
    QTemporaryDir dir;
    const QString tubo = dir.path() + QStringLiteral("/solta");
    const struct {
        int esperados;
        QStringList textos;  // what the status line shows, in order
    } casos[] = {
        {10, {QStringLiteral("P - Restando: 10S"), QStringLiteral("P - Restando: 09S"), QStringLiteral("P - Restando: 08S")}},
        {1, {QStringLiteral("P - Restando: 01S"), QStringLiteral("P - Medindo: 01S"), QStringLiteral("P - Medindo: 02S")}},
        {0, {QStringLiteral("P - Medindo: 00S"), QStringLiteral("P - Medindo: 01S"), QStringLiteral("P - Medindo: 02S")}},
        // A duration edited by hand below zero: nothing to count down from.
        {-5, {QStringLiteral("P - Medindo: 00S"), QStringLiteral("P - Medindo: 01S"), QStringLiteral("P - Medindo: 02S")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperados);
        ASSERT_EQ(::mkfifo(QFile::encodeName(tubo).constData(), 0600), 0);
        // Blocked until let go; given up after a while of real time, so a wait
        // that does not go by the clock fails instead of hanging.
        const ComandoGbak comando{
            QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec timeout 20 cat \"$0\" > /dev/null"), tubo}, "x"};
        RelogioDeTeste relogio;
        relogio.aCadaPausa = [&](int pausa) {
            if (pausa < 3)
                return;
            // Let go: a writer that opens the pipe and closes it ends the reader.
            int fd = -1;
            ASSERT_TRUE(Aguarda([&] { return (fd = ::open(QFile::encodeName(tubo).constData(), O_WRONLY | O_NONBLOCK)) >= 0; }, 30000));
            ::close(fd);
            relogio.esperaReal = true;
        };
        const qint64 inicio = relogio.agora;
        ProgressoGravador progresso;
        progresso.etapa(QStringLiteral("P - "));
        const ResultadoGbak r = ExecutaGbak(comando, c.esperados, progresso, relogio);
        EXPECT_EQ(r.saida, 0);
        EXPECT_EQ(r.segundos, 3);
        EXPECT_EQ(r.milissegundos, relogio.agora - inicio);
        EXPECT_EQ(r.milissegundos, 3000);
        const int esperados = qMax(0, c.esperados);
        EXPECT_EQ(progresso.tempos, (QList<QPair<int, int>>{{0, esperados}, {1, esperados}, {2, esperados}}));
        EXPECT_EQ(progresso.historico, QStringList{QStringLiteral("P - ")} + c.textos);
        QFile::remove(tubo);
    }
}

// What the job runner returns besides the time: gbak's exit status, and the
// start that never happened.
TEST(ExecutaGbak, DevolveASaidaDoGbak)
{
    QTemporaryDir dir;
    const struct {
        const char* modos;
        QString programa;
        int saida;
    } casos[] = {
        {"", GbakFalso(), 0},
        {"codigo=3", GbakFalso(), 3},
        {"morre", GbakFalso(), ProcessoInterrompido},
        {"", dir.path() + QStringLiteral("/nao-existe"), ProcessoNaoIniciado},
    };
    for (const auto& c : casos) {
        qputenv("GBAK_FALSO", c.modos);
        SemProgresso progresso;
        const ComandoGbak comando{c.programa, Argumentos(dir), "x"};
        EXPECT_EQ(ExecutaGbak(comando, 0, progresso, RelogioReal()).saida, c.saida) << c.modos;
    }
    qunsetenv("GBAK_FALSO");
}

// Every path reaches gbak whole, whatever it holds: the command is an argument
// list, never a line split again.
TEST(ComandoGbak, CaminhosChegamInteiros)
{
    QTemporaryDir dir;
    const QString args = dir.path() + QStringLiteral("/args");
    qputenv("GBAK_FALSO_ARGS", args.toLocal8Bit());
    qputenv("GBAK_FALSO", "");
    const QString estranho = dir.path() + QStringLiteral("/a b \"c\" $(touch PWNED); `x` && y\\\\z ;");
    const ServidorGbak servidor{GbakFalso(), "s", QStringLiteral("srv/3050:"), false};
    SemProgresso progresso;
    const ComandoGbak comandos[] = {
        ComandoBackup(servidor, estranho + QStringLiteral(".FDB"), estranho + QStringLiteral(".bkp"), estranho + QStringLiteral(".log")),
        ComandoTesteRestauracao(servidor, estranho + QStringLiteral(".bkp"), estranho + QStringLiteral(".tst"), {}),
        ComandoRestauracao(GbakFalso(), "s", estranho + QStringLiteral(".bkp"), QStringLiteral("srv:") + estranho, estranho, true),
    };
    for (const ComandoGbak& c : comandos)
        EXPECT_NE(ExecutaGbak(c, 0, progresso, RelogioReal()).saida, ProcessoNaoIniciado);
    const QString chamadas = QString::fromUtf8([&] {
        QFile f(args);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    EXPECT_TRUE(chamadas.contains(QStringLiteral("\nsrv/3050:") + estranho + QStringLiteral(".FDB\n") + estranho
                                  + QStringLiteral(".bkp\n")))
        << chamadas.toStdString();
    EXPECT_TRUE(chamadas.contains(QStringLiteral("\n-r\n-rep\n") + estranho + QStringLiteral(".bkp\n") + estranho
                                  + QStringLiteral(".tst\n")))
        << chamadas.toStdString();
    EXPECT_TRUE(chamadas.contains(QStringLiteral("\n-fix_fss_m\nISO8859_1\n") + estranho + QStringLiteral(".bkp\nsrv:")
                                  + estranho + QStringLiteral("\n")))
        << chamadas.toStdString();
    // No page size is forced: a restore keeps the backup's own.
    EXPECT_FALSE(chamadas.contains(QStringLiteral("\n-p\n"))) << chamadas.toStdString();
    EXPECT_FALSE(QFile::exists(QStringLiteral("PWNED")));
    qunsetenv("GBAK_FALSO_ARGS");
    qunsetenv("GBAK_FALSO");
}

}
