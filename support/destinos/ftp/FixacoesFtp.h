#pragma once
// What an SFTP or FTPS server is checked against. The operator's pins are
// settings (CONFIG.ini's FTPHostKey, FTPCertificado: typed with Zozedad, or kept
// from an earlier version, whose runs wrote them there) and win when set. When
// they are empty, the runner pins what the server shows on first use in its own
// state (estado.ini, subject "Servidor", per server: protocol, user, host and
// port, not the folder: the key is the server's), and later connections refuse
// anything else. Only an upload pins (the runner's, under its run lock): a list,
// fetch or delete checks against the pins there are and, with none, takes the
// server as it is without keeping it (Zozedad's restore never writes the state).
//
// A runner's pin is replaced by the operator: after checking the new key
// (Zozedad's "Testar conexão" shows it), FTPHostKey=<key> with Zozedad.
#include "nucleo/Resultado.h"
#include "destinos/ftp/PedidoFtp.h"

#include <QString>

struct ConfiguracaoFtp;

struct FixacoesFtp {
    QString chave;        // SFTP host key ("SHA256:..."); empty: none
    QString certificado;  // FTPS certificate fingerprint; empty: none
    bool operator==(const FixacoesFtp&) const = default;
};

// Which server `cfg`'s FTP account logs in to, as its pins are kept.
QString ServidorDasFixacoes(const ConfiguracaoFtp& cfg);

class FixacoesGuardadas {
public:
    // The runner's pins kept beside `arquivoConfig` (an empty one: none).
    explicit FixacoesGuardadas(QString arquivoConfig);
    FixacoesFtp le(const QString& servidor) const;
    // Fails with why the file refused the write.
    Resultado<> grava(const QString& servidor, const FixacoesFtp& fixacoes) const;

private:
    QString arquivoConfig_;
};

// Completes `pedido` (from PedidoFtpDe) with the runner's pins where the
// operator set none, saying whose each is.
void AplicaFixacoesGuardadas(PedidoFtp& pedido, const ConfiguracaoFtp& cfg, const QString& arquivoConfig);
