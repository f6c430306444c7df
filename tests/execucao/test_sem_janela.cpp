// The installed runner where nobody can see a window, against the real Firebird
// server and gbak: no display at all, Qt told to use X with no X named, and
// --sem-janela beside a display that is gone. Each road is a core application
// and the run's job only: no platform plugin is ever loaded.
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Instalacao.h"
#include "apoio/Soquetes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SemJanela, ExecucaoRealSemPlataformaGrafica)
{
    QTemporaryDir dir;
    AbreParaServidor(dir.path());
    const QString banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
    CriaBanco(banco, 50);
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    AbreParaServidor(destino);
    const Instalacao inst(PastaTeste(dir, QStringLiteral("instalacao")));
    inst.GravaConfig("[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=" + banco.toLocal8Bit()
                     + "\r\nDestino=" + destino.toLocal8Bit() + "\r\nRestaura=1\r\nAlerta=1\r\n");
    const int livre = DisplayLivre(800);
    ASSERT_GE(livre, 0);

    const struct {
        const char* nome;
        const char* plataforma;  // QT_QPA_PLATFORM; none when null
        QString display;         // DISPLAY; none when empty
        QStringList argumentos;
    } casos[] = {
        {"sem display", nullptr, {}, {QStringLiteral("--json")}},
        {"xcb sem DISPLAY", "xcb", {}, {QStringLiteral("--json")}},
        {"--sem-janela com display morto", nullptr, QStringLiteral(":%1").arg(livre),
         {QStringLiteral("--sem-janela"), QStringLiteral("--json")}},
    };
    for (const auto& c : casos) {
        QFile::remove(inst.pasta + QStringLiteral("registro.txt"));
        QProcessEnvironment amb = Instalacao::AmbienteSemDisplay();
        if (c.plataforma)
            amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.plataforma));
        if (!c.display.isEmpty())
            amb.insert(QStringLiteral("DISPLAY"), c.display);
        // Qt names every plugin folder it searches on standard error; a widget
        // application would search "platforms" for its platform plugin.
        amb.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
        QProcess p;
        p.setProcessEnvironment(amb);
        p.setWorkingDirectory(inst.pasta);
        p.start(inst.pasta + QStringLiteral("Vaultrun"), c.argumentos);
        ASSERT_TRUE(p.waitForStarted(-1)) << c.nome;
        p.waitForFinished(-1);
        const QByteArray erros = p.readAllStandardError();
        const QByteArray saida = p.readAllStandardOutput();

        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.nome;
        EXPECT_EQ(p.exitCode(), 0) << c.nome << erros.constData();
        EXPECT_FALSE(erros.contains("platforms")) << c.nome << erros.constData();
        // Its stage lines and its outcome line on standard error, in that order.
        const qsizetype etapa = erros.indexOf("Compactando arquivo...");
        const qsizetype desfecho = erros.indexOf("- OK - Executado com sucesso");
        EXPECT_GE(etapa, 0) << c.nome << erros.constData();
        EXPECT_GT(desfecho, etapa) << c.nome << erros.constData();

        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1) << c.nome;
        ConfereLinha(linhas.first(), linhas.first().mid(linhas.first().indexOf(QStringLiteral(" - Base ")) + 8));
        EXPECT_TRUE(linhas.first().contains(QStringLiteral(" - OK - Executado com sucesso; iniciado "))) << linhas.first().toStdString();

        // One line of JSON on standard output: the same outcome.
        ASSERT_TRUE(saida.endsWith('\n')) << c.nome << saida.constData();
        EXPECT_EQ(saida.count('\n'), 1) << c.nome << saida.constData();
        QJsonParseError erro{};
        const QJsonObject json = QJsonDocument::fromJson(saida, &erro).object();
        EXPECT_EQ(erro.error, QJsonParseError::NoError) << c.nome << saida.constData();
        EXPECT_EQ(json.value(QStringLiteral("codigoSaida")).toInt(-1), 0) << c.nome;
        EXPECT_TRUE(json.value(QStringLiteral("texto")).toString().startsWith(QStringLiteral("OK - Executado com sucesso")))
            << c.nome << saida.constData();

        EXPECT_EQ(ConteudoPasta(destino).filter(QStringLiteral(".bkp.zip")).size(), 1) << c.nome;
        for (const QString& f : ConteudoPasta(destino))
            QFile::remove(destino + f);
    }
}

}
