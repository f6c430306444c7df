#pragma once
// The built Zozedad run as a process with no display at all (no DISPLAY, no
// WAYLAND_DISPLAY, no QT_QPA_PLATFORM), in the folder it was copied to, its
// CONFIG.ini beside it.
#include "apoio/Arquivos.h"
#include "apoio/Instalacao.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct Saida {
    bool terminou = false;  // ended within the time limit
    int codigo = -1;  // its exit code; -1 when it did not start or did not end normally
    QByteArray saida;
    QByteArray erros;
};

// `entrada` is written to its standard input, which is then closed (empty: it
// is closed at once, with nothing on it). Texts come out in UTF-8.
inline Saida RodaZozedad(const QString& programa, const QStringList& argumentos, const QByteArray& entrada = {})
{
    QProcessEnvironment amb = Instalacao::AmbienteSemDisplay();
    amb.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QProcess p;
    p.setProcessEnvironment(amb);
    p.setWorkingDirectory(QFileInfo(programa).absolutePath());
    p.start(programa, argumentos);
    Saida s;
    if (!p.waitForStarted(-1))
        return s;
    p.write(entrada);
    p.closeWriteChannel();
    s.terminou = p.waitForFinished(60000);
    s.saida = p.readAllStandardOutput();
    s.erros = p.readAllStandardError();
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return s;
}

// A scratch folder holding a copy of the built Zozedad, its CONFIG.ini (not yet
// written) beside it.
class ZozedadNumaPasta : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pasta;
    QString arquivo;

    void SetUp() override
    {
        pasta = PastaTeste(dir) + QLatin1Char('/');
        arquivo = pasta + QStringLiteral("CONFIG.ini");
        ASSERT_TRUE(QFile::copy(QStringLiteral(VAULTRUN_BUILD_DIR "/settings/Zozedad"), pasta + QStringLiteral("Zozedad")));
    }

    // `entrada` null: standard input closed at once, with nothing on it.
    Saida Roda(const QStringList& argumentos, const QByteArray& entrada = {}) const
    {
        return RodaZozedad(pasta + QStringLiteral("Zozedad"), argumentos, entrada);
    }
};
