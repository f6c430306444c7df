#include "destinos/ftp/CertificadoFtps.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QHostAddress>

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace {
// Where each TLS context of a handle finds its check.
int IndiceConferencia()
{
    static const int indice = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return indice;
}

QString ImpressaoDe(X509* certificado)
{
    const int tamanho = i2d_X509(certificado, nullptr);
    if (tamanho <= 0)
        return {};
    QByteArray der(tamanho, '\0');
    auto* p = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(certificado, &p);
    return ImpressaoCertificado(der);
}

// OpenSSL calls this once for each certificate of the chain and again for the
// server's own as each check of it ends (the host name among them); any failure
// makes the certificate unvouched for. Returning 0 ends the handshake at once.
int AoVerificar(int confere, X509_STORE_CTX* armazem)
{
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(armazem, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* c = ssl ? static_cast<ConferenciaCertificado*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), IndiceConferencia()))
                  : nullptr;
    if (!c)
        return 0;
    c->visto = ImpressaoDe(X509_STORE_CTX_get0_cert(armazem));
    if (confere)
        return 1;
    c->falhou = true;
    if (c->esperado.isEmpty()) {
        // First use: this certificate is the one every later connection must show,
        // the data connections of this very upload among them.
        c->esperado = c->visto;
        c->novo = true;
        return 1;
    }
    if (c->visto.compare(c->esperado, Qt::CaseInsensitive) == 0)
        return 1;
    c->recusado = true;
    return 0;
}

CURLcode AoPrepararTls(CURL*, void* contexto, void* dados)
{
    auto* ctx = static_cast<SSL_CTX*>(contexto);
    auto* c = static_cast<ConferenciaCertificado*>(dados);
    SSL_CTX_set_ex_data(ctx, IndiceConferencia(), c);
    // libcurl loads no authorities when it verifies nothing itself: the system's
    // (SSL_CERT_FILE and SSL_CERT_DIR replace them, as for every OpenSSL program).
    SSL_CTX_set_default_verify_paths(ctx);
    X509_VERIFY_PARAM* parametros = SSL_CTX_get0_param(ctx);
    QString nome = c->host;
    if (nome.startsWith(QLatin1Char('[')) && nome.endsWith(QLatin1Char(']')))
        nome = nome.mid(1, nome.size() - 2);
    const QByteArray bytes = nome.toUtf8();
    if (QHostAddress(nome).isNull())
        X509_VERIFY_PARAM_set1_host(parametros, bytes.constData(), static_cast<size_t>(bytes.size()));
    else
        X509_VERIFY_PARAM_set1_ip_asc(parametros, bytes.constData());
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, &AoVerificar);
    return CURLE_OK;
}
}

bool ConfereCertificado(CURL* curl, ConferenciaCertificado* c)
{
    // Only a libcurl over OpenSSL hands its TLS context over; with any other
    // TLS library its own verification stays on, and nothing unverified passes.
    if (curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &AoPrepararTls) != CURLE_OK)
        return false;
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, c);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    // A data connection may resume the control connection's TLS session (some
    // servers demand it) and then shows no certificate: that session was made
    // with this handle, through this check.
    return true;
}

QString ImpressaoCertificado(const QByteArray& der)
{
    const QByteArray hash = QCryptographicHash::hash(der, QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex(':').toUpper());
}

bool Garantido(const ConferenciaCertificado& c)
{
    return !c.visto.isEmpty() && !c.falhou;
}

QString FalhaCertificado(const ConferenciaCertificado& c)
{
    if (c.doBackup)
        return QStringLiteral("o certificado do servidor FTPS mudou e nenhuma autoridade reconhecida o garante "
                              "(o servidor mostrou %1, o guardado pelo backup em estado.ini é %2); nada foi enviado, nem "
                              "o usuário e a senha. Se a troca é legítima, confira o novo certificado e grave-o em "
                              "FTPCertificado com o Zozedad para aceitá-lo")
            .arg(c.visto, c.esperado);
    return QStringLiteral("o certificado do servidor FTPS mudou e nenhuma autoridade reconhecida o garante "
                          "(o servidor mostrou %1, o guardado em FTPCertificado é %2); nada foi enviado, nem o usuário "
                          "e a senha. Se a troca é legítima, apague FTPCertificado para aceitar o novo certificado")
        .arg(c.visto, c.esperado);
}
