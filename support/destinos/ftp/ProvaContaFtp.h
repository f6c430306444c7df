#pragma once
// The settings window's test of an FTP, FTPS or SFTP account.
#include "destinos/ftp/PedidoFtp.h"
#include "transferencias/ResultadoTransferencia.h"

// Proves the account the way an upload uses it and leaves nothing behind: logs
// in, enters the folder (never making it), stores `pedido.arquivo` under its own
// name, checks the stored size and deletes it again, also when a step after the
// store fails. An SFTP host key is checked against `chaveServidor` when one is
// given, and reported through `aoFixarChave` otherwise (the caller decides whether
// to keep it); an FTPS certificate likewise, and the proof says whether the
// system's authorities vouch for it. Fails with what failed, with the server's
// reply when it refused a command.
struct ContaFtpProvada {
    bool certificadoGarantido = false;  // FTPS: a recognised authority vouches for the server's certificate
};
Resultado<ContaFtpProvada> ProvaContaFtp(const PedidoFtp& pedido);
