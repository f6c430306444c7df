#pragma once
// The settings window's test of an object storage account.
#include "destinos/s3/BloqueioS3.h"
#include "destinos/s3/PedidoS3.h"
#include "transferencias/ResultadoTransferencia.h"

// How the account was proven.
enum class FormaProvaS3 {
    // A small object written, found in the folder's listing, read back byte for
    // byte and deleted (the version it wrote).
    Objeto,
    // The bucket locks every object written (a default retention), or would
    // not say whether it does: an object written could be left where nobody can
    // delete it. One part of an upload in parts is sent instead, the server's
    // list of parts shows it whole (its MD5), and the upload is discarded, which
    // stores nothing; the folder is listed.
    Parte,
};

struct ProvaS3 {
    Resultado<> resultado;
    BloqueioDoBucket bloqueio;  // whether the bucket has Object Lock, and its default retention
    FormaProvaS3 forma = FormaProvaS3::Objeto;
};

// Proves the account the way a run and a restore use it and leaves nothing
// behind: asks the bucket about Object Lock first, then proves it by one of
// FormaProvaS3, under a unique name starting ".vaultrun-teste-" in the folder
// (also discarded when a step failed). Fails with the server's own reason.
ProvaS3 ProvaContaS3(const PedidoS3& pedido);
