#pragma once
// Uploads the backup archive to an FTP, FTPS or SFTP server.
#include "destinos/ftp/PedidoFtp.h"
#include "transferencias/ResultadoTransferencia.h"

// Logs in (FTPS: TLS before the user name), goes to the folder (made when
// missing), stores the file in binary under its partial name (NomeParcial),
// checks the stored size (SIZE, else the folder listing; unknown is a failure)
// and only then gives it the archive's name. Fails with what went wrong (the
// server's reply when it refused a command); what a failure leaves under the
// partial name is removed when the server lets it.
ResultadoTransferencia EnviaFtp(const PedidoFtp& pedido);
