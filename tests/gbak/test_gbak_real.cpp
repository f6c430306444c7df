// The job runner against the real gbak and Firebird server: what only the real
// tool says. The rest of the job runner is in test_executagbak, on stand-ins.
#include "gbak/ExecutaGbak.h"
#include "plataforma/Relogio.h"
#include "progresso/SaidaProgresso.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// gbak's error output comes back with the run: through the service manager it is
// the only place where the server's refusal is told.
TEST(ExecutaGbak, DevolveASaidaDeErroDoGbak)
{
    QTemporaryDir dir;
    SemProgresso progresso;
    const ServidorGbak servidor{QStringLiteral("/usr/bin/gbak"), "errada", QStringLiteral("localhost:"), true};
    const ResultadoGbak r = ExecutaGbak(ComandoBackup(servidor, QStringLiteral("/nao/existe/BASE.FDB"),
                                                      dir.path() + QStringLiteral("/x.bkp"), dir.path() + QStringLiteral("/x.log")),
                                        0, progresso, RelogioReal());
    EXPECT_EQ(r.saida, 1);
    EXPECT_TRUE(r.erros.startsWith("gbak: ERROR:Your user name and password are not defined.")) << r.erros.constData();
    EXPECT_TRUE(r.erros.endsWith("gbak:Exiting before completion due to errors\n")) << r.erros.constData();
}

}
