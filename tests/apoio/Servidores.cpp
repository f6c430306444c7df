/*
 * Starts the Python peer servers and prepares what secure connections and mail tests need.
 * ServidorTeste runs a script unbuffered, takes its port from the first line it prints, and kills
 * it on destruction. Erros collects the script's standard error as it comes. The certificate
 * helpers drive openssl, either as one self-signed certificate or as a test authority that signs a
 * server certificate for 127.0.0.1. ContaSftp needs root to create the SFTP account and reset its
 * password. LeEmail has a script read a saved message and answers with its JSON.
 */
#include "apoio/Servidores.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>

#include <pwd.h>
#include <unistd.h>

namespace {
const QString Python = QStringLiteral("/usr/bin/python3");

QString Script(const QString& nome)
{
    return QStringLiteral(VAULTRUN_TESTS_DIR "/pares/servidores/") + nome;
}
}

ServidorTeste::ServidorTeste(const QString& script, const QStringList& argumentos)
{
    // -u unbuffers Python's output, so the port line arrives as soon as it is printed rather than
    // when a buffer fills.
    processo_.start(Python, QStringList{QStringLiteral("-u"), Script(script)} + argumentos);
    // If the script has not started within 10 s, the constructor returns without reading a port.
    if (!processo_.waitForStarted(10000))
        return;
    const QDeadlineTimer prazo(20000);
    // Waits up to 20 s for the first full line, and that line alone decides. "PORTA 8443" sets the
    // port to 8443; any other first line ends the wait with no port set.
    while (!prazo.hasExpired()) {
        if (processo_.canReadLine()) {
            const QByteArray linha = processo_.readLine().trimmed();
            if (linha.startsWith("PORTA "))
                porta_ = linha.mid(6).toInt();
            return;
        }
        // The script ended before writing a line.
        if (processo_.state() != QProcess::Running)
            return;
        processo_.waitForReadyRead(200);
    }
}

ServidorTeste::~ServidorTeste()
{
    // kill, not terminate: the script gets no chance to shut down. The wait of up to 5 s lets it
    // be reaped before the QProcess is destroyed.
    if (processo_.state() != QProcess::NotRunning) {
        processo_.kill();
        processo_.waitForFinished(5000);
    }
}

QString ServidorTeste::Erros()
{
    // The server writes as it works: take in whatever comes within a short pause.
    processo_.setReadChannel(QProcess::StandardError);
    do
        erros_ += processo_.readAllStandardError();
    while (processo_.waitForReadyRead(300));
    return QString::fromUtf8(erros_);
}

int PortaRecusada()
{
    // Port 0 lets the system pick a free loopback port. Once the listener is closed, connections
    // to that port are refused.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const int porta = s.serverPort();
    s.close();
    return porta;
}

bool CriaCertificado(const QString& pasta, QString* certificado, QString* chave)
{
    *certificado = pasta + QStringLiteral("/cert.pem");
    *chave = pasta + QStringLiteral("/chave.pem");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A self-signed certificate and a key with no passphrase (-nodes), valid for one day, for
    // 127.0.0.1.
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
             QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), *chave, QStringLiteral("-out"), *certificado});
    // True only when openssl ends normally with code 0 within 60 s.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

namespace {
bool Openssl(const QStringList& argumentos, QByteArray* saida = nullptr)
{
    QProcess p;
    // With `saida`, only standard output is kept, so openssl's messages on standard error do not
    // mix into the text that gets parsed.
    p.setProcessChannelMode(saida ? QProcess::SeparateChannels : QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), argumentos);
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (saida)
        *saida = p.readAllStandardOutput();
    return ok;
}
}

bool CriaCertificadoAssinado(const QString& pasta, QString* autoridade, QString* certificado, QString* chave)
{
    *autoridade = pasta + QStringLiteral("/autoridade.pem");
    const QString chaveAutoridade = pasta + QStringLiteral("/autoridade-chave.pem");
    *certificado = pasta + QStringLiteral("/servidor.pem");
    *chave = pasta + QStringLiteral("/servidor-chave.pem");
    const QString pedido = pasta + QStringLiteral("/servidor.csr");
    const QString extensoes = pasta + QStringLiteral("/extensoes.cnf");
    QFile f(extensoes);
    if (!f.open(QIODevice::WriteOnly) || f.write("subjectAltName=IP:127.0.0.1\n") < 0)
        return false;
    f.close();
    // Three steps in order, and && stops at the first that fails. First a self-signed authority
    // valid for two days, then the server's key and signing request, then the authority signing
    // that request with the extension file for one day. -CAcreateserial writes a serial file
    // beside the authority.
    return Openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=Autoridade de teste"), QStringLiteral("-keyout"), chaveAutoridade,
                    QStringLiteral("-out"), *autoridade})
        && Openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                    QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), *chave,
                    QStringLiteral("-out"), pedido})
        && Openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), pedido, QStringLiteral("-CA"),
                    *autoridade, QStringLiteral("-CAkey"), chaveAutoridade, QStringLiteral("-CAcreateserial"),
                    QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-extfile"), extensoes,
                    QStringLiteral("-out"), *certificado});
}

QString ImpressaoCertificadoOpenssl(const QString& certificado)
{
    QByteArray saida;
    if (!Openssl({QStringLiteral("x509"), QStringLiteral("-in"), certificado, QStringLiteral("-noout"),
                  QStringLiteral("-fingerprint"), QStringLiteral("-sha256")},
                 &saida))
        return {};
    // openssl prints one line with the fingerprint after '='. The colon-separated hex after the
    // first '=' is returned.
    return QString::fromLatin1(saida.trimmed()).section(QLatin1Char('='), 1);
}

QString ContaSftp()
{
    // Creating a user and setting its password need root. Otherwise the result is empty.
    if (geteuid() != 0)
        return {};
    // useradd runs only when the account is missing, making a system user with a home under
    // /var/tmp and no login shell. Its result is judged by the second getpwnam.
    if (!getpwnam(UsuarioSftp)) {
        QProcess::execute(QStringLiteral("useradd"),
                          {QStringLiteral("--system"), QStringLiteral("--create-home"), QStringLiteral("--home-dir"),
                           QStringLiteral("/var/tmp/") + QLatin1String(UsuarioSftp), QStringLiteral("--shell"),
                           QStringLiteral("/usr/sbin/nologin"), QLatin1String(UsuarioSftp)});
    }
    const passwd* conta = getpwnam(UsuarioSftp);
    if (!conta)
        return {};
    QProcess p;
    p.start(QStringLiteral("chpasswd"), QStringList{});
    p.waitForStarted();
    // chpasswd reads "user:password" lines from standard input. The password is set on every call,
    // so it is always the known one.
    p.write(QByteArray(UsuarioSftp) + ':' + SenhaSftp + '\n');
    p.closeWriteChannel();
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(conta->pw_dir);
}

QJsonObject LeEmail(const QString& eml, const QString& anexo)
{
    QProcess p;
    // Waits at most two minutes. Output that is not a JSON object gives an empty object.
    p.start(Python, {Script(QStringLiteral("le_email.py")), eml, anexo});
    p.waitForFinished(120000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
