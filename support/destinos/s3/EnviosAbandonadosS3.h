#pragma once
// Uploads in parts that were started and never completed nor aborted (a run
// killed, a machine switched off in the middle): the server keeps their parts,
// unseen in any listing of objects, and bills them until someone aborts them.
#include "nucleo/Falha.h"
#include "destinos/s3/PedidoS3.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct LimpezaEnviosS3 {
    QStringList abortados;  // the names (in the folder) whose open uploads were aborted
    // Why the clean-up failed, in part or whole ("a lista dos envios abertos não
    // pôde ser lida: ...", "não foi possível descartar o de <nome>: ..."); none
    // when it did not.
    std::optional<Falha> falha = {};
};

// Aborts the uploads in parts still open in the folder of `pedido` (directly in
// it, ListMultipartUploads, every page) that started before `iniciadosAntesDe`
// and whose names `doBanco` accepts: no other program's upload, nor one that
// may still be going, is touched.
LimpezaEnviosS3 AbortaEnviosAbandonados(const PedidoS3& pedido, const std::function<bool(const QString& nome)>& doBanco,
                                        const QDateTime& iniciadosAntesDe);
