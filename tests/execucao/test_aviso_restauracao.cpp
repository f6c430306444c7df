// The failure notice of a test restore that fails, against the real Firebird
// server and gbak and a real SMTP server (aiosmtpd) on loopback: the notice
// quotes what gbak said in the restore, never the backup's report in its place.
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Instalacao.h"
#include "apoio/Servidores.h"
#include "ini/Cripto.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString UsuarioEmail = QStringLiteral("backup@empresa.com.br");
const QByteArray SenhaEmail = "senha-1";

// A database of the real server, an installed runner that mails its failure
// notices to a real SMTP server, and what the notice said.
class AvisoRestauracao : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString banco;
    QString caixa;
    std::unique_ptr<ServidorTeste> smtp;
    std::unique_ptr<Instalacao> inst;

    void SetUp() override
    {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
        CriaBanco(banco, 200);
        caixa = PastaTeste(dir, QStringLiteral("caixa"));
        smtp = std::make_unique<ServidorTeste>(
            QStringLiteral("smtp.py"), QStringList{QStringLiteral("--pasta"), caixa, QStringLiteral("--usuario"), UsuarioEmail,
                                                   QStringLiteral("--senha"), QString::fromLatin1(SenhaEmail)});
        ASSERT_TRUE(smtp->ok());
        inst = std::make_unique<Instalacao>(PastaTeste(dir, QStringLiteral("inst")));
    }

    // Runs once with the destination (also the folder gbak works in) and the
    // service manager; returns the run log line, and the notice's text in `aviso`.
    QString ExecutaFalha(const QString& destino, QString* aviso)
    {
        inst->GravaConfig("[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=" + banco.toLocal8Bit() + "\r\nDestino="
                          + destino.toLocal8Bit() + "\r\nServico=1\r\nRestaura=1\r\nEmailSMTP=127.0.0.1\r\nEmailPort="
                          + QByteArray::number(smtp->porta()) + "\r\nEmailUser=" + UsuarioEmail.toUtf8() + "\r\nEmailPass="
                          + Cripto("C", SenhaEmail) + "\r\nEmailAute=1\r\nEmailFrom=" + UsuarioEmail.toUtf8()
                          + "\r\nEmailDest=suporte@cliente.com.br\r\n");
        QByteArray saida;
        EXPECT_EQ(inst->Executa(Instalacao::AmbienteSemDisplay(), &saida), 1) << saida.constData();
        const QStringList linhas = inst->LinhasRegistro();
        EXPECT_EQ(linhas.size(), 1) << saida.constData();
        const QStringList recebidas = QDir(caixa).entryList({QStringLiteral("*.eml")});
        EXPECT_EQ(recebidas.size(), 1);
        if (linhas.size() != 1 || recebidas.size() != 1)
            return {};
        const QJsonObject m = LeEmail(caixa + QLatin1Char('/') + recebidas.first(), dir.path() + QStringLiteral("/anexo"));
        // Line ends as the mail carried them do not matter here.
        *aviso = m[QStringLiteral("corpo")].toString().remove(QLatin1Char('\r'));
        EXPECT_TRUE(linhas.first().endsWith(QStringLiteral("; Aviso por email enviado"))) << linhas.first().toStdString();
        // Nothing of the backup's report, which the restore never wrote.
        for (const char* doBackup : {"Fim do relatório do gbak (backup)", "gbak:writing", "closing file, committing"})
            EXPECT_FALSE(aviso->contains(QLatin1String(doBackup))) << doBackup << "\n" << aviso->toStdString();
        return linhas.first();
    }
};

// The runner as the unprivileged user `nobody`, over a folder shared with the
// Firebird server in the way of /tmp (world-writable, sticky): the server's
// files there are its own, and this user may read but not delete them. The
// backup's report, written by the server, then stays when the test restore
// begins, and gbak refuses to write its restore report over it: the restore
// is not done, and the only words gbak has for it go to its error output.
TEST_F(AvisoRestauracao, RelatorioDoBackupQueFicaNaoEhODaRestauracao)
{
    const passwd* ninguem = getpwnam("nobody");
    if (geteuid() != 0 || !ninguem)
        GTEST_SKIP() << "needs root and the user nobody";
    const QString compartilhada = PastaTeste(dir, QStringLiteral("compartilhada")) + QLatin1Char('/');
    ASSERT_EQ(::chmod(QFile::encodeName(compartilhada).constData(), 01777), 0);
    // The install folder and its files: the run writes its line, its lock and its
    // durations there.
    const QStringList daInstalacao = QDir(inst->pasta).entryList(QDir::Files) << QString();
    for (const QString& f : daInstalacao)
        ASSERT_EQ(::chown(QFile::encodeName(inst->pasta + f).constData(), ninguem->pw_uid, ninguem->pw_gid), 0) << f.toStdString();
    inst->envoltorio = {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(ninguem->pw_uid),
                        QStringLiteral("--regid=%1").arg(ninguem->pw_gid), QStringLiteral("--clear-groups")};

    QString aviso;
    const QString linha = ExecutaFalha(compartilhada, &aviso);
    const QString motivo = QStringLiteral("cannot open status and error output file ") + compartilhada;
    EXPECT_TRUE(linha.contains(QStringLiteral(" - FALHA - Análise NÃO FOI realizada! o gbak não conseguiu criar o seu arquivo "
                                              "de registro [gbak: ")
                               + motivo))
        << linha.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("\n\nSaída de erros do gbak (teste de restauração):\ngbak: ERROR:") + motivo))
        << aviso.toStdString();
    EXPECT_FALSE(aviso.contains(QStringLiteral("Fim do relatório do gbak"))) << aviso.toStdString();
}

// Where the scratch database goes stands a folder: the server cannot create the
// database, and through the service manager its report stops at the restore's
// first lines while the reason reaches only gbak's error output. The notice
// quotes both, the report first.
TEST_F(AvisoRestauracao, SaidaDeErrosQuandoORelatorioNaoTemOErro)
{
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    AbreParaServidor(destino);
    // The run names its files by the minute it starts: this one and the next two.
    const QDateTime agora = QDateTime::currentDateTime();
    for (int minuto = 0; minuto < 3; ++minuto)
        ASSERT_TRUE(QDir().mkpath(destino + QStringLiteral("BASE") + agora.addSecs(60 * minuto).toString(QStringLiteral("-dd-MM-yyyy-HHmm"))
                                  + QStringLiteral(".bkp.tst")));

    QString aviso;
    const QString linha = ExecutaFalha(destino, &aviso);
    EXPECT_TRUE(linha.contains(QStringLiteral(" - FALHA - Detectado erro na restauração do backup. o arquivo não pôde ser "
                                              "criado [gbak: I/O error during \"open O_CREAT\" operation for file ")))
        << linha.toStdString();
    const qsizetype relatorio = aviso.indexOf(QStringLiteral("\n\nFim do relatório do gbak (teste de restauração):\ngbak:opened file "));
    const qsizetype erros = aviso.indexOf(QStringLiteral("\n\nSaída de erros do gbak (teste de restauração):\n"));
    EXPECT_GE(relatorio, 0) << aviso.toStdString();
    EXPECT_GT(erros, relatorio) << aviso.toStdString();
    EXPECT_TRUE(aviso.mid(erros).contains(QStringLiteral("gbak: ERROR:    Is a directory\n"))) << aviso.toStdString();
}

}
