#pragma once
// What the object storage settings may hold before anything is asked of a
// server: a bucket name S3 itself would take, a folder that stays inside the
// bucket, and a lock a server can honour. The bucket and the folder go into the
// request's path: "../outro" there is another bucket once the path is
// normalised, and a lock of 2^31 days is refused by every server as a bare
// "InvalidArgument". One rule for the settings check, Zozedad --definir, the
// test button and the run.
#include "destinos/s3/PedidoS3.h"

#include <QString>

#include <optional>

// Days of Object Lock accepted: none (0) up to 100 years.
inline constexpr int MaximoDiasBloqueioS3 = 36500;

// Why `bucket` is no bucket name, in the words a run line, the test button and
// the settings check share (no "S3: ", no final period); empty when it is one.
// Rules, in this order: no '/', only lowercase letters (without accents),
// digits, '.' and '-', a letter or digit at both ends, no "..", 3 to 63
// characters, not the form of an IPv4 address. Empty: "not informed".
QString ProblemaDoBucketS3(const QString& bucket);

// Why `prefixo` (S3Prefixo) is no folder inside the bucket: a "." or ".."
// between slashes, or two slashes in a row. Slashes at either end are dropped
// (PrefixoDoBucket), so "/loja/" is fine; empty is the bucket's root.
QString ProblemaDoPrefixoS3(const QString& prefixo);

// Why `dias` (S3Bloqueio) is no lock: outside 0 to MaximoDiasBloqueioS3.
QString ProblemaDoBloqueioS3(int dias);

// The first of the three rules the account breaks, with the key of the setting
// it is about; nothing when all hold. An empty bucket sends nothing and is left
// to the account's own check.
struct RecusaS3 {
    const char* chave;  // "S3Bucket", "S3Prefixo", "S3Bloqueio"
    QString motivo;     // as the Problema* functions word it
};
std::optional<RecusaS3> RecusaDosLimitesS3(const PedidoS3& pedido);
