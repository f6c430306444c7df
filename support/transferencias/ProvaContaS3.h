#pragma once
// The settings window's test of an object storage account.
#include "transferencias/BloqueioS3.h"
#include "transferencias/PedidoS3.h"
#include "transferencias/ResultadoTransferencia.h"

struct ProvaS3 {
    ResultadoTransferencia resultado;
    BloqueioDoBucket bloqueio;  // whether the bucket has Object Lock, asked after the object went
};

// Proves the account the way an upload uses it and leaves nothing behind: writes
// a small object (unlocked) under a unique name starting ".vaultrun-teste-" in
// the folder, reads it back and compares it byte for byte, deletes it (also when
// reading it failed), then asks the bucket whether it has Object Lock. Fails with
// the server's own reason.
ProvaS3 ProvaContaS3(const PedidoS3& pedido);
