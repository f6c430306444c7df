#pragma once
// An FTP-family account on a real peer for the tests that fetch from it: plain
// FTP and FTPS on pyftpdlib, SFTP on Debian's sshd with the shared test account.
// The files the server holds are in `pasta`, where a test puts or damages them.
#include "apoio/Servidores.h"

#include <QString>

#include <memory>
#include <ostream>

struct Configuracao;

enum class ProtocoloTeste { Ftp, Ftps, Sftp };

const char* NomeProtocolo(ProtocoloTeste protocolo);
inline void PrintTo(ProtocoloTeste protocolo, std::ostream* os) { *os << NomeProtocolo(protocolo); }

struct ContaFtpTeste {
    std::unique_ptr<ServidorTeste> servidor;  // null when the peer cannot start here (SFTP without root)
    QString pasta;  // the account's folder on this machine
    ProtocoloTeste protocolo = ProtocoloTeste::Ftp;

    // The settings that reach the account (host, port, user, password, folder, protocol).
    void Configura(Configuracao& cfg) const;
    // Puts `arquivo` into the account's folder under `nome`, readable by the server.
    bool Guarda(const QString& arquivo, const QString& nome) const;
};

// Starts the peer, keeping its files under `raiz` (created).
ContaFtpTeste IniciaContaFtp(ProtocoloTeste protocolo, const QString& raiz);
