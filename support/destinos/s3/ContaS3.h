#pragma once
// The folder of an object storage account as a place files are kept: listed
// (every version), fetched and deleted, one request (or one page of a listing)
// at a time.
#include "transferencias/ArmazemRemoto.h"
#include "destinos/s3/PedidoS3.h"

class ContaS3 : public ArmazemRemoto {
public:
    // `pedido.arquivo` is not used.
    explicit ContaS3(PedidoS3 pedido);

    // Every version of the objects directly inside the folder (not those of its
    // subfolders), by their names within it, with their sizes, ids, dates and
    // ETags, and the delete markers over them (ListObjectVersions, every page):
    // a version a plain DELETE hid behind a marker, or a newer write covered,
    // is still there and still listed, flagged `oculta` or `sobrescrita`. On a
    // bucket that never kept versions each object is one entry without an id.
    // The end of each version's lock is not in this listing (bloqueadaAte).
    // A page whose failure may pass goes again (RepeticaoS3).
    ListagemRemota lista() override;
    // The version `arquivo.versao.id` names, or the object the name names now;
    // sent again from the start while its failure may pass. A local disk that
    // fills up is said so, with the folder and the bytes it lacks.
    ResultadoTransferencia busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber) override;
    // Deletes the version `arquivo.versao.id` names, or else the object's
    // current version itself (a bucket that keeps versions would otherwise only
    // hide it behind a delete marker). A version the server keeps locked is
    // left: the answer is Bloqueado, with its date.
    ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) override;

    // The end of the lock of the version `arquivo` names (HEAD, its
    // x-amz-object-lock-retain-until-date), in UTC; invalid when it has none or
    // the server did not say.
    QDateTime bloqueadaAte(const ArquivoRemoto& arquivo);

private:
    PedidoS3 pedido_;
};
