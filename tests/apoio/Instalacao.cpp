/*
 * Sets up a copy of the built Vaultrun program in a test folder, writes its CONFIG.ini, runs it in
 * a chosen environment, and reads back its registro.txt log. The environments build on one
 * another: AmbienteSemDisplay removes the display variables, AmbienteGbakFalso adds the fake
 * gbak's modes to that, and ComEsperasCurtas shortens the program's waits. ConfigFalso writes a
 * settings text whose GBAK is the fake gbak, and GravaTravaMorta leaves a lock file naming a
 * process that is no longer running.
 */
#include "apoio/Instalacao.h"

#include "apoio/Arquivos.h"
#include "ini/Cripto.h"
#include "ini/SenhaGuardada.h"
#include "plataforma/DataHora.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSysInfo>
#include <gtest/gtest.h>

QString PastaGbakFalso() { return QStringLiteral(VAULTRUN_TESTS_DIR "/pares/gbak_falso"); }
QString GbakFalso() { return PastaGbakFalso() + QStringLiteral("/gbak"); }
QString ProgramaVaultrun() { return QStringLiteral(VAULTRUN_BUILD_DIR "/runner/Vaultrun"); }

QByteArray SenhaGravada(const QByteArray& clara)
{
    const QByteArray embaralhada = Cripto("C", clara);
    const QByteArray guardada = FormaGuardada(embaralhada);
    // When FormaGuardada changes the scrambled bytes, the stored form is written between double
    // quotes; otherwise it is written bare.
    return guardada == embaralhada ? guardada : '"' + guardada + '"';
}

Instalacao::Instalacao(const QString& pastaBase) : pasta(pastaBase + QLatin1Char('/'))
{
    QDir().mkpath(pasta);
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(pasta + QStringLiteral("Vaultrun"));
    EXPECT_TRUE(QFile::copy(ProgramaVaultrun(), pasta + QStringLiteral("Vaultrun")));
}

void Instalacao::GravaConfig(const QByteArray& conteudo) const
{
    ASSERT_TRUE(GravaArquivo(pasta + QStringLiteral("CONFIG.ini"), conteudo));
}

int Instalacao::Executa(const QProcessEnvironment& ambiente, QByteArray* erros) const
{
    QProcess p;
    p.setProcessEnvironment(ambiente);
    // pastaAtual, when set, overrides the installation folder as the working directory.
    p.setWorkingDirectory(pastaAtual.isEmpty() ? pasta : pastaAtual);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // With a wrapper, its first item is the program that is started, and the rest are its
    // arguments, followed by Vaultrun's path as the last one.
    if (envoltorio.isEmpty())
        p.start(pasta + QStringLiteral("Vaultrun"), {});
    else
        p.start(envoltorio.first(), envoltorio.mid(1) << pasta + QStringLiteral("Vaultrun"));
    if (!p.waitForStarted(-1))
        return -1;
    p.waitForFinished(-1);
    if (erros)
        *erros = p.readAll();
    // A crash, or a failure to start, gives -1 instead of an exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

SaidasExecucao Instalacao::ExecutaComArgumentos(const QStringList& argumentos, const QProcessEnvironment& ambiente) const
{
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.setWorkingDirectory(pasta);
    p.start(pasta + QStringLiteral("Vaultrun"), argumentos);
    SaidasExecucao s;
    if (!p.waitForStarted(-1))
        return s;
    p.waitForFinished(-1);
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.padrao = p.readAllStandardOutput();
    s.erros = p.readAllStandardError();
    return s;
}

QStringList Instalacao::LinhasRegistro() const
{
    const QByteArray bytes = LeArquivo(pasta + QStringLiteral("registro.txt"));
    QStringList linhas;
    for (const QByteArray& l : bytes.split('\n'))
        if (!l.isEmpty())
            linhas << QString::fromLocal8Bit(l.endsWith('\r') ? l.chopped(1) : l + "<sem CR>");
    return linhas;
}

QProcessEnvironment Instalacao::AmbienteSemDisplay()
{
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.remove(QStringLiteral("DISPLAY"));
    amb.remove(QStringLiteral("WAYLAND_DISPLAY"));
    amb.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return amb;
}

QProcessEnvironment Instalacao::AmbienteGbakFalso(const QString& modos, const QString& arquivoArgs)
{
    QProcessEnvironment amb = AmbienteSemDisplay();
    amb.insert(QStringLiteral("GBAK_FALSO"), modos);
    if (!arquivoArgs.isEmpty())
        amb.insert(QStringLiteral("GBAK_FALSO_ARGS"), arquivoArgs);
    return amb;
}

QProcessEnvironment Instalacao::ComEsperasCurtas(QProcessEnvironment ambiente, int segundos)
{
    // A stall is given three times the connection's wait, as the program's own
    // values are: a server that never greets fails on the connection's limit,
    // with libcurl's words for it, not on the reply's.
    const struct {
        const char* nome;
        int segundos;
    } esperas[] = {{"CONEXAO", segundos}, {"PARADA", 3 * segundos}, {"RELATORIO", segundos}};
    for (const auto& e : esperas)
        ambiente.insert(QStringLiteral("VAULTRUN_ESPERA_") + QLatin1String(e.nome), QString::number(e.segundos));
    return ambiente;
}

QByteArray ConfigFalso(const QString& destino, const QByteArray& demais, const QByteArray& origem)
{
    // Each line of the [Sistema] section ends in CRLF, and `demais` is added as given after the
    // Destino line.
    return "[Sistema]\r\nGBAK=" + GbakFalso().toLocal8Bit() + "\r\nOrigem=" + origem + "\r\nDestino="
        + destino.toLocal8Bit() + "\r\n" + demais;
}

QDateTime DataDaLinha(const QString& linha)
{
    const qsizetype fim = linha.indexOf(QStringLiteral(" - Base "));
    return QLocale::system().toDateTime(linha.left(fim), FormatoDataCurta() + QLatin1Char(' ') + FormatoHoraLonga());
}

void ConfereLinha(const QString& linha, const QString& resultado)
{
    EXPECT_TRUE(linha.endsWith(QStringLiteral(" - Base ") + resultado)) << linha.toStdString();
    const QDateTime quando = DataDaLinha(linha);
    EXPECT_TRUE(quando.isValid()) << linha.toStdString();
    // The logged time must be within 120 seconds of now, either way.
    EXPECT_LE(qAbs(quando.secsTo(QDateTime::currentDateTime())), 120) << linha.toStdString();
}

bool Instalacao::GravaTravaMorta() const
{
    QProcess morto;
    // Runs a process that ends at once, so its pid belongs to no running Vaultrun; 999999 is used
    // when processId gives 0.
    morto.start(QStringLiteral("true"), {});
    if (!morto.waitForFinished())
        return false;
    const qint64 pid = morto.processId() ? morto.processId() : 999999;
    // The lock holds the pid, the program's name and the host name, each on its own line.
    return GravaArquivo(pasta + QStringLiteral(".Vaultrun.lock"),
                        QByteArray::number(pid) + "\nVaultrun\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}
