/*
 * Turns the S3 settings into requests and checks them before any network use: the port from S3URL,
 * the limits, and the fields a named bucket needs. DestinoS3 sends through EnviaPorTransporte,
 * first clearing this database's multipart uploads older than a day. Listing, fetching and
 * deleting go through a ContaS3, and each first rebuilds a Conta from the settings and stops on
 * its first problem. Fetching and deleting also refuse names that do not belong to this database.
 */
#include "destinos/s3/DestinoS3.h"

#include "ini/Porta.h"
#include "retencao/Retencao.h"
#include "destinos/s3/ContaS3.h"
#include "destinos/s3/EnviosAbandonadosS3.h"
#include "destinos/s3/EnvioS3.h"
#include "destinos/s3/LimitesS3.h"

#include <algorithm>

#include <utility>

PedidoS3 PedidoS3De(const ConfiguracaoS3& cfg, const QString& arquivo)
{
    PedidoS3 p;
    // Text fields are trimmed; the prefix and the secret are passed on as stored.
    p.url = cfg.S3URL.trimmed();
    p.bucket = cfg.S3Bucket.trimmed();
    p.prefixo = cfg.S3Prefixo;
    // A blank or all-space region falls back to us-east-1.
    p.regiao = cfg.S3Regiao.trimmed().isEmpty() ? QStringLiteral("us-east-1") : cfg.S3Regiao.trimmed();
    p.chave = cfg.S3Chave.trimmed();
    p.segredo = cfg.S3Segredo;
    p.bloqueioDias = cfg.S3Bloqueio;
    p.arquivo = arquivo;
    return p;
}

QStringList FaltasDaContaS3(const ConfiguracaoS3& cfg)
{
    QStringList faltam;
    // A blank bucket means the destination is off, so nothing is reported missing.
    if (cfg.S3Bucket.trimmed().isEmpty())
        return faltam;
    if (cfg.S3URL.trimmed().isEmpty())
        faltam << QStringLiteral("S3URL");
    if (cfg.S3Chave.trimmed().isEmpty())
        faltam << QStringLiteral("S3Chave");
    if (cfg.S3Segredo.isEmpty())
        faltam << QStringLiteral("S3Segredo");
    return faltam;
}

LeituraPorta PortaDoS3(const ConfiguracaoS3& cfg)
{
    const QString url = cfg.S3URL.trimmed();
    const qsizetype inicio = url.indexOf(QStringLiteral("://"));
    // "http:" gives 80 and anything else, including a URL with no scheme, gives 443.
    const int padrao = url.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ? 80 : 443;
    if (inicio < 0)
        return LePorta({}, padrao, QStringLiteral("S3"));
    QString autoridade = url.mid(inicio + 3);
    for (const QChar fim : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')})
        if (const qsizetype i = autoridade.indexOf(fim); i >= 0)
            autoridade.truncate(i);
    // The user part before the last '@' is dropped; with no '@', lastIndexOf gives -1 and the
    // whole authority stays.
    autoridade = autoridade.mid(autoridade.lastIndexOf(QLatin1Char('@')) + 1);
    const qsizetype fimHost = autoridade.startsWith(QLatin1Char('[')) ? autoridade.indexOf(QLatin1Char(']')) : 0;
    // The colon search starts after a bracketed IPv6 host: "[::1]:9000" has ']' at 4, so the colon
    // found is at 5 and the port read is "9000"; "host:8080" reads "8080". A '[' with no ']'
    // searches from 0.
    const qsizetype doisPontos = autoridade.indexOf(QLatin1Char(':'), std::max<qsizetype>(fimHost, 0));
    return LePorta(doisPontos < 0 ? QString() : autoridade.mid(doisPontos + 1), padrao, QStringLiteral("S3"));
}

DestinoS3::DestinoS3(ConfiguracaoS3 ajustes, ContextoDestino contexto)
    : ajustes_(std::move(ajustes)), contexto_(std::move(contexto))
{
    // Without an injected clock, the current UTC time is used.
    if (!contexto_.agora)
        contexto_.agora = [] { return QDateTime::currentDateTimeUtc(); };
}

QString DestinoS3::nome() const
{
    return QStringLiteral("S3");
}

StatusCopia DestinoS3::envia(const QString& arquivo, SaidaProgresso& progresso)
{
    const ConfiguracaoS3& cfg = ajustes_;
    // The limits are checked before the missing fields, and either refusal returns before any
    // request is made.
    if (const auto recusa = RecusaDosLimitesS3(PedidoS3De(cfg, arquivo)))  // a hand-edited file: no request at all
        return CopiaRecusada(nome(), Falha{recusa->motivo});
    if (const QStringList faltam = FaltasDaContaS3(cfg); !faltam.isEmpty())
        return CopiaRecusada(nome(), Falha{FraseContaIncompleta(faltam)});
    return EnviaPorTransporte({nome(), QStringLiteral("Enviando S3")}, PortaDoS3(cfg), progresso,
                              [&](std::function<void(qint64, qint64)> aoProgredir) {
                                  PedidoS3 pedido = PedidoS3De(cfg, arquivo);
                                  pedido.progresso = std::move(aoProgredir);
                                  pedido.tempos = contexto_.tempos;
                                  const QString& nomeBanco = contexto_.nomeBanco();
                                  // A day: no run of this database is still sending one.
                                  const LimpezaEnviosS3 limpeza = AbortaEnviosAbandonados(
                                      pedido, [&](const QString& n) { return !RecusaNomeAlheio(n, nomeBanco); },
                                      contexto_.agora().addDays(-1));
                                  ResultadoTransferencia envio = EnviaS3(pedido);
                                  // A cleanup failure does not fail a successful upload: it
                                  // becomes a note. When the upload itself failed, the cleanup
                                  // failure is not reported.
                                  if (envio && limpeza.falha)
                                      envio->notas << QStringLiteral("envios em partes abandonados: ") + limpeza.falha->texto();
                                  return envio;
                              });
}

std::optional<RegraRetencao> DestinoS3::retencao(const QString& enviado) const
{
    return RegraDoServidor(contexto_.retencao, ajustes_.S3Copias, enviado);
}

QString DestinoS3::identidade() { return LugarS3(ajustes_); }

QString LugarS3(const ConfiguracaoS3& cfg)
{
    const PedidoS3 p = PedidoS3De(cfg, {});
    return QStringLiteral("S3 %1 %2/%3").arg(p.url.toLower(), p.bucket, PrefixoDoBucket(p.prefixo));
}

DestinoS3::Conta DestinoS3::conta() const
{
    const ConfiguracaoS3& cfg = ajustes_;
    Conta c{PedidoS3De(cfg, {}), contexto_.nomeBanco(), {}};
    c.pedido.tempos = contexto_.tempos;
    // Only the first problem is kept, in this order: port, limits, missing fields. The Conta is
    // returned with its request even when a problem is set.
    if (const LeituraPorta porta = PortaDoS3(cfg); !porta.Aceita())
        c.problema = porta.problema;
    else if (const auto recusa = RecusaDosLimitesS3(c.pedido))
        c.problema = recusa->motivo;
    else if (const QStringList faltam = FaltasDaContaS3(cfg); !faltam.isEmpty())
        c.problema = FraseContaIncompleta(faltam);
    return c;
}

ListagemDestino DestinoS3::lista()
{
    return Lista(true);
}

ListagemDestino DestinoS3::listaSemBloqueios()
{
    return Lista(false);
}

ListagemDestino DestinoS3::Lista(bool comBloqueios)
{
    const Conta c = conta();
    if (!c.problema.isEmpty())
        return {Falha{c.problema}, {}, {}};
    ContaS3 pasta(c.pedido);
    ListagemDestino lida = ArquivosDoBancoNoArmazem(pasta.lista(), c.nomeBanco);
    // The listing does not carry the locks: asked of each of this database's
    // versions alone, not of every object of the bucket.
    if (comBloqueios)
        for (QList<ArquivoNoDestino>* copias : {&lida.arquivos, &lida.pontos})
            for (ArquivoNoDestino& a : *copias)
                if (!a.versao.id.isEmpty())
                    a.versao.bloqueadaAte = pasta.bloqueadaAte(a.remoto());
    return lida;
}

ResultadoTransferencia DestinoS3::busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber)
{
    const Conta c = conta();
    if (!c.problema.isEmpty())
        return Falha{c.problema};
    // A name that belongs to another database is refused before any request is sent.
    if (const std::optional<Falha> recusa = RecusaNomeAlheio(arquivo.nome, c.nomeBanco))
        return *recusa;
    return ContaS3(c.pedido).busca(arquivo, destino, aoReceber);
}

ResultadoTransferencia DestinoS3::apaga(const ArquivoRemoto& arquivo) { return ApagaSeDoBanco(arquivo, RecusaNomeAlheio); }

ResultadoTransferencia DestinoS3::apagaParcial(const ArquivoRemoto& arquivo)
{
    return ApagaSeDoBanco(arquivo, RecusaParcialAlheio);
}

// recusaDe decides which names may be deleted: RecusaNomeAlheio for whole archives,
// RecusaParcialAlheio for partial ones.
ResultadoTransferencia DestinoS3::ApagaSeDoBanco(const ArquivoRemoto& arquivo, RecusaDeNome recusaDe)
{
    const Conta c = conta();
    if (!c.problema.isEmpty())
        return Falha{c.problema};
    if (const std::optional<Falha> recusa = recusaDe(arquivo.nome, c.nomeBanco))
        return *recusa;
    return ContaS3(c.pedido).apaga(arquivo);
}

// Its row of the table: in use when a bucket is named (blanks name none).
LinhaDestino<ConfiguracaoS3> LinhaDestinoS3()
{
    return {[](const ConfiguracaoS3& cfg) { return !cfg.S3Bucket.trimmed().isEmpty(); },
            [](const ConfiguracaoS3& ajustes, const ContextoDestino& contexto) -> std::unique_ptr<Destino> {
                return std::make_unique<DestinoS3>(ajustes, contexto);
            },
            false,
            LugarS3};
}
