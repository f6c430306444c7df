#pragma once
// What putting a versioned bucket back as this program left it takes, besides
// the upload and the deletion every run makes: a version copied over its own
// name on the server, and a delete marker removed. Whoever holds the account's
// keys can hide the locked originals under delete markers and newer versions,
// but cannot delete them: these two requests make an original the name's
// current object again, without its bytes leaving the server.
#include "destinos/s3/PedidoS3.h"
#include "transferencias/ResultadoTransferencia.h"

// Copies the version `versao` of `nome` (in the account's folder) over `nome`
// itself, on the server (PUT with x-amz-copy-source naming the version): the
// copy becomes the name's newest version, locked as an upload of the account
// is (bloqueioDias). A success names the new version and its ETag; a server
// that answers 200 with an error in the body (as S3 may for a copy) fails.
ResultadoTransferencia CopiaVersaoS3(const PedidoS3& conta, const QString& nome, const QString& versao);

// Deletes the delete marker `versaoMarca` of `nome` (DELETE naming the
// marker's version). A version id that names an object is refused before
// anything is deleted (HEAD first), so no version of a copy goes this way.
ResultadoTransferencia ApagaMarcaS3(const PedidoS3& conta, const QString& nome, const QString& versaoMarca);
