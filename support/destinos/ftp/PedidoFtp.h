#pragma once
// An account on an FTP, FTPS or SFTP server and the file a request is about:
// what every operation on such a server (upload, listing, download, deletion,
// the account test) is given.
#include "transferencias/SessaoCurl.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// FTP: plain. FTPS: explicit TLS (AUTH TLS on the usual port) required on the
// control and data connections; a certificate no known authority vouches for is
// pinned on first use (CertificadoFtps). SFTP: SSH, with the server's host key
// pinned on first use.
enum class ProtocoloFtp { Ftp, Ftps, Sftp };

// "FTP", "FTPS" or "SFTP" (any case; blank is FTP); nothing for any other text.
std::optional<ProtocoloFtp> LeProtocoloFtp(const QString& texto);
// The protocol's name as FTPProt spells it: "FTP", "FTPS" or "SFTP".
QString NomeProtocoloFtp(ProtocoloFtp protocolo);

struct PedidoFtp {
    QString host;
    int porta = 21;
    QString usuario;
    QByteArray senha;  // already unscrambled; sent as it is (SFTP with a key: its passphrase)
    QString pasta;     // server folder (created when missing); empty: the log-in folder
    bool ativo = false;  // active data connections (PORT/EPRT); passive otherwise
    QString arquivo;     // local archive; stored under its own file name
    Progresso progresso;
    TemposLimite tempos;

    ProtocoloFtp protocolo = ProtocoloFtp::Ftp;
    QString chave;  // SFTP: private key file; empty logs in with the password
    // SFTP: the pinned host key ("SHA256:" + base64, as ssh shows it); empty
    // accepts the server's key and reports it through `aoFixarChave`.
    QString chaveServidor;
    // Whose pin `chaveServidor` is: the runner's own (estado.ini) or the
    // operator's (FTPHostKey); the refusal says where to change it.
    bool chaveDoBackup = false;
    std::function<void(const QString& impressao)> aoFixarChave;
    // FTPS: the pinned certificate (ImpressaoCertificado); empty accepts the first
    // certificate no authority vouches for and reports it through
    // `aoFixarCertificado`. One the system's authorities vouch for, for `host`,
    // needs no pin and is never reported.
    QString certificadoServidor;
    bool certificadoDoBackup = false;  // as chaveDoBackup, against FTPCertificado
    std::function<void(const QString& impressao)> aoFixarCertificado;
};
