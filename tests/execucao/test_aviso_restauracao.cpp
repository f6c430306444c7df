// The failure notice of a test restore that fails, against the real Firebird
// server and gbak and a real SMTP server (aiosmtpd) on loopback: the notice
// quotes what gbak said in the restore, never the backup's report in its place.
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Instalacao.h"
#include "apoio/Servidores.h"
#include "configuracao/Cripto.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString UsuarioEmail = QStringLiteral("backup@empresa.com.br");
const QByteArray SenhaEmail = "senha-1";

// The runner as the unprivileged user `nobody`, over a folder shared with the
// Firebird server in the way of /tmp (world-writable, sticky): the server's
// files there are its own, and this user may read but not delete them. The
// backup's report, written by the server, then stays when the test restore
// begins, and gbak refuses to write its restore report over it: the restore
// fails and the only words gbak has for it go to its error output.
TEST(AvisoRestauracao, AvisoCitaOGbakDaRestauracao)
{
    const passwd* ninguem = getpwnam("nobody");
    if (geteuid() != 0 || !ninguem)
        GTEST_SKIP() << "needs root and the user nobody";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
    CriaBanco(banco, 200);
    const QString compartilhada = PastaTeste(dir, QStringLiteral("compartilhada")) + QLatin1Char('/');
    ASSERT_EQ(::chmod(QFile::encodeName(compartilhada).constData(), 01777), 0);
    const QString caixa = PastaTeste(dir, QStringLiteral("caixa"));
    ServidorTeste smtp(QStringLiteral("smtp.py"), {QStringLiteral("--pasta"), caixa, QStringLiteral("--usuario"), UsuarioEmail,
                                                   QStringLiteral("--senha"), QString::fromLatin1(SenhaEmail)});
    ASSERT_TRUE(smtp.ok());

    Instalacao inst(PastaTeste(dir, QStringLiteral("inst")));
    inst.GravaConfig("[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=" + banco.toLocal8Bit() + "\r\nDestino="
                     + compartilhada.toLocal8Bit() + "\r\nServico=1\r\nRestaura=1\r\n"
                     + "EmailSMTP=127.0.0.1\r\nEmailPort=" + QByteArray::number(smtp.porta()) + "\r\nEmailUser="
                     + UsuarioEmail.toUtf8() + "\r\nEmailPass=" + Cripto("C", SenhaEmail) + "\r\nEmailAute=1\r\nEmailFrom="
                     + UsuarioEmail.toUtf8() + "\r\nEmailDest=suporte@cliente.com.br\r\n");
    // The install folder and its files: the run writes its line, its lock and its
    // durations there.
    const QStringList daInstalacao = QDir(inst.pasta).entryList(QDir::Files) << QString();
    for (const QString& f : daInstalacao)
        ASSERT_EQ(::chown(QFile::encodeName(inst.pasta + f).constData(), ninguem->pw_uid, ninguem->pw_gid), 0) << f.toStdString();
    inst.envoltorio = {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(ninguem->pw_uid),
                       QStringLiteral("--regid=%1").arg(ninguem->pw_gid), QStringLiteral("--clear-groups")};

    QByteArray saida;
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteSemDisplay(), &saida), 1) << saida.constData();
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 1) << saida.constData();
    // gbak's own reason, from its error output.
    const QString motivo = QStringLiteral("cannot open status and error output file ") + compartilhada;
    EXPECT_TRUE(linhas.first().contains(QStringLiteral(" - FALHA - Análise NÃO FOI realizada! gbak: ") + motivo))
        << linhas.first().toStdString();
    EXPECT_TRUE(linhas.first().endsWith(QStringLiteral("; Aviso por email enviado"))) << linhas.first().toStdString();

    const QStringList recebidas = QDir(caixa).entryList({QStringLiteral("*.eml")});
    ASSERT_EQ(recebidas.size(), 1);
    const QJsonObject m = LeEmail(caixa + QLatin1Char('/') + recebidas.first(), dir.path() + QStringLiteral("/anexo"));
    // Line ends as the mail carried them do not matter here.
    const QString corpo = m[QStringLiteral("corpo")].toString().remove(QLatin1Char('\r'));
    EXPECT_TRUE(corpo.contains(QStringLiteral("Saída de erros do gbak (teste de restauração):\n"))) << corpo.toStdString();
    EXPECT_TRUE(corpo.contains(QStringLiteral("gbak: ERROR:cannot open status and error output file ") + compartilhada))
        << corpo.toStdString();
    // Nothing of the backup's report, which the restore never wrote.
    for (const char* doBackup : {"Fim do relatório do gbak", "gbak:writing", "closing file, committing"})
        EXPECT_FALSE(corpo.contains(QLatin1String(doBackup))) << doBackup << "\n" << corpo.toStdString();
}

}
