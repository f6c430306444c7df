#pragma once
// An object storage account (Amazon S3 and the services that speak its protocol:
// Backblaze B2, Wasabi, MinIO, Ceph's RADOS Gateway) and the archive a request is
// about: what every operation on such a bucket (upload, listing, download,
// deletion, the account test) is given.
#include "transferencias/SessaoCurl.h"

#include <QByteArray>
#include <QString>

#include <optional>

inline constexpr qint64 MiB = 1024 * 1024;

struct PedidoS3 {
    // The endpoint, "https://host[:port]". When its host starts with the bucket's
    // name and a dot ("https://copias.s3.eu-central-1.amazonaws.com") the bucket
    // is addressed by host name (virtual-host style); otherwise its name is the
    // first segment of the path (path style).
    QString url;
    QString bucket;
    QString prefixo;  // a folder inside the bucket; empty: its root
    QString regiao = QStringLiteral("us-east-1");
    QString chave;      // the access key id
    QByteArray segredo;  // the secret key, already unscrambled
    // Days each archive written stays locked (Object Lock, COMPLIANCE); 0: none.
    int bloqueioDias = 0;

    QString arquivo;  // local archive; stored under its own file name
    Progresso progresso;
    TemposLimite tempos;

    // From this size up the archive goes in parts (a single request is limited
    // to 5 GB, and a failed part is cheaper to lose than the whole archive).
    qint64 limiteMultipart = 100 * MiB;
    // The size of each part; 0 chooses it from the archive's size (16 to 64 MiB,
    // never more than the 10 000 parts the protocol allows).
    qint64 tamanhoParte = 0;
    // The most entries one page of a listing asks for; 0 leaves it to the
    // server (1000 on S3).
    int itensPorPagina = 0;
};

// The size of the parts of an archive of `total` bytes.
qint64 TamanhoDaParte(const PedidoS3& pedido, qint64 total);

// The folder inside the bucket as object names start with it: no '/' at its
// start, one at its end; empty for the root.
QString PrefixoDoBucket(const QString& prefixo);

// The object that holds the file `nome` of the account's folder.
QString ChaveDoObjeto(const PedidoS3& pedido, const QString& nome);

// The address of the object `chaveObjeto` (of the bucket itself when empty),
// with `consulta` (already encoded, its parameters in order) after '?'. Nothing
// when the endpoint is not an http(s) URL with a host and nothing after it (a
// path, a query, a user), or the bucket is empty: a bucket or folder typed into
// the address would otherwise be dropped without a word.
std::optional<QByteArray> UrlS3(const PedidoS3& pedido, const QString& chaveObjeto, const QByteArray& consulta = {});

// Why UrlS3 gives nothing for this account, in the words a run line, a test
// button and the settings check share; empty when it gives an address.
QString ProblemaDoEnderecoS3(const PedidoS3& pedido);

// The part of it the endpoint alone answers for (S3URL, whatever the bucket):
// why `url` is no server address UrlS3 can use; empty when it is one.
QString ProblemaDoServidorS3(const QString& url);

// A query value encoded as the signature expects it (everything but unreserved
// characters, '/' included).
QByteArray CodificaConsulta(const QString& valor);
