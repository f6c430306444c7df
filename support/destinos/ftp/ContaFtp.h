#pragma once
// The folder of an FTP, FTPS or SFTP account as a place files are kept: listed,
// fetched and deleted, one connection per operation, with the server's identity
// checked as for an upload.
#include "transferencias/ArmazemRemoto.h"
#include "destinos/ftp/PedidoFtp.h"

class ContaFtp : public ArmazemRemoto {
public:
    // `pedido.arquivo` is not used; the folder is never made.
    explicit ContaFtp(PedidoFtp pedido);

    // The names of the folder (folders among them: a name is a name) with the
    // sizes of its files when a long listing says them. Fails with the server's
    // reply, unprefixed.
    ListagemRemota lista() override;
    ResultadoTransferencia busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber) override;
    ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) override;

private:
    PedidoFtp pedido_;
};
