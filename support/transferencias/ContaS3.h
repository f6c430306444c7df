#pragma once
// The folder of an object storage account as a place files are kept: listed,
// fetched and deleted, one request (or one page of a listing) at a time.
#include "transferencias/ArmazemRemoto.h"
#include "transferencias/PedidoS3.h"

class ContaS3 : public ArmazemRemoto {
public:
    // `pedido.arquivo` is not used.
    explicit ContaS3(PedidoS3 pedido);

    // The objects directly inside the folder (not those of its subfolders), by
    // their names within it, with their sizes; every page of the listing.
    ListagemRemota lista() override;
    ResultadoTransferencia busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber) override;
    // Deletes the object's current version itself (a bucket that keeps versions
    // would otherwise only hide it behind a delete marker). A version the server
    // keeps locked is left: the answer is Bloqueado, with its date.
    ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) override;

private:
    PedidoS3 pedido_;
};
