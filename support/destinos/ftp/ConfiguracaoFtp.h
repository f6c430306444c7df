#pragma once
// The FTP, FTPS or SFTP account's settings.
#include "ini/ChaveDoGrupo.h"

#include <span>

struct ConfiguracaoFtp {
    QString FTPHost;
    QString FTPUser;
    QByteArray FTPPass;
    QString FTPPort;
    QString FTPDir;
    bool FTPAtiv = false;
    QString FTPProt;     // "FTP", "FTPS" or "SFTP"
    QString FTPChave;    // SFTP: private key file; empty logs in with FTPPass
    QString FTPHostKey;  // SFTP: the server's pinned host key, written on first use
    // FTPS: the SHA-256 of a certificate no known authority vouches for, pinned on
    // first use; empty when none is pinned.
    QString FTPCertificado;
    int FTPCopias = 0;   // archives kept in the server folder; 0 keeps all

    // Its keys that came after the table's fixed rows (Configuracao.cpp): none.
    static std::span<const ChaveDoGrupo<ConfiguracaoFtp>> ChavesProprias() { return {}; }

    bool operator==(const ConfiguracaoFtp&) const = default;
};
