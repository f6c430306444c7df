#include "destinos/s3/PedidoS3.h"

#include "transferencias/Url.h"

#include <QUrl>

#include <algorithm>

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

namespace {

enum class FormaDoEndereco { Servidor, ComCaminho, Invalida };

// The endpoint as typed: the server alone (http or https, a host, a port), one
// with more after it (a path other than "/", a query, a fragment, a user), or
// no address at all.
FormaDoEndereco Forma(const QUrl& endpoint)
{
    const QString esquema = endpoint.scheme().toLower();
    if (!endpoint.isValid() || (esquema != QLatin1String("https") && esquema != QLatin1String("http"))
        || endpoint.host().isEmpty())
        return FormaDoEndereco::Invalida;
    const QString caminho = endpoint.path();
    if ((!caminho.isEmpty() && caminho != QLatin1String("/")) || endpoint.hasQuery() || endpoint.hasFragment()
        || !endpoint.userInfo().isEmpty())
        return FormaDoEndereco::ComCaminho;
    return FormaDoEndereco::Servidor;
}

QUrl Endpoint(const PedidoS3& pedido) { return QUrl(pedido.url.trimmed(), QUrl::StrictMode); }

// The server's own address ("https://host:port"), when the endpoint is a server
// alone and its host can be carried in a URL.
std::optional<QByteArray> BaseDoServidor(const QUrl& endpoint)
{
    if (Forma(endpoint) != FormaDoEndereco::Servidor)
        return std::nullopt;
    const QString esquema = endpoint.scheme().toLower();
    const int porta = endpoint.port(esquema == QLatin1String("https") ? 443 : 80);
    return UrlServidor(esquema.toLatin1(), endpoint.host(), porta);
}

}  // namespace

QString ProblemaDoEnderecoS3(const PedidoS3& pedido)
{
    if (pedido.bucket.trimmed().isEmpty())
        return QStringLiteral("o bucket não foi informado");
    return ProblemaDoServidorS3(pedido.url);
}

QString ProblemaDoServidorS3(const QString& url)
{
    const QUrl endpoint(url.trimmed(), QUrl::StrictMode);
    if (BaseDoServidor(endpoint))
        return {};
    if (Forma(endpoint) == FormaDoEndereco::ComCaminho)
        return QStringLiteral("o endereço \"%1\" leva só o servidor (https://servidor[:porta]): o nome do bucket vai em "
                              "\"Bucket\" (S3Bucket) e a pasta em \"Pasta no bucket\" (S3Prefixo)")
            .arg(url);
    return QStringLiteral("endereço do serviço inválido: \"%1\" (use https://servidor[:porta])").arg(url);
}

std::optional<QByteArray> UrlS3(const PedidoS3& pedido, const QString& chaveObjeto, const QByteArray& consulta)
{
    const QUrl endpoint = Endpoint(pedido);
    if (pedido.bucket.trimmed().isEmpty())
        return std::nullopt;
    const auto base = BaseDoServidor(endpoint);
    if (!base)
        return std::nullopt;
    const bool porHost = endpoint.host().startsWith(pedido.bucket.trimmed() + QLatin1Char('.'), Qt::CaseInsensitive);
    QByteArray url = *base;
    if (!porHost)
        url += '/' + CodificaCaminho(pedido.bucket.trimmed());
    url += '/' + CodificaCaminho(chaveObjeto);
    if (!consulta.isEmpty())
        url += '?' + consulta;
    return url;
}

QByteArray CodificaConsulta(const QString& valor)
{
    return valor.toUtf8().toPercentEncoding();
}
