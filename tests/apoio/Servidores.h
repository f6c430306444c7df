#pragma once
// Real peers for the transfer tests: the Python servers under tests/pares/servidores,
// started on loopback with a free port and stopped with the test.
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class ServidorTeste {
public:
    // Starts tests/pares/servidores/<script> with Debian's interpreter and waits for the
    // "PORTA <n>" line it prints once it listens.
    ServidorTeste(const QString& script, const QStringList& argumentos);
    ~ServidorTeste();
    ServidorTeste(const ServidorTeste&) = delete;
    ServidorTeste& operator=(const ServidorTeste&) = delete;

    int porta() const { return porta_; }
    bool ok() const { return porta_ > 0; }
    // Everything the server wrote to standard error so far.
    QString Erros();

private:
    QProcess processo_;
    int porta_ = 0;
    QByteArray erros_;
};

// A loopback port on which nothing listens: connecting to it is refused.
int PortaRecusada();

// A self-signed certificate and its key for 127.0.0.1, made with openssl.
bool CriaCertificado(const QString& pasta, QString* certificado, QString* chave);

// An authority of the test's own (its certificate at `autoridade`, to be trusted
// through SSL_CERT_FILE) and a certificate it signed for 127.0.0.1, with its key.
bool CriaCertificadoAssinado(const QString& pasta, QString* autoridade, QString* certificado, QString* chave);

// A PEM certificate's SHA-256 fingerprint as openssl shows it ("AB:CD:..."); empty
// when openssl cannot read it.
QString ImpressaoCertificadoOpenssl(const QString& certificado);

// The account the SFTP tests log in with (tests/pares/servidores/sftp.py): a system
// user without a shell, made once, its password set to SenhaSftp each time. One
// password for every suite: suites running side by side share the account, and
// one that set its own would lock the other out mid-test. Needs root; empty
// otherwise. Returns its home folder.
inline constexpr const char* UsuarioSftp = "vaultrun-sftp";
inline constexpr const char* SenhaSftp = "se nha#1";
QString ContaSftp();

// Parses a received message with Python's email package (tests/pares/servidores/
// le_email.py); the attachment's decoded bytes are written to `anexo`.
QJsonObject LeEmail(const QString& eml, const QString& anexo);
