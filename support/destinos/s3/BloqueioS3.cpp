/*
 * Asks a bucket for its Object Lock configuration, formats its default retention, and builds the
 * COMPLIANCE lock either as upload headers or as a PUT ?retention= body for one object version.
 * The headers and the body both take their date from Iso8601, so an upload and a later retention
 * request name the same UTC moment the same way.
 */
#include "destinos/s3/BloqueioS3.h"

#include "destinos/s3/RequisicaoS3.h"

BloqueioDoBucket ConsultaBloqueio(const PedidoS3& conta)
{
    RequisicaoS3 r;
    // "object-lock=" with its '=': the signature of a bare parameter differs
    // between libcurl versions.
    r.consulta = "object-lock=";
    const RespostaS3 resposta = ExecutaS3(conta, r);
    if (resposta.ok()) {
        const RetencaoPadrao padrao{TextoXml(resposta.corpo, QLatin1StringView("Mode")).trimmed(),
                                    TextoXml(resposta.corpo, QLatin1StringView("Days")).trimmed().toInt(),
                                    TextoXml(resposta.corpo, QLatin1StringView("Years")).trimmed().toInt()};
        // ObjectLockEnabled must read exactly "Enabled": any other text, or a missing element,
        // leaves ativo false even though the question counts as answered.
        return {true, TextoXml(resposta.corpo, QLatin1StringView("ObjectLockEnabled")) == QLatin1String("Enabled"), {}, padrao};
    }
    // This error code is a definite "no lock configured", so consultado stays true, ativo false
    // and no reason is given; every other failure leaves consultado false with the server's
    // reason.
    if (resposta.codigo == QLatin1String("ObjectLockConfigurationNotFoundError"))
        return {true, false, {}, {}};
    return {false, false, MotivoS3(conta, resposta), {}};
}

QString TextoRetencaoPadrao(const RetencaoPadrao& p)
{
    // Years take precedence over days: {dias 30, anos 1} reads "1 ano", and {dias 0, anos 0} reads
    // "0 dias".
    const QString prazo = p.anos > 0 ? (p.anos == 1 ? QStringLiteral("1 ano") : QStringLiteral("%1 anos").arg(p.anos))
                                     : (p.dias == 1 ? QStringLiteral("1 dia") : QStringLiteral("%1 dias").arg(p.dias));
    return p.modo.isEmpty() ? prazo : QStringLiteral("%1 (%2)").arg(prazo, p.modo);
}

namespace {
QByteArray Iso8601(const QDateTime& momento)
{
    // Converted to UTC first, to the second with no milliseconds: 10:00 at UTC−3 becomes
    // "…T13:00:00Z".
    return momento.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1();
}
}

QDateTime FimDoBloqueio(int dias, const QDateTime& agora)
{
    // Zero or negative days both give an invalid moment, for which CabecalhosBloqueio sends no
    // headers.
    return dias > 0 ? agora.toUTC().addDays(dias) : QDateTime();
}

QList<QByteArray> CabecalhosBloqueio(const QDateTime& ate)
{
    if (!ate.isValid())
        return {};
    return {"x-amz-object-lock-mode: COMPLIANCE", "x-amz-object-lock-retain-until-date: " + Iso8601(ate)};
}

Resultado<> BloqueiaObjeto(const PedidoS3& conta, const QString& chaveObjeto, const QByteArray& versao, const QDateTime& ate)
{
    const QByteArray corpo = "<Retention xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Mode>COMPLIANCE</Mode><RetainUntilDate>"
        + Iso8601(ate) + "</RetainUntilDate></Retention>";
    RequisicaoS3 r;
    r.metodo = "PUT";
    r.chaveObjeto = chaveObjeto;
    r.consulta = "retention=";
    // An empty id or "null" sends no versionId, so the request acts on the current object.
    if (!versao.isEmpty() && versao != "null")
        r.consulta += "&versionId=" + CodificaConsulta(QString::fromUtf8(versao));
    const RespostaS3 resposta = ExecutaS3ComCorpo(conta, r, corpo);
    if (!resposta.ok())
        return MotivoS3(conta, resposta);
    return {};
}

QString FraseSemBloqueio(const QString& bucket)
{
    return QStringLiteral("o bucket \"%1\" não tem bloqueio de objetos (Object Lock) ativado; crie um bucket com "
                          "Object Lock ou deixe S3Bloqueio em 0")
        .arg(bucket);
}
