// The job runner against the stand-in gbak.
#include "apoio/Instalacao.h"
#include "apoio/ProgressoGravador.h"
#include "gbak/ExecutaGbak.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList Argumentos(const QTemporaryDir& dir)
{
    return {QStringLiteral("-y"), dir.path() + QStringLiteral("/x.log"), QStringLiteral("/db"),
            dir.path() + QStringLiteral("/x.bkp")};
}

// The job runner tells its time once a second: the status text counts down
// while the expected time runs, then measures; the elapsed seconds never go back.
TEST(ExecutaGbak, ContagemRegressivaEDepoisMedicao)
{
    qputenv("GBAK_FALSO", "lento=3");
    QTemporaryDir dir;
    const ComandoGbak comando{GbakFalso(), Argumentos(dir), "bluefjord"};

    const struct {
        int esperados;
        QStringList devemAparecer;
        QStringList naoDevemAparecer;
    } casos[] = {
        {10, {QStringLiteral("P - Restando: 10S"), QStringLiteral("P - Restando: 09S")}, {QStringLiteral("P - Medindo: 00S")}},
        {1, {QStringLiteral("P - Restando: 01S"), QStringLiteral("P - Medindo: 01S"), QStringLiteral("P - Medindo: 02S")}, {}},
        {0, {QStringLiteral("P - Medindo: 00S"), QStringLiteral("P - Medindo: 02S")}, {QStringLiteral("P - Restando: 00S")}},
        // A duration edited by hand below zero: nothing to count down from.
        {-5, {QStringLiteral("P - Medindo: 00S"), QStringLiteral("P - Medindo: 02S")}, {QStringLiteral("P - Restando: 00S")}},
    };
    for (const auto& c : casos) {
        ProgressoGravador progresso;
        progresso.etapa(QStringLiteral("P - "));
        const ResultadoGbak r = ExecutaGbak(comando, c.esperados, progresso);
        EXPECT_EQ(r.saida, 0);
        EXPECT_GE(r.segundos, 3);
        EXPECT_LE(r.segundos, 5);
        for (const QString& t : c.devemAparecer)
            EXPECT_TRUE(progresso.historico.contains(t)) << c.esperados << ": " << t.toStdString() << " in "
                                                         << progresso.historico.join(QLatin1Char('|')).toStdString();
        for (const QString& t : c.naoDevemAparecer)
            EXPECT_FALSE(progresso.historico.contains(t)) << t.toStdString();
        // About one report a second, the expected time as given (never below 0),
        // elapsed seconds in order and never past the measured total.
        ASSERT_GE(progresso.tempos.size(), 3);
        EXPECT_LE(progresso.tempos.size(), r.segundos + 2);
        for (qsizetype i = 0; i < progresso.tempos.size(); ++i) {
            EXPECT_EQ(progresso.tempos[i].second, qMax(0, c.esperados));
            EXPECT_LE(progresso.tempos[i].first, r.segundos);
            if (i > 0) {
                EXPECT_GT(progresso.tempos[i].first, progresso.tempos[i - 1].first);
            }
        }
    }
    qunsetenv("GBAK_FALSO");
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
        EXPECT_EQ(ExecutaGbak(comando, 0, progresso).saida, c.saida) << c.modos;
    }
    qunsetenv("GBAK_FALSO");
}

// gbak's error output comes back with the run: through the service manager it is
// the only place where the server's refusal is told.
TEST(ExecutaGbak, DevolveASaidaDeErroDoGbak)
{
    QTemporaryDir dir;
    SemProgresso progresso;
    const ServidorGbak servidor{QStringLiteral("/usr/bin/gbak"), "errada", QStringLiteral("localhost:"), true};
    const ResultadoGbak r = ExecutaGbak(ComandoBackup(servidor, QStringLiteral("/nao/existe/BASE.FDB"),
                                                      dir.path() + QStringLiteral("/x.bkp"), dir.path() + QStringLiteral("/x.log")),
                                        0, progresso);
    EXPECT_EQ(r.saida, 1);
    EXPECT_TRUE(r.erros.startsWith("gbak: ERROR:Your user name and password are not defined.")) << r.erros.constData();
    EXPECT_TRUE(r.erros.endsWith("gbak:Exiting before completion due to errors\n")) << r.erros.constData();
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
        EXPECT_NE(ExecutaGbak(c, 0, progresso).saida, ProcessoNaoIniciado);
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
