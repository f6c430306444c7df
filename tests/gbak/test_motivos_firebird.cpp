// gbak's failures and those of the server's other tools reach the operator as a
// Portuguese sentence, gbak's own words after it in brackets: real gbak, gfix
// and isql against the real server where the fault is cheap to make, the
// messages as gbak writes them for the rest.
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "gbak/ConexoesAtivas.h"
#include "gbak/DesligamentoBase.h"
#include "gbak/ExecutaGbak.h"
#include "gbak/RelatorioGbak.h"
#include "gbak/VeredictoGbak.h"
#include "plataforma/Plataforma.h"
#include "plataforma/Relogio.h"
#include "progresso/SaidaProgresso.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The password the cases treat as right. The runs meant to fail on login use "errada" instead.
const QByteArray SenhaCerta = "bluefjord";

// Each test gets its own temporary folder. Every database, backup, restored copy and report path
// the cases use is built inside it.
class MotivosFirebird : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // The ASSERT ends the test before AbreParaServidor is given a folder that could not be made.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AbreParaServidor(dir.path());
    }

    // gbak as a run uses it, judged as a run judges it: the reason a run would
    // write. `servidor` is the settings' Host ("localhost:").
    QString Julga(const ComandoGbak& comando, const QString& relatorio)
    {
        // SemProgresso shows nothing, and an expected time of 0 means nothing is counted down.
        SemProgresso progresso;
        // ExecutaGbak is evaluated as an argument, so gbak has finished and written its report
        // before JulgaGbak reads that report from its path.
        return JulgaGbak(relatorio, ExecutaGbak(comando, 0, progresso, RelogioReal())).motivo;
    }

    QString Backup(const QString& servidor, const QString& banco, const QByteArray& senha)
    {
        const QString relatorio = dir.filePath(QStringLiteral("backup.log"));
        // The report is removed first so one case's verdict cannot come from a report left by an
        // earlier run. All backup cases share the same backup.log and saida.fbk.
        QFile::remove(relatorio);
        return Julga(ComandoBackup({QStringLiteral("/usr/bin/gbak"), senha, servidor, false}, banco,
                                   dir.filePath(QStringLiteral("saida.fbk")), relatorio),
                     relatorio);
    }

    // Restores into teste.fdb with the right password, so the only fault in these cases is the
    // backup file given.
    QString Restauracao(const QString& backup)
    {
        const QString relatorio = dir.filePath(QStringLiteral("restauracao.log"));
        QFile::remove(relatorio);
        // The restore report is removed before each run, for the same reason as the backup's.
        return Julga(ComandoTesteRestauracao({QStringLiteral("/usr/bin/gbak"), SenhaCerta, QStringLiteral("localhost:"), false},
                                             backup, dir.filePath(QStringLiteral("teste.fdb")), relatorio),
                     relatorio);
    }
};

// The sentence first, then gbak's words in brackets, after its "gbak: ".
void ConfereMotivo(const char* caso, const QString& motivo, const QString& frase, const QString& original)
{
    // Scopes any failure in this helper to the case it names.
    SCOPED_TRACE(caso);
    // The sentence must be exactly the start of motivo, followed directly by " [gbak: ". A
    // sentence with extra words or a different opening therefore fails.
    ASSERT_TRUE(motivo.startsWith(frase + QStringLiteral(" [gbak: "))) << motivo.toStdString();
    ASSERT_TRUE(motivo.endsWith(QLatin1Char(']'))) << motivo.toStdString();
    // Searching only after the sentence keeps the original text from being found inside the
    // Portuguese sentence itself.
    EXPECT_TRUE(motivo.sliced(frase.size()).contains(original)) << motivo.toStdString();
}

// Real gbak runs: the faults an operator meets most, each with its sentence.
TEST_F(MotivosFirebird, GbakDeVerdade)
{
    const QString banco = dir.filePath(QStringLiteral("BASE.FDB"));
    // The database the backup cases read. It is created before the cases run because every motivo
    // below is computed while the array is built.
    CriaBanco(banco, 10);
    const QString lixo = dir.filePath(QStringLiteral("lixo.fbk"));
    // The repeated line makes a file of 69000 bytes that is not a backup, for gbak to read as one.
    ASSERT_TRUE(GravaArquivo(lixo, QByteArray("isto não é um backup\n").repeated(3000)));
    // Adds read permission for other users, so the file is not refused as unreadable before gbak
    // sees its contents.
    QFile::setPermissions(lixo, QFile::permissions(lixo) | QFileDevice::ReadOther);
    // This path is never created, so opening it fails.
    const QString ausente = dir.filePath(QStringLiteral("NAO-EXISTE.FDB"));

    // Each case holds the sentence and the original text expected for its run. The runs happen in
    // the order the cases are listed, all before the first check.
    const struct {
        const char* caso;
        QString motivo;
        QString frase;
        QString original;
    } casos[] = {
        {"wrong password", Backup(QStringLiteral("localhost:"), banco, "errada"),
         QStringLiteral("o servidor Firebird recusou o usuário SYSDBA ou a senha (SYSDBAPass)"),
         QStringLiteral("Your user name and password are not defined")},
        {"missing database file", Backup(QStringLiteral("localhost:"), ausente, SenhaCerta),
         QStringLiteral("o arquivo da base não existe nesse caminho do servidor"),
         QStringLiteral("I/O error during \"open\" operation for file \"%1\"").arg(ausente)},
        {"server that refuses", Backup(QStringLiteral("127.0.0.1/1:"), banco, SenhaCerta),
         QStringLiteral("não foi possível conectar ao servidor Firebird: a conexão foi recusada (o serviço está parado, "
                        "ou a porta ou um firewall não deixam passar)"),
         QStringLiteral("Unable to complete network request to host \"127.0.0.1\"")},
        {"server name that does not exist", Backup(QStringLiteral("vaultrun-teste.invalid:"), banco, SenhaCerta),
         QStringLiteral("o servidor Firebird não foi encontrado: o nome não existe ou o DNS não respondeu"),
         QStringLiteral("vaultrun-teste.invalid")},
        {"backup file that is garbage", Restauracao(lixo),
         QStringLiteral("o arquivo de backup está danificado ou incompleto"), QStringLiteral("expected")},
        {"backup file that is not there", Restauracao(dir.filePath(QStringLiteral("nada.fbk"))),
         QStringLiteral("o arquivo de backup não pôde ser aberto (não existe, ou falta permissão ao usuário que o abre)"),
         QStringLiteral("cannot open backup file")},
    };
    // Every case is checked even when an earlier one fails, because ConfereMotivo's ASSERTs leave
    // only that helper.
    for (const auto& c : casos)
        ConfereMotivo(c.caso, c.motivo, c.frase, c.original);

    // The database is shut down only after the cases above have used it. If it cannot be shut
    // down, the test stops here.
    ASSERT_TRUE(DesligaAMao(banco));
    ConfereMotivo("database shut down", Backup(QStringLiteral("localhost:"), banco, SenhaCerta),
                  QStringLiteral("a base está desligada (shutdown)"), QStringLiteral("shutdown"));
    // Brings the database back online.
    EXPECT_TRUE(ReligaAMao(banco));
}

// gfix and isql, where a restore runs them: their words after the same
// sentences; words the table does not know keep a frame naming the tool.
TEST_F(MotivosFirebird, FerramentasDoServidor)
{
    // gfix and isql receive the server inside the database string, so the "localhost:" prefix is
    // part of it here.
    const QString ausente = QStringLiteral("localhost:") + dir.filePath(QStringLiteral("NAO-EXISTE.FDB"));
    const QString isql = QStringLiteral("/usr/bin/isql-fb");
    const QString gfix = QStringLiteral("/usr/bin/gfix");

    // isql counts the connections with the wrong password on a database that is also missing. The
    // password refusal is the sentence expected, and isql's own words follow it in brackets.
    const ConexoesAtivas senha = ContaConexoes(isql, "errada", ausente);
    EXPECT_TRUE(senha.motivo.startsWith(QStringLiteral("o servidor Firebird recusou o usuário SYSDBA ou a senha "
                                                       "(SYSDBAPass) [")))
        << senha.motivo.toStdString();
    EXPECT_TRUE(senha.motivo.contains(QStringLiteral("Your user name and password are not defined")))
        << senha.motivo.toStdString();

    // gfix, with the right password, reaches the missing file. It gets the same sentence as gbak,
    // with gfix's words, such as "No such file or directory", in brackets.
    const EstadoBase semArquivo = DesligaBase(gfix, SenhaCerta, ausente);
    EXPECT_FALSE(semArquivo.ok);
    EXPECT_TRUE(semArquivo.motivo.startsWith(QStringLiteral("o arquivo da base não existe nesse caminho do servidor [")))
        << semArquivo.motivo.toStdString();
    EXPECT_TRUE(semArquivo.motivo.contains(QStringLiteral("No such file or directory"))) << semArquivo.motivo.toStdString();

    // A database argument that gfix cannot use produces words the table does not know. The frame
    // then names gfix.
    const EstadoBase estranho = DesligaBase(gfix, SenhaCerta, QStringLiteral("-nao-e-opcao"));
    EXPECT_FALSE(estranho.ok);
    EXPECT_TRUE(estranho.motivo.startsWith(QStringLiteral("o gfix falhou ["))) << estranho.motivo.toStdString();
}

// Firebird's messages as gbak writes them, for the failures a test cannot make
// cheaply (a full disk, another server version, a server stopped); a message no
// row knows keeps a frame, with gbak's exit code where it has one.
TEST_F(MotivosFirebird, MensagensDoFirebird)
{
    // Each case is a report as gbak writes it and the exit code it is given with. The code decides
    // the sentence only when no message is recognised. "disk full" differs from "write error" only
    // by its "No space left on device" line. "no folder to create in" also ends with "failed to
    // create database", yet the sentence is about the missing folder.
    const struct {
        const char* caso;
        QByteArray relatorio;
        int saida;
        const char* frase;
    } casos[] = {
        {"unavailable", "gbak: ERROR:unavailable database\n", 1,
         "o servidor Firebird não está disponível (o serviço está parado, ou não conseguiu abrir a base)"},
        {"in use", "gbak: ERROR:could not drop database localhost:/d/B.FDB (database might be in use)\n", 1,
         "a base está em uso por outras conexões"},
        {"disk full", "gbak: ERROR:I/O error during \"write\" operation for file \"/srv/B.fbk\"\n"
                      "gbak: ERROR:    Error while trying to write to file\n"
                      "gbak: ERROR:    No space left on device\n",
         1, "falta espaço no disco onde o arquivo é gravado"},
        {"write error", "gbak: ERROR:I/O error during \"write\" operation for file \"/srv/B.fbk\"\n"
                        "gbak: ERROR:    Error while trying to write to file\n",
         1, "erro de gravação no disco"},
        {"read error", "gbak: Error: I/O error during \"read\" operation\n", 1, "erro de leitura do disco"},
        {"other version", "gbak: ERROR:unsupported on-disk structure for file /d/B.FDB; found 11.2, support 12.0\n", 1,
         "a base foi criada por outra versão do Firebird: este servidor não lê a estrutura do arquivo (ODS)"},
        {"no folder to create in", "gbak: ERROR:I/O error during \"open O_CREAT\" operation for file \"/nao/B.fdb\"\n"
                                   "gbak: ERROR:    Error while trying to create file\n"
                                   "gbak: ERROR:    No such file or directory\n"
                                   "gbak: ERROR:failed to create database localhost:/nao/B.fdb\n",
         1, "a pasta onde o arquivo seria criado não existe"},
        {"no right to create", "gbak: ERROR:I/O error during \"open O_CREAT\" operation for file \"/root/B.fdb\"\n"
                               "gbak: ERROR:    Error while trying to create file\n"
                               "gbak: ERROR:    Permission denied\n",
         1, "o servidor Firebird não tem permissão para criar o arquivo nessa pasta"},
        {"no right to open", "gbak: ERROR:I/O error during \"open\" operation for file \"/d/B.FDB\"\n"
                             "gbak: ERROR:    Error while trying to open file\n"
                             "gbak: ERROR:    Permission denied\n",
         1, "o servidor Firebird não tem permissão para abrir o arquivo da base"},
        {"password database", "gbak: ERROR:cannot attach to password database\n", 1,
         "o servidor Firebird não conseguiu abrir o seu banco de usuários e senhas"},
        {"gds call", "gbak: ERROR:gds_$receive failed\n", 1, "uma chamada do gbak ao servidor Firebird falhou"},
        {"backup might be corrupt", "gbak: ERROR:backup file /srv/B.fbk might be corrupt\n", 1,
         "o arquivo de backup está danificado ou incompleto"},
        {"data attribute", "gbak: ERROR:expected data attribute\n", 1, "o arquivo de backup está danificado ou incompleto"},
        {"end of file", "gbak: ERROR:Unexpected end of file when reading header of backup file: /srv/B.fbk\n", 1,
         "o arquivo de backup está danificado ou incompleto"},
        {"reading the backup", "gbak: ERROR:Unexpected I/O error while reading from backup file\n", 1,
         "o arquivo de backup está danificado ou incompleto"},
        {"line dropped", "gbak: ERROR:Error reading data from the connection.\n", 1, "a conexão com o servidor Firebird caiu"},
        // A message that names "shutdown" without saying the database is shut
        // down is no such failure.
        {"a table named so", "gbak: ERROR:table DATABASE SHUTDOWN REASON is locked\n", 1,
         "o gbak terminou com o código de erro 1"},
        {"unknown, code 1", "gbak: ERROR:something new\n", 1, "o gbak terminou com o código de erro 1"},
        {"unknown, killed", "gbak: ERROR:something new\n", ProcessoInterrompido, "o gbak terminou de forma anormal"},
        {"unknown, code 0", "gbak: ERROR:something new\n", 0, "o gbak falhou"},
    };
    for (const auto& c : casos) {
        // MotivoDaFalha reads the report text itself, with no run, so these cases need no server.
        const Falha m = MotivoDaFalha(c.relatorio, {}, c.saida);
        EXPECT_EQ(m.frase, QString::fromUtf8(c.frase)) << c.caso;
        // Holds even for the "gbak: Error:" spelling of the read error.
        EXPECT_TRUE(m.original.startsWith(QStringLiteral("gbak: "))) << c.caso;
        // texto() is the sentence followed by the original in brackets. This is the form
        // ConfereMotivo expects from real runs.
        EXPECT_EQ(m.texto(), m.frase + QStringLiteral(" [") + m.original + QLatin1Char(']')) << c.caso;
    }
}

}  // namespace
