/*
 * Builds and runs one signed object storage request with libcurl and turns the answer into a
 * RespostaS3. ExecutaS3 sets the URL, SigV4 signing, credentials and method, then hands one Estado
 * to three callbacks. LeCorpo streams the request body from its QIODevice, RecebeCorpo sends a
 * successful body to `saida` or keeps up to 1 MiB in memory, and RecebeCabecalho collects
 * lower-case headers. After the transfer, an error answer is parsed for <Code> and <Message>, and
 * MotivoS3 turns any failure into the user's words.
 */
#include "destinos/s3/RequisicaoS3.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QXmlStreamReader>

#include <memory>

namespace {

// The cap on a body kept in memory. A download written to `saida` has no cap.
constexpr qsizetype LimiteCorpo = 1024 * 1024;

// Shared by all callbacks of one transfer and living on ExecutaS3's stack. `enviado` counts the
// body bytes handed to libcurl so far.
struct Estado {
    const RequisicaoS3* requisicao;
    RespostaS3* resposta;
    CURL* curl;
    qint64 enviado = 0;
};

size_t LeCorpo(char* destino, size_t tamanho, size_t itens, void* dados)
{
    auto* e = static_cast<Estado*>(dados);
    // At most what remains of tamanhoCorpo is read, so the device is not read past it. Once
    // everything is sent, returning 0 tells libcurl the body has ended.
    const qint64 falta = e->requisicao->tamanhoCorpo - e->enviado;
    if (falta <= 0)
        return 0;
    const qint64 lidos = e->requisicao->corpo->read(destino, std::min<qint64>(falta, static_cast<qint64>(tamanho * itens)));
    if (lidos <= 0) {
        // A file that shrank or could not be read: the request is abandoned,
        // never completed with fewer bytes than announced.
        e->resposta->leituraFalhou = true;
        return CURL_READFUNC_ABORT;
    }
    e->enviado += lidos;
    if (e->requisicao->aoEnviar)
        e->requisicao->aoEnviar(e->enviado);
    return static_cast<size_t>(lidos);
}

size_t RecebeCorpo(char* dados, size_t tamanho, size_t itens, void* eu)
{
    auto* e = static_cast<Estado*>(eu);
    const auto total = static_cast<qint64>(tamanho * itens);
    long status = 0;
    // The status is read at each chunk, so a non-2xx body such as an error's XML never reaches
    // `saida`.
    curl_easy_getinfo(e->curl, CURLINFO_RESPONSE_CODE, &status);
    if (e->requisicao->saida && status >= 200 && status < 300) {
        // A write the disk cuts short is tried on: the one that writes nothing
        // is the one that says why (a full disk among others).
        for (qint64 escritos = 0; escritos < total;) {
            const qint64 n = e->requisicao->saida->write(dados + escritos, total - escritos);
            if (n <= 0) {
                e->resposta->gravacaoFalhou = true;
                // Returning fewer bytes than were given makes libcurl abort the transfer.
                return 0;
            }
            escritos += n;
        }
        if (e->requisicao->aoReceber)
            e->requisicao->aoReceber(e->requisicao->saida->pos());
        return tamanho * itens;
    }
    // For example, with 1,048,000 bytes kept and a 1,000-byte chunk, 576 bytes are appended and
    // the rest dropped. The full count is still returned, so the transfer goes on.
    if (e->resposta->corpo.size() < LimiteCorpo)
        e->resposta->corpo.append(dados, std::min<qint64>(total, LimiteCorpo - e->resposta->corpo.size()));
    return tamanho * itens;
}

size_t RecebeCabecalho(char* dados, size_t tamanho, size_t itens, void* eu)
{
    auto* e = static_cast<Estado*>(eu);
    // The line ETag: "abc" is stored under the key etag with its quotes kept. Lines without a
    // colon, such as the blank line that ends the headers, are skipped.
    const QByteArray linha = QByteArray(dados, static_cast<qsizetype>(tamanho * itens)).trimmed();
    if (linha.startsWith("HTTP/"))
        e->resposta->cabecalhos.clear();  // a new answer (after 100 Continue)
    else if (const qsizetype dois = linha.indexOf(':'); dois > 0)
        e->resposta->cabecalhos.insert(linha.left(dois).trimmed().toLower(), linha.mid(dois + 1).trimmed());
    return tamanho * itens;
}

void LeErro(RespostaS3& r)
{
    QXmlStreamReader xml(r.corpo);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Only the first Code and the first Message are kept; later elements with those names are
        // ignored.
        if (xml.name() == QLatin1String("Code") && r.codigo.isEmpty())
            r.codigo = xml.readElementText().simplified();
        else if (xml.name() == QLatin1String("Message") && r.mensagem.isEmpty())
            r.mensagem = xml.readElementText().simplified();
    }
}

}  // namespace

// Returns at the first match, so later elements of the same name are not seen. Malformed XML ends
// the scan and gives an empty result.
QString TextoXml(const QByteArray& xml, QLatin1StringView elemento)
{
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd())
        if (leitor.readNext() == QXmlStreamReader::StartElement && leitor.name() == elemento)
            return leitor.readElementText();
    return {};
}

QByteArray Sha256Vazio()
{
    return QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256).toHex();
}

QString IdDeVersao(const QString& dito)
{
    const QString id = dito.trimmed();
    // For example, " null " gives an empty id, while any other text is kept as it is after
    // trimming.
    return id == QLatin1String("null") ? QString() : id;
}

QString VersaoDaResposta(const RespostaS3& r)
{
    return IdDeVersao(QString::fromUtf8(r.cabecalhos.value("x-amz-version-id")));
}

QByteArray EtagSemAspas(const QByteArray& etag)
{
    QByteArray e = etag.trimmed();
    // The quotes are stripped only when both are there, so a lone quote character is kept.
    if (e.size() >= 2 && e.startsWith('"') && e.endsWith('"'))
        e = e.mid(1, e.size() - 2);
    return e;
}

QByteArray ConsultaDaVersao(const QString& versao)
{
    // The version is query-encoded. An empty version gives no query, so the request names the
    // current object.
    return versao.isEmpty() ? QByteArray() : "versionId=" + CodificaConsulta(versao);
}

RespostaS3 ExecutaS3(const PedidoS3& conta, const RequisicaoS3& r)
{
    RespostaS3 resposta;
    const auto url = UrlS3(conta, r.chaveObjeto, r.consulta);
    // A PedidoS3 that cannot form a URL fails before libcurl is touched.
    if (!url) {
        resposta.falhaTransporte = {ProblemaDoEnderecoS3(conta), {}};
        return resposta;
    }
    SessaoCurl sessao;
    CURL* c = sessao.handle();
    // Without a handle, Executa is still called, only to get the session's reason for the failure.
    if (!c) {
        resposta.falhaTransporte = sessao.Executa().falha();
        return resposta;
    }
    Estado estado{&r, &resposta, c};
    curl_easy_setopt(c, CURLOPT_URL, url->constData());
    // Only the http and https protocols are allowed.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    sessao.DefineTempos(conta.tempos);
    // This is libcurl's SigV4 provider string. For example, region "eu-west-1" gives
    // "aws:amz:eu-west-1:s3".
    const QByteArray assinatura = "aws:amz:" + conta.regiao.trimmed().toUtf8() + ":s3";
    curl_easy_setopt(c, CURLOPT_AWS_SIGV4, assinatura.constData());
    const QByteArray usuario = conta.chave.trimmed().toUtf8();
    curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, conta.segredo.constData());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &RecebeCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &estado);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &RecebeCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &estado);

    ListaCurl cabecalhos;
    // libcurl signs the body's hash the request names: the body itself is read
    // from disk as it goes, never held whole.
    const QByteArray hash = r.corpo ? r.sha256Corpo : Sha256Vazio();
    cabecalhos.lista = curl_slist_append(cabecalhos.lista, ("x-amz-content-sha256: " + hash).constData());
    for (const QByteArray& h : r.cabecalhos)
        cabecalhos.lista = curl_slist_append(cabecalhos.lista, h.constData());
    // A PUT streams its body through LeCorpo with the size announced up front. A PUT without a
    // device announces 0 bytes.
    if (r.metodo == "PUT") {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(r.corpo ? r.tamanhoCorpo : 0));
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &LeCorpo);
        curl_easy_setopt(c, CURLOPT_READDATA, &estado);
        curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    }
    else if (r.metodo == "POST") {
        // A POST also reads its body through LeCorpo, and gets an XML content type.
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.corpo ? r.tamanhoCorpo : 0));
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &LeCorpo);
        curl_easy_setopt(c, CURLOPT_READDATA, &estado);
        cabecalhos.lista = curl_slist_append(cabecalhos.lista, "Content-Type: application/xml");
    }
    else if (r.metodo == "HEAD")
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    else if (r.metodo != "GET")
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, r.metodo.constData());
    // The header list is set after the method branch so that the POST's Content-Type is included.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.lista);

    const Resultado<> executado = sessao.Executa();
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // A transfer aborted by a callback does not return here. Its status is read, and the failure
    // flags make ok() false, so MotivoS3 names the file rather than libcurl's error.
    if (!executado && !resposta.leituraFalhou && !resposta.gravacaoFalhou) {
        resposta.falhaTransporte = executado.falha();
        return resposta;
    }
    resposta.status = static_cast<int>(status);
    // Any status from 300 up is parsed for the server's Code and Message.
    if (resposta.status >= 300)
        LeErro(resposta);
    return resposta;
}

RespostaS3 ExecutaS3ComCorpo(const PedidoS3& conta, RequisicaoS3 requisicao, const QByteArray& corpo)
{
    // The buffer lives only for this call, which is enough because ExecutaS3 finishes the transfer
    // before it returns. `requisicao` is a by-value copy, so the caller's request is not changed.
    QBuffer leitura;
    leitura.setData(corpo);
    leitura.open(QIODevice::ReadOnly);
    requisicao.corpo = &leitura;
    requisicao.tamanhoCorpo = corpo.size();
    requisicao.sha256Corpo = QCryptographicHash::hash(corpo, QCryptographicHash::Sha256).toHex();
    // The Content-MD5 header goes after any headers the caller set.
    requisicao.cabecalhos << "Content-MD5: " + QCryptographicHash::hash(corpo, QCryptographicHash::Md5).toBase64();
    return ExecutaS3(conta, requisicao);
}

QString PalavrasDoServidor(const RespostaS3& r)
{
    // For example, code NoSuchKey with a message gives "NoSuchKey: <message>"; no code with status
    // 500 gives "HTTP 500".
    QString servidor = r.codigo.isEmpty() ? QStringLiteral("HTTP %1").arg(r.status) : r.codigo;
    if (!r.mensagem.isEmpty())
        servidor += QStringLiteral(": ") + r.mensagem;
    return servidor;
}

Falha MotivoS3(const PedidoS3& conta, const RespostaS3& r)
{
    // Local file failures are checked first, ahead of the status their aborted transfer still
    // carries.
    if (r.leituraFalhou)
        return {QStringLiteral("erro ao ler o arquivo %1").arg(conta.arquivo)};
    if (r.gravacaoFalhou)
        return {QStringLiteral("erro ao gravar o arquivo recebido")};
    // Status 0 means no answer came, so the transport's reason is returned as it is.
    if (r.status == 0)
        return r.falhaTransporte;
    const QString servidor = PalavrasDoServidor(r);
    const QString& c = r.codigo;
    if (c == QLatin1String("InvalidAccessKeyId") || c == QLatin1String("SignatureDoesNotMatch"))
        return {QStringLiteral("o servidor recusou a chave de acesso ou o segredo (%1)").arg(servidor)};
    if (c == QLatin1String("NoSuchBucket"))
        return {QStringLiteral("o bucket \"%1\" não existe no servidor (%2)").arg(conta.bucket, servidor)};
    if (c == QLatin1String("RequestTimeTooSkewed"))
        return {QStringLiteral("o relógio deste computador difere demais do relógio do servidor; acerte a data e a hora (%1)")
                    .arg(servidor)};
    if (c == QLatin1String("SlowDown"))
        return {QStringLiteral("o servidor está sobrecarregado e pediu menos pedidos por vez (%1)").arg(servidor)};
    // This is checked after the codes, so a 403 that carries one of those codes keeps its own
    // sentence.
    if (r.status == 403)
        return {QStringLiteral("o servidor recusou o pedido (%1)").arg(servidor)};
    // Any other failure carries only the server's words, in the second field, with no sentence of
    // its own.
    return {{}, servidor};
}
