#pragma once
// Uploads the backup archive to an object storage bucket.
#include "destinos/s3/PedidoS3.h"
#include "transferencias/ResultadoTransferencia.h"

// Stores the archive under the folder of the account with its own name: in one
// request below `limiteMultipart`, in parts of TamanhoDaParte from there on, each
// read from disk as it goes. Every request carries its body's MD5 (Content-MD5),
// which the server checks (the signature covers the headers, the body's hash is
// UNSIGNED-PAYLOAD); with `bloqueioDias` the object is written locked
// (COMPLIANCE) until now + those days, and a bucket without Object Lock fails
// before anything is sent. The stored object's size is checked (HEAD) before
// success (the version this upload stored, when the bucket keeps versions). A
// request whose failure may pass goes again (RepeticaoS3). A failed upload in
// parts is aborted, so no part is left behind. Fails with the server's own
// reason; a success names what the server stored: its version id (empty on a
// bucket without versions) and its ETag.
ResultadoTransferencia EnviaS3(const PedidoS3& pedido);
