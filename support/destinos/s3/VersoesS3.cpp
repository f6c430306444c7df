#include "destinos/s3/VersoesS3.h"

#include "destinos/s3/BloqueioS3.h"
#include "destinos/s3/RequisicaoS3.h"

#include <QUrl>

namespace {

Falha FalhaNaResposta(const PedidoS3& conta, RespostaS3 r)
{
    // A copy's 200 with <Error> inside: the request failed all the same.
    r.codigo = TextoXml(r.corpo, QLatin1StringView("Code"));
    r.mensagem = TextoXml(r.corpo, QLatin1StringView("Message"));
    return MotivoS3(conta, r);
}

}  // namespace

ResultadoTransferencia CopiaVersaoS3(const PedidoS3& conta, const QString& nome, const QString& versao)
{
    if (versao.isEmpty())
        return Falha{QStringLiteral("a cópia no servidor de \"%1\" precisa da versão de origem").arg(nome)};
    const QString chave = ChaveDoObjeto(conta, nome);
    RequisicaoS3 r;
    r.metodo = "PUT";
    r.chaveObjeto = chave;
    // The source as the protocol wants it: "/bucket/key?versionId=id", the key
    // URL-encoded with its slashes kept.
    r.cabecalhos << "x-amz-copy-source: /" + QUrl::toPercentEncoding(conta.bucket) + '/' + QUrl::toPercentEncoding(chave, "/")
                        + "?versionId=" + QUrl::toPercentEncoding(versao);
    if (conta.bloqueioDias > 0)
        r.cabecalhos += CabecalhosBloqueio(FimDoBloqueio(conta.bloqueioDias, QDateTime::currentDateTimeUtc()));
    // A locked bucket wants every write's MD5, an empty body's here.
    r.cabecalhos << "Content-MD5: 1B2M2Y8AsgTpgAmY7PhCfg==";
    r.sha256Corpo = Sha256Vazio();
    const RespostaS3 resposta = ExecutaS3(conta, r);
    if (!resposta.ok())
        return MotivoS3(conta, resposta);
    if (resposta.corpo.contains("<Error>"))
        return FalhaNaResposta(conta, resposta);
    Transferencia t;
    t.versao = VersaoDaResposta(resposta);
    t.etag = EtagSemAspas(TextoXml(resposta.corpo, QLatin1StringView("ETag")).toLatin1());
    // Not every server names the copy's version in its answer (the RADOS
    // Gateway does not): the name's current object is the copy just made when
    // it has the copy's bytes.
    if (t.versao.isEmpty()) {
        RequisicaoS3 cabeca;
        cabeca.metodo = "HEAD";
        cabeca.chaveObjeto = chave;
        const RespostaS3 atual = ExecutaS3(conta, cabeca);
        if (atual.ok() && (t.etag.isEmpty() || EtagSemAspas(atual.cabecalhos.value("etag")) == t.etag)) {
            t.versao = VersaoDaResposta(atual);
            if (t.etag.isEmpty())
                t.etag = EtagSemAspas(atual.cabecalhos.value("etag"));
        }
    }
    if (t.versao.isEmpty())
        return Falha{QStringLiteral("o servidor não disse a versão da cópia de \"%1\": o bucket não guarda versões").arg(nome)};
    return t;
}

ResultadoTransferencia ApagaMarcaS3(const PedidoS3& conta, const QString& nome, const QString& versaoMarca)
{
    if (versaoMarca.isEmpty())
        return Falha{QStringLiteral("a marca de remoção de \"%1\" precisa da sua versão").arg(nome)};
    const QString chave = ChaveDoObjeto(conta, nome);
    // An object's version answers HEAD by its id with 200; a marker does not
    // (S3 405, the RADOS Gateway 404). Only what is no object is deleted.
    RequisicaoS3 cabeca;
    cabeca.metodo = "HEAD";
    cabeca.chaveObjeto = chave;
    cabeca.consulta = ConsultaDaVersao(versaoMarca);
    const RespostaS3 vista = ExecutaS3(conta, cabeca);
    if (vista.status == 0)
        return MotivoS3(conta, vista);
    if (vista.ok())
        return Falha{QStringLiteral("a versão %1 de \"%2\" não é uma marca de remoção: nada foi apagado").arg(versaoMarca, nome)};
    RequisicaoS3 r;
    r.metodo = "DELETE";
    r.chaveObjeto = chave;
    r.consulta = ConsultaDaVersao(versaoMarca);
    const RespostaS3 resposta = ExecutaS3(conta, r);
    if (!resposta.ok())
        return MotivoS3(conta, resposta);
    return Transferido();
}
