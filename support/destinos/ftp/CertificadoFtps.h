#pragma once
// Who an FTPS upload talks to. A certificate that the system's authorities vouch
// for, for the host name typed in the settings, is trusted as a browser would
// trust it. Any other (small hosting is often self-signed) is pinned on first
// use by the SHA-256 of its DER form, as SFTP pins its host key; a later
// different one that no authority vouches for ends the TLS handshake, so neither
// the user name nor the password nor the archive ever reaches an impostor.
//
// The check runs inside OpenSSL's verification of each handshake (libcurl hands
// its TLS context over), on the very connection that then carries USER and
// PASS. Reading the certificate on a first connection without log-in and then
// logging in on a second would leave the second unchecked: it may reach another
// peer.
#include <QByteArray>
#include <QString>
#include <curl/curl.h>

struct ConferenciaCertificado {
    QString host;      // the name (or address) the settings give for the server
    // The pinned fingerprint. Empty: the first unvouched-for certificate seen is
    // accepted and becomes it, with `novo` set until the caller stored it.
    QString esperado;
    bool doBackup = false;  // `esperado` is the runner's pin (estado.ini), not FTPCertificado
    bool novo = false;
    QString visto;     // the fingerprint of the server's certificate, once seen
    bool falhou = false;    // some check of a certificate seen failed (authority, date, name)
    bool recusado = false;  // a certificate was refused: the handshake was ended
};

// Makes libcurl check each TLS handshake of `curl` against `c` (which must outlive
// every request of the handle). libcurl's own verification is switched off: it
// cannot tell a pinned certificate from an impostor's, and the check here refuses
// during the handshake, which comes before the log-in on every connection.
// False when libcurl's TLS library cannot be checked this way (not OpenSSL):
// then libcurl's own verification stays on, and a pin cannot be used.
bool ConfereCertificado(CURL* curl, ConferenciaCertificado* c);

// A certificate was seen and every check of it passed: the system's authorities
// vouch for it, for `host`.
bool Garantido(const ConferenciaCertificado& c);

// The certificate's fingerprint as `openssl x509 -noout -fingerprint -sha256`
// shows it: 32 bytes in upper-case hex pairs joined by ':'.
QString ImpressaoCertificado(const QByteArray& der);

// The sentence of a refused certificate: both fingerprints and what to do.
QString FalhaCertificado(const ConferenciaCertificado& c);
