// The runner's failure alert on a real X server (Xvfb): the one road of the
// installed runner that needs a display.
#include "apoio/Arquivos.h"
#include "apoio/Instalacao.h"
#include "apoio/Soquetes.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// With a display, a failure alert that nobody answers holds nothing: the line is
// already written, and the next scheduled run is not refused.
TEST(Vaultrun, AlertaSemRespostaNaoPrendeAProxima)
{
    const ServidorX x;
    if (!x.instalado())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_GE(x.numero(), 0) << "Xvfb did not come up";
    const int numero = x.numero();

    QTemporaryDir dir;
    const Instalacao inst(PastaTeste(dir, QStringLiteral("inst")));
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    inst.GravaConfig(ConfigFalso(destino + QStringLiteral("sumiu/"), "Alerta=1\r\n"));

    QProcessEnvironment comDisplay = Instalacao::AmbienteSemDisplay();
    comDisplay.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(numero));
    QProcess primeira;
    primeira.setProcessEnvironment(comDisplay);
    primeira.setWorkingDirectory(inst.pasta);
    primeira.setProcessChannelMode(QProcess::MergedChannels);
    primeira.start(inst.pasta + QStringLiteral("Vaultrun"), {});
    ASSERT_TRUE(primeira.waitForStarted());
    for (int i = 0; i < 200 && inst.LinhasRegistro().isEmpty(); ++i)
        QThread::msleep(50);
    ASSERT_EQ(inst.LinhasRegistro().size(), 1);
    ConfereLinha(inst.LinhasRegistro().first(), QStringLiteral(" - FALHA - Pasta destino não acessível (Destino)."));
    // Still waiting for its click. A run that ended says how, for the one who
    // must find out why it did not wait.
    EXPECT_FALSE(primeira.waitForFinished(1000))
        << "exit " << primeira.exitCode() << ", status " << primeira.exitStatus() << ": "
        << primeira.readAll().constData();
    EXPECT_EQ(primeira.state(), QProcess::Running);

    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n"));
    QByteArray saida;
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 0) << saida.constData();
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 2) << linhas.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(linhas[1].contains(QStringLiteral(" - OK - Executado com sucesso"))) << linhas[1].toStdString();

    primeira.kill();
    primeira.waitForFinished();
}

}
