// When gbak's report is whole: its closing lines, as the real gbak of Firebird 3
// ends its reports, and the wait for them on a clock that moves only when the
// wait sleeps, so no test spends the real limit.
#include "apoio/Arquivos.h"
#include "apoio/RelogioDeTeste.h"
#include "gbak/FimDoRelatorio.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Called from the clock's pauses: the report grows, as a server still writing it
// would make it.
bool Acrescenta(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    return f.open(QIODevice::Append) && f.write(bytes) == bytes.size();
}

// The last lines of real reports of gbak -v -y, backup and restore, through the
// service manager and not, ended well and not.
TEST(FimDoRelatorio, LinhasDeFechamentoDoGbak)
{
    const struct {
        const char* caso;
        const char* relatorio;
        bool terminado;
    } casos[] = {
        {"backup", "gbak:writing SQL roles\ngbak:writing names mapping\n"
                   "gbak:closing file, committing, and finishing. 1024 bytes written\n", true},
        {"backup, CR LF and a blank line", "gbak:writing names mapping\r\n"
                                           "gbak:closing file, committing, and finishing. 74752 bytes written\r\n\r\n", true},
        {"restore", "gbak:adjusting system generators\ngbak:finishing, closing, and going home\n"
                    "gbak:adjusting the ONLINE and FORCED WRITES flags\n", true},
        {"restore up to going home", "gbak:adjusting system generators\ngbak:finishing, closing, and going home\n", true},
        {"failure, client", "gbak: ERROR:failed to create database localhost:/x/B.bkp.tst\n"
                            "gbak:Exiting before completion due to errors\n", true},
        {"failure, service", "gbak: ERROR:cannot open status and error output file /x/b.log\n"
                             "gbak: ERROR:    Exiting before completion due to errors\n", true},
        {"cut short in the data", "gbak:writing data for table CLIENTES\ngbak:10000 records written\n", false},
        {"cut short mid-line", "gbak:writing names mapping\ngbak:closing file, comm", false},
        // A closing line followed by more is not the end yet.
        {"more after a closing line", "gbak:finishing, closing, and going home\ngbak:restoring data for table X\n", false},
        {"a table named like a closing line", "gbak:writing data for table GOING_HOME\n", false},
        {"empty", "", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RelatorioTerminado(c.relatorio), c.terminado) << c.caso;
}

// A whole report is taken at once; one the server is still writing is waited for
// until its closing line; one that stops without it is taken once it has not
// changed for the stable time; a missing one likewise.
TEST(FimDoRelatorio, EsperaSoOQuePrecisa)
{
    QTemporaryDir dir;
    const QString caminho = dir.path() + QStringLiteral("/BASE.log");
    const EsperaRelatorio espera{.limite = 5000, .intervalo = 100, .estavel = 500};
    const QByteArray meio = "gbak:readied database x for backup\ngbak:writing domains\n";
    const QByteArray fim = "gbak:closing file, committing, and finishing. 1024 bytes written\n";
    const struct {
        const char* caso;
        QByteArray inicial;      // written before the wait; null: no file
        int pausasAteFim;        // the closing line is appended at this pause; 0: never
        int pausasCrescendo;     // a line is appended at each of the first pauses
        FimRelatorio fimEsperado;
        int pausasEsperadas;
    } casos[] = {
        {"already whole", meio + fim, 0, 0, FimRelatorio::Terminado, 0},
        {"the end comes at the third look", meio, 3, 3, FimRelatorio::Terminado, 3},
        {"grows, then stops without its end", meio, 0, 4, FimRelatorio::Parado, 4 + 5},
        {"never changes", meio, 0, 0, FimRelatorio::Parado, 5},
        {"missing", QByteArray(), 0, 0, FimRelatorio::Parado, 5},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(caminho);
        if (!c.inicial.isNull()) {
            ASSERT_TRUE(GravaArquivo(caminho, c.inicial));
        }
        RelogioDeTeste relogio;
        relogio.aCadaPausa = [&](int n) {
            if (n <= c.pausasCrescendo)
                Acrescenta(caminho, "gbak:writing data for table T" + QByteArray::number(n) + "\n");
            if (n == c.pausasAteFim)
                Acrescenta(caminho, fim);
        };
        EXPECT_EQ(AguardaFimDoRelatorio(caminho, relogio, espera), c.fimEsperado);
        EXPECT_EQ(relogio.pausas, c.pausasEsperadas);
    }
}

// A report that keeps changing and never ends is given up at the limit, on the
// given clock; what is there is then read as before.
TEST(FimDoRelatorio, DesisteNoLimite)
{
    QTemporaryDir dir;
    const QString caminho = dir.path() + QStringLiteral("/BASE.log");
    ASSERT_TRUE(GravaArquivo(caminho, "gbak:opened file x\n"));
    RelogioDeTeste relogio;
    relogio.aCadaPausa = [&](int n) { Acrescenta(caminho, "gbak:   " + QByteArray::number(n * 10000) + " records restored\n"); };
    const qint64 inicio = relogio.agora;
    EXPECT_EQ(AguardaFimDoRelatorio(caminho, relogio, {.limite = 5000, .intervalo = 100, .estavel = 500}),
              FimRelatorio::Esgotado);
    EXPECT_EQ(relogio.agora - inicio, 5000);
    EXPECT_EQ(relogio.pausas, 50);
}

}
