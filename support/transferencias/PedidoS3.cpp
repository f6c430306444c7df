/*
 * Derives the pieces of an S3 request from a PedidoS3: the multipart part size, the object key
 * under a normalised prefix, the request URL and percent-encoded query values. ChaveDoObjeto
 * builds on PrefixoDoBucket, and UrlS3 encodes that key into the path.
 */
#include "transferencias/PedidoS3.h"

#include "transferencias/Url.h"

#include <QUrl>

#include <algorithm>

// An explicit tamanhoParte wins. Otherwise the size is the smallest whole number of MiB that fits
// the archive into 10 000 parts, kept between 16 and 64 MiB. For 500 GiB: 53 687 092 bytes per
// part, rounded up to 52 MiB.
qint64 TamanhoDaParte(const PedidoS3& pedido, qint64 total)
{
    if (pedido.tamanhoParte > 0)
        return pedido.tamanhoParte;
    // 16 MiB keeps a lost part cheap; larger parts only where 10 000 would not
    // hold the archive.
    constexpr qint64 MaximoPartes = 10000;
    const qint64 necessario = (total + MaximoPartes - 1) / MaximoPartes;
    const qint64 arredondado = ((necessario + MiB - 1) / MiB) * MiB;
    return std::clamp(arredondado, 16 * MiB, 64 * MiB);
}

// Outer blanks and every leading and trailing slash go, and one slash is added back: " /a/b/ "
// gives "a/b/". A blank or all-slash prefix gives empty text, so keys then sit at the bucket's
// root.
QString PrefixoDoBucket(const QString& prefixo)
{
    QString p = prefixo.trimmed();
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p.isEmpty() ? QString() : p + QLatin1Char('/');
}

QString ChaveDoObjeto(const PedidoS3& pedido, const QString& nome)
{
    return PrefixoDoBucket(pedido.prefixo) + nome;
}

// Returns nothing for an unparsable endpoint, a scheme other than http or https, no host or a
// blank bucket. The port defaults to 443 or 80.
std::optional<QByteArray> UrlS3(const PedidoS3& pedido, const QString& chaveObjeto, const QByteArray& consulta)
{
    const QUrl endpoint(pedido.url.trimmed(), QUrl::StrictMode);
    const QString esquema = endpoint.scheme().toLower();
    if (!endpoint.isValid() || (esquema != QLatin1String("https") && esquema != QLatin1String("http"))
        || endpoint.host().isEmpty() || pedido.bucket.trimmed().isEmpty())
        return std::nullopt;
    const int porta = endpoint.port(esquema == QLatin1String("https") ? 443 : 80);
    const auto base = UrlServidor(esquema.toLatin1(), endpoint.host(), porta);
    if (!base)
        return std::nullopt;
    // A host that already begins with "bucket." (virtual-host style) keeps the bucket out of the
    // path. Any other host gets it as the first path segment.
    const bool porHost = endpoint.host().startsWith(pedido.bucket.trimmed() + QLatin1Char('.'), Qt::CaseInsensitive);
    QByteArray url = *base;
    if (!porHost)
        url += '/' + CodificaCaminho(pedido.bucket.trimmed());
    url += '/' + CodificaCaminho(chaveObjeto);
    if (!consulta.isEmpty())
        url += '?' + consulta;
    return url;
}

// UTF-8 with every byte outside the unreserved set percent-encoded.
QByteArray CodificaConsulta(const QString& valor)
{
    return valor.toUtf8().toPercentEncoding();
}
