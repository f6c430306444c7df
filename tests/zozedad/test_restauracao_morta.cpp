// Zozedad's restore stopped from outside, as the built program against the real
// Firebird server: killed outright (SIGKILL) once it has unpacked the archive,
// the next start removes what it unpacked and says exactly what it removed;
// asked to end (SIGTERM) in the middle of the swap, it sees the swap through
// and says so on standard error and in restore.log. While it runs, its journal
// and its lock are owner-only.
#include "ProgramaZozedad.h"
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Processos.h"
#include "configuracao/Configuracao.h"
#include "plataforma/Plataforma.h"
#include "estado/DiarioRestauracao.h"
#include "restauracao/Restauracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr int LinhasBackup = 250;
constexpr int LinhasExistentes = 100;
const QString LentasGbak = QStringLiteral(VAULTRUN_TESTS_DIR "/pares/ferramentas_lentas/gbak");

class RestauracaoMorta : public ::testing::Test {
protected:
    static inline std::unique_ptr<QTemporaryDir> origem;
    static inline QString arquivoZip;

    static void SetUpTestSuite()
    {
        origem = std::make_unique<QTemporaryDir>();
        arquivoZip = ArquivoDeBackupReal(origem->path(), QStringLiteral("BASE-01-02-2024-0930.bkp"), LinhasBackup);
        ASSERT_FALSE(arquivoZip.isEmpty());
    }
    static void TearDownTestSuite() { origem.reset(); }

    QTemporaryDir dir;
    QString pasta;  // the program and its CONFIG.ini
    QString banco;
    QString backup;

    void SetUp() override
    {
        AbreParaServidor(dir.path());
        pasta = PastaTeste(dir, QStringLiteral("programa")) + QLatin1Char('/');
        ASSERT_TRUE(QFile::copy(QStringLiteral(VAULTRUN_BUILD_DIR "/settings/Zozedad"), pasta + QStringLiteral("Zozedad")));
        banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
        CriaBanco(banco, LinhasExistentes);
        const QString destino = PastaTeste(dir, QStringLiteral("destino"));
        AbreParaServidor(destino);
        backup = destino + QStringLiteral("/BASE-01-02-2024-0930.bkp.zip");
        ASSERT_TRUE(QFile::copy(arquivoZip, backup));
        Configuracao c;
        // The stand-ins hand every call straight to the real tools unless told
        // otherwise; gfix is found beside gbak.
        c.GBAK = LentasGbak;
        c.Host = QStringLiteral("localhost:");
        c.SYSDBAPass = "bluefjord";
        c.Origem = banco;
        c.Destino = destino;
        ASSERT_TRUE(GravaConfiguracao(pasta + QStringLiteral("CONFIG.ini"), c).ok());
    }

    // Zozedad restoring the archive, with the stand-ins' `modo`.
    void Inicia(QProcess& zozedad, const QString& modo, const QString& marca, const QString& solta = {})
    {
        QProcessEnvironment amb = Instalacao::AmbienteSemDisplay();
        amb.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        amb.insert(QStringLiteral("FERRAMENTAS_LENTAS"), modo);
        amb.insert(QStringLiteral("FERRAMENTAS_PID"), marca);
        amb.insert(QStringLiteral("FERRAMENTAS_SOLTA"), solta);
        zozedad.setProcessEnvironment(amb);
        zozedad.setWorkingDirectory(pasta);
        zozedad.start(pasta + QStringLiteral("Zozedad"), {QStringLiteral("--restaurar"), backup, QStringLiteral("--sim")});
        ASSERT_TRUE(zozedad.waitForStarted());
    }

    QString Restaura() const { return pasta + QStringLiteral("Restaura"); }
};

// Killed outright once the archive is unpacked (its proof held back, so the
// kill surely comes before the restore could end): the unpacked backup, as
// large as the database, stays in Restaura/ until the next start, which
// removes it and says so, names nothing it did not remove, and leaves the
// database as it was. The journal and the lock were owner-only.
TEST_F(RestauracaoMorta, MortaDepoisDeDescompactarAProximaPartidaApagaODescompactado)
{
    QProcess zozedad;
    Inicia(zozedad, QStringLiteral("prova"), dir.filePath(QStringLiteral("gbak.pid")));
    ASSERT_TRUE(Aguarda([&] { return !ConteudoPasta(Restaura()).isEmpty() || zozedad.state() == QProcess::NotRunning; }));
    ASSERT_EQ(zozedad.state(), QProcess::Running) << zozedad.readAllStandardError().constData();
    ::kill(pid_t(zozedad.processId()), SIGKILL);
    ASSERT_TRUE(zozedad.waitForFinished(60000));

    const QStringList descompactados = ConteudoPasta(Restaura());
    ASSERT_FALSE(descompactados.isEmpty()) << "nothing unpacked was left: the kill came too late";
    ASSERT_TRUE(QFile::exists(ArquivoDiarioRestauracao(pasta))) << "the journal is written before the unpacking";
    EXPECT_EQ(ModoDe(ArquivoDiarioRestauracao(pasta)), 0600);
    EXPECT_EQ(ModoDe(ArquivoTravaRestauracao(pasta)), 0600);

    const Saida s = RodaZozedad(pasta + QStringLiteral("Zozedad"), {QStringLiteral("--mostrar")});
    EXPECT_EQ(s.codigo, 0) << s.erros.constData();
    const QString erros = QString::fromUtf8(s.erros);
    const QString esperado = descompactados.size() == 1
        ? QStringLiteral("o arquivo descompactado em %1 foi apagado").arg(Restaura())
        : QStringLiteral("os %1 arquivos descompactados em %2 foram apagados").arg(descompactados.size()).arg(Restaura());
    const QString junto = descompactados.size() == 1
        ? QStringLiteral("e o arquivo descompactado em %1 foram apagados").arg(Restaura())
        : QStringLiteral("e os %1 arquivos descompactados em %2 foram apagados").arg(descompactados.size()).arg(Restaura());
    // The copy the restore was making is said only when there was one.
    const bool copia = erros.contains(QStringLiteral("a cópia que a restauração fazia"));
    EXPECT_TRUE(erros.startsWith(QStringLiteral("Zozedad: restauração interrompida encontrada: a base localhost:%1 não "
                                                "chegou a ser alterada; ")
                                     .arg(banco)))
        << erros.toStdString();
    EXPECT_TRUE(erros.contains(copia ? junto : esperado)) << erros.toStdString();
    EXPECT_FALSE(erros.contains(QStringLiteral("base provisória"))) << "no scratch database was ever made";
    EXPECT_EQ(ConteudoPasta(Restaura()), QStringList());
    EXPECT_FALSE(QFile::exists(ArquivoDiarioRestauracao(pasta)));
    EXPECT_FALSE(QFile::exists(BancoProvisorio(banco)));
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
}

// SIGTERM while the proven database is taking the old one's place (the stand-in
// gfix holds the swap at the database's closing): the restore goes to its end
// rather than leave the database half replaced, and says that the signal came
// during the swap, on standard error and in restore.log.
TEST_F(RestauracaoMorta, SinalDuranteATrocaEDitoEARestauracaoConclui)
{
    const QString marca = dir.filePath(QStringLiteral("gfix.pid"));
    const QString solta = dir.filePath(QStringLiteral("solta"));
    QProcess zozedad;
    Inicia(zozedad, QStringLiteral("troca"), marca, solta);
    ASSERT_TRUE(Aguarda([&] { return QFile::exists(marca) || zozedad.state() == QProcess::NotRunning; }));
    ASSERT_TRUE(QFile::exists(marca)) << zozedad.readAllStandardError().constData();
    ::kill(pid_t(zozedad.processId()), SIGTERM);
    // The signal is caught (a flag), not acted on at once: the swap goes on.
    ASSERT_FALSE(zozedad.waitForFinished(500));
    ASSERT_TRUE(GravaArquivo(solta, "solta"));
    ASSERT_TRUE(zozedad.waitForFinished(60000));
    const QString erros = QString::fromUtf8(zozedad.readAllStandardError());
    const QString frase = QStringLiteral("sinal recebido durante a troca; a restauração foi concluída");
    EXPECT_EQ(zozedad.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zozedad.exitCode(), 0) << erros.toStdString();
    EXPECT_TRUE(erros.contains(frase)) << erros.toStdString();
    EXPECT_TRUE(erros.contains(QStringLiteral("[ Backup Restaurado. ]"))) << erros.toStdString();
    EXPECT_TRUE(QString::fromUtf8(LeArquivo(pasta + QStringLiteral("restore.log"))).contains(frase));
    EXPECT_EQ(ContaClientes(banco), LinhasBackup);
    EXPECT_FALSE(QFile::exists(ArquivoDiarioRestauracao(pasta)));
    EXPECT_FALSE(QFile::exists(BancoProvisorio(banco)));
    EXPECT_EQ(ConteudoPasta(Restaura()), QStringList());
}

}  // namespace
