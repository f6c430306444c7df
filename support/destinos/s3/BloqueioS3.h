#pragma once
// Object Lock: what a bucket says of it, and what each write carries so the
// archive cannot be deleted or overwritten before its date, not even by the
// account that wrote it.
#include "nucleo/Resultado.h"
#include "destinos/s3/PedidoS3.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The lock a bucket puts on every version written without one of its own
// (DefaultRetention): none when both counts are 0.
struct RetencaoPadrao {
    QString modo;  // COMPLIANCE or GOVERNANCE
    int dias = 0;
    int anos = 0;

    bool existe() const { return dias > 0 || anos > 0; }
};

struct BloqueioDoBucket {
    bool consultado = false;  // the server answered the question
    bool ativo = false;       // the bucket has Object Lock enabled
    Falha motivo;             // why the question went unanswered
    RetencaoPadrao padrao;    // its default retention, when it has one
};

// "30 dias (COMPLIANCE)", "1 ano (GOVERNANCE)".
QString TextoRetencaoPadrao(const RetencaoPadrao& padrao);

// Asks the bucket (GET ?object-lock=) whether it has Object Lock, and its
// default retention.
BloqueioDoBucket ConsultaBloqueio(const PedidoS3& conta);

// The moment a write made at `agora` stays locked until; invalid for 0 days.
QDateTime FimDoBloqueio(int dias, const QDateTime& agora);

// The headers of a write locked until `ate`: COMPLIANCE mode until that moment,
// in ISO 8601 UTC. None for an invalid moment.
QList<QByteArray> CabecalhosBloqueio(const QDateTime& ate);

// Locks the version `versao` of the object `chaveObjeto` until `ate` (PUT
// ?retention=): for a server that took the upload in parts but dropped the lock
// its creation asked for.
Resultado<> BloqueiaObjeto(const PedidoS3& conta, const QString& chaveObjeto, const QByteArray& versao, const QDateTime& ate);

// The stage's failure when the archive should be locked but the bucket cannot.
QString FraseSemBloqueio(const QString& bucket);
