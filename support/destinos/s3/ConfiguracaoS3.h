#pragma once
// The object storage account's settings (S3 and compatible): the endpoint
// ("https://host[:port]"; a "{bucket}" in it asks for virtual-host style), the
// bucket (set: the destination is on), a folder inside it, the region the
// signature names, the access key and its scrambled secret, the days each
// archive stays locked (Object Lock, COMPLIANCE; 0: no lock) and the archives
// kept in the bucket.
#include "ini/ChaveDoGrupo.h"

#include <span>

struct ConfiguracaoS3 {
    QString S3URL;
    QString S3Bucket;
    QString S3Prefixo;
    QString S3Regiao = QStringLiteral("us-east-1");
    QString S3Chave;
    QByteArray S3Segredo;
    int S3Bloqueio = 0;
    // Archives kept in the bucket besides the calendar; 0 keeps all. A file
    // written before it existed keeps the bucket as FTPCopias said.
    int S3Copias = 0;

    // Its keys added after the table's fixed rows, in file order.
    static std::span<const ChaveDoGrupo<ConfiguracaoS3>> ChavesProprias()
    {
        static const ChaveDoGrupo<ConfiguracaoS3> chaves[] = {
            {"S3Copias", &ConfiguracaoS3::S3Copias, "0", "FTPCopias"},
        };
        return chaves;
    }

    bool operator==(const ConfiguracaoS3&) const = default;
};
