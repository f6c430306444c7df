#pragma once
// Uploads the backup archive to an FTP, FTPS or SFTP server.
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
    std::function<void(const QString& impressao)> aoFixarChave;
    // FTPS: the pinned certificate (ImpressaoCertificado); empty accepts the first
    // certificate no authority vouches for and reports it through
    // `aoFixarCertificado`. One the system's authorities vouch for, for `host`,
    // needs no pin and is never reported.
    QString certificadoServidor;
    std::function<void(const QString& impressao)> aoFixarCertificado;
    // After a verified upload, only the newest `copias` archives of `nomeBanco`
    // (its PadraoArquivos names, with case) stay in the server folder; 0 keeps
    // them all. Partial uploads of its earlier runs are deleted either way.
    int copias = 0;
    QString nomeBanco;
};

// Logs in (FTPS: TLS before the user name), goes to the folder (made when
// missing), stores the file in binary under a temporary name, checks the stored
// size (SIZE, else the folder listing; unknown is a failure) and only then gives
// it the archive's name; then prunes the folder and deletes what earlier killed
// runs of the database left there under a temporary name. Returns "; FTP OK" (followed by
// "; poda remota: " + reason when the pruning failed) or "; FTP: " + what went
// wrong (the server's reply when it refused a command).
QString EnviaFtp(const PedidoFtp& pedido);

// The name an archive travels under until its size is checked.
QString NomeTemporarioFtp(const QString& nome);

// Proves the account the way an upload uses it and leaves nothing behind: logs
// in, enters the folder (never making it), stores `pedido.arquivo` under its own
// name, checks the stored size and deletes it again, also when a step after the
// store fails. An SFTP host key is checked against `chaveServidor` when one is
// given, and reported through `aoFixarChave` otherwise (the caller decides whether
// to keep it); an FTPS certificate likewise, with `certificadoGarantido` (when
// given) told whether the system's authorities vouch for it. Empty text on
// success; otherwise what failed, with the server's reply when it refused a
// command.
QString ProvaContaFtp(const PedidoFtp& pedido, bool* certificadoGarantido = nullptr);
