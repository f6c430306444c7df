/*
 * Turns a failed libcurl transfer into a two-part Falha. FalhaDoHandle reads the URL's host and
 * port, whether a connection was made, the system errno and the HTTP status from the easy handle.
 * So it must run while the handle still holds the failed transfer. MotivoCurl then needs only the
 * FalhaCurl: it picks the row of Frases by result code and fills the row's placeholders from those
 * values. libcurl's own text stays untouched as the Falha's second part.
 */
#include "motivos/FrasesCurl.h"

#include <cerrno>
#include <memory>

namespace {

// One sentence per code a transfer here can meet. "{servidor}", "{porta}" and
// "{http}" stand for what the transfer knew; a connection's own failure
// ({sistema}) is told by the operating system's code, below.
struct FraseCurl {
    CURLcode codigo;
    // UTF-8, decoded with QString::fromUtf8 only when the row is chosen; may hold the placeholders
    // MotivoCurl fills.
    const char* frase;
};
// Searched by a linear scan in MotivoCurl; a code absent from the table falls back to the numbered
// frame.
constexpr FraseCurl Frases[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, "esta instalação não transfere por esse protocolo"},
    {CURLE_FAILED_INIT, "a biblioteca de transferência não pôde ser iniciada"},
    {CURLE_URL_MALFORMAT, "o endereço do servidor é inválido"},
    {CURLE_COULDNT_RESOLVE_PROXY, "não foi possível encontrar o servidor proxy: o nome não existe ou o DNS não respondeu"},
    {CURLE_COULDNT_RESOLVE_HOST, "não foi possível encontrar o servidor {servidor}: o nome não existe ou o DNS não respondeu"},
    {CURLE_COULDNT_CONNECT, "não foi possível conectar ao servidor {servidor}, porta {porta}: {sistema}"},
    {CURLE_WEIRD_SERVER_REPLY, "o servidor {servidor}, porta {porta}, respondeu algo que não se esperava desse protocolo "
                               "(é o servidor certo nessa porta?)"},
    {CURLE_REMOTE_ACCESS_DENIED, "o servidor negou acesso à pasta ou ao arquivo"},
    {CURLE_FTP_ACCEPT_FAILED, "o servidor não abriu a conexão de dados do modo ativo"},
    {CURLE_FTP_WEIRD_PASS_REPLY, "o servidor respondeu à senha de um modo que não se esperava"},
    {CURLE_FTP_ACCEPT_TIMEOUT, "o servidor não abriu a tempo a conexão de dados do modo ativo (um firewall no caminho?)"},
    {CURLE_FTP_WEIRD_PASV_REPLY, "o servidor não aceitou o modo passivo (PASV/EPSV) ou respondeu a ele de um modo que não "
                                 "se esperava"},
    {CURLE_FTP_WEIRD_227_FORMAT, "o servidor deu um endereço ilegível para a conexão de dados do modo passivo"},
    {CURLE_FTP_CANT_GET_HOST, "não foi possível conectar ao endereço que o servidor deu para a conexão de dados"},
    {CURLE_HTTP2, "falha no protocolo HTTP/2 com o servidor"},
    {CURLE_FTP_COULDNT_SET_TYPE, "o servidor recusou a transferência em modo binário"},
    {CURLE_PARTIAL_FILE, "a transferência terminou antes do fim do arquivo"},
    {CURLE_FTP_COULDNT_RETR_FILE, "o servidor não entregou o arquivo"},
    {CURLE_QUOTE_ERROR, "o servidor recusou um comando"},
    {CURLE_HTTP_RETURNED_ERROR, "o servidor respondeu com o erro HTTP {http}"},
    {CURLE_WRITE_ERROR, "os dados recebidos não puderam ser gravados neste computador"},
    {CURLE_UPLOAD_FAILED, "o servidor recusou o envio do arquivo"},
    {CURLE_READ_ERROR, "o arquivo a enviar não pôde ser lido neste computador"},
    {CURLE_OUT_OF_MEMORY, "faltou memória neste computador"},
    {CURLE_OPERATION_TIMEDOUT, "o servidor {servidor}, porta {porta}, não respondeu dentro do tempo de espera"},
    {CURLE_FTP_PORT_FAILED, "o servidor recusou o modo ativo (comando PORT)"},
    {CURLE_FTP_COULDNT_USE_REST, "o servidor não aceitou continuar a transferência do ponto em que parou (comando REST)"},
    {CURLE_RANGE_ERROR, "o servidor não entrega trechos de um arquivo"},
    {CURLE_SSL_CONNECT_ERROR, "a conexão segura (TLS) com o servidor {servidor}, porta {porta}, falhou (o servidor fala "
                              "TLS nessa porta?)"},
    {CURLE_BAD_DOWNLOAD_RESUME, "a transferência não pôde continuar do ponto em que parou"},
    {CURLE_ABORTED_BY_CALLBACK, "a transferência foi interrompida"},
    {CURLE_INTERFACE_FAILED, "a interface de rede pedida não pôde ser usada"},
    {CURLE_TOO_MANY_REDIRECTS, "o servidor redirecionou o pedido vezes demais"},
    {CURLE_GOT_NOTHING, "o servidor {servidor}, porta {porta}, fechou a conexão sem responder"},
    {CURLE_SEND_ERROR, "a conexão com o servidor caiu ao enviar dados"},
    {CURLE_RECV_ERROR, "a conexão com o servidor caiu ao receber dados"},
    {CURLE_SSL_CERTPROBLEM, "o certificado deste computador para a conexão segura não pôde ser usado"},
    {CURLE_SSL_CIPHER, "este computador e o servidor não têm uma cifra em comum para a conexão segura"},
    {CURLE_PEER_FAILED_VERIFICATION, "o certificado do servidor {servidor} não foi reconhecido como válido (autoridade "
                                     "desconhecida, certificado vencido ou emitido para outro nome)"},
    {CURLE_BAD_CONTENT_ENCODING, "o servidor enviou dados numa codificação que não se conhece"},
    {CURLE_FILESIZE_EXCEEDED, "o arquivo passa do tamanho máximo aceito"},
    {CURLE_USE_SSL_FAILED, "o servidor não oferece conexão segura (TLS)"},
    {CURLE_SEND_FAIL_REWIND, "o envio não pôde recomeçar depois de um redirecionamento"},
    {CURLE_LOGIN_DENIED, "o servidor recusou o usuário ou a senha"},
    {CURLE_REMOTE_DISK_FULL, "o disco ou a cota da conta no servidor está cheio"},
    {CURLE_REMOTE_FILE_EXISTS, "o arquivo já existe no servidor"},
    {CURLE_SSL_CACERT_BADFILE, "o arquivo das autoridades certificadoras deste computador não pôde ser lido"},
    {CURLE_REMOTE_FILE_NOT_FOUND, "o arquivo ou a pasta não existe no servidor"},
    {CURLE_SSH, "falha na sessão SSH com o servidor"},
    {CURLE_SSL_SHUTDOWN_FAILED, "a conexão segura não foi encerrada corretamente"},
    {CURLE_SSL_CRL_BADFILE, "a lista de certificados revogados não pôde ser lida"},
    {CURLE_SSL_ISSUER_ERROR, "o certificado do servidor não foi emitido pela autoridade esperada"},
    {CURLE_FTP_PRET_FAILED, "o servidor recusou o comando PRET"},
    {CURLE_FTP_BAD_FILE_LIST, "a listagem da pasta veio num formato que não se entende"},
    {CURLE_NO_CONNECTION_AVAILABLE, "não havia conexão disponível"},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, "a chave pública do servidor não é a esperada"},
    {CURLE_SSL_INVALIDCERTSTATUS, "o estado do certificado do servidor não pôde ser confirmado"},
    {CURLE_HTTP2_STREAM, "falha no protocolo HTTP/2 com o servidor"},
    {CURLE_AUTH_ERROR, "a autenticação com o servidor falhou"},
    {CURLE_PROXY, "o servidor proxy recusou a conexão"},
    {CURLE_SSL_CLIENTCERT, "o servidor exigiu um certificado deste computador"},
};

// Why a connection was not made, from the operating system's code for it.
QString FalhaDaConexao(int erro)
{
    // Only the CURLE_COULDNT_CONNECT sentence holds {sistema}, so only it shows this text; errno 0
    // (nothing recorded) lands in the default.
    switch (erro) {
    case ECONNREFUSED:
        return QStringLiteral("a conexão foi recusada (nada atende nessa porta, ou um firewall recusou)");
    case ETIMEDOUT:
        return QStringLiteral("o servidor não respondeu");
    case EHOSTUNREACH:
        return QStringLiteral("o servidor não é alcançável pela rede");
    case ENETUNREACH:
        return QStringLiteral("não há caminho de rede até o servidor");
    case ECONNRESET:
        return QStringLiteral("a conexão foi cortada pelo outro lado");
    case EACCES:
    case EPERM:
        return QStringLiteral("este computador não permite a conexão (firewall local)");
    default:
        return QStringLiteral("a conexão não se completou");
    }
}

// The host and port of a URL as libcurl reads it; the scheme's port when the URL
// names none.
void ServidorDaUrl(const char* url, QString* servidor, int* porta)
{
    // A null or empty URL leaves servidor and porta as they were: FalhaCurl's empty host and 0,
    // later shown as "?" and 0.
    if (!url || !*url)
        return;
    // curl_url_cleanup frees the handle on every return below; curl_url itself may return null,
    // checked next.
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
    // CURLU_NON_SUPPORT_SCHEME lets a URL whose scheme this libcurl build cannot transfer still
    // parse, so an unsupported-protocol failure can still name its host.
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return;
    // Each curl_url_get allocates a new string into parte, released with curl_free before parte is
    // reused.
    char* parte = nullptr;
    if (curl_url_get(u.get(), CURLUPART_HOST, &parte, 0) == CURLUE_OK) {
        *servidor = QString::fromUtf8(parte);
        curl_free(parte);
    }
    if (curl_url_get(u.get(), CURLUPART_PORT, &parte, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        *porta = QByteArray(parte).toInt();
        curl_free(parte);
    }
}

}  // namespace

// A null handle yields only the code and the text, every other field at FalhaCurl's defaults.
FalhaCurl FalhaDoHandle(CURL* curl, CURLcode codigo, const QString& texto)
{
    FalhaCurl f;
    f.codigo = codigo;
    f.texto = texto;
    if (!curl)
        return f;
    char* url = nullptr;
    // The effective URL is the one after any redirect, so the host named is the one last talked
    // to; the string belongs to the handle and is only read.
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url);
    ServidorDaUrl(url, &f.servidor, &f.porta);
    curl_off_t conexao = 0;
    // CONNECT_TIME_T counts the microseconds until the connection was made and stays 0 when none
    // was, which is what conectou tests.
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &conexao);
    f.conectou = conexao > 0;
    long erro = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &erro);
    f.erroSistema = static_cast<int>(erro);
    // respostaHttp is a long, the type CURLINFO_RESPONSE_CODE writes; 0 when no answer came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &f.respostaHttp);
    return f;
}

Falha MotivoCurl(const FalhaCurl& f)
{
    QString frase;
    // The loop does not stop at a match; were a code listed twice, its later row would win.
    for (const FraseCurl& linha : Frases)
        if (linha.codigo == f.codigo)
            frase = QString::fromUtf8(linha.frase);
    // A time-out before any connection was made is a connection that failed.
    if (f.codigo == CURLE_OPERATION_TIMEDOUT && !f.conectou)
        frase = QStringLiteral("não foi possível conectar ao servidor {servidor}, porta {porta}: ele não respondeu a tempo");
    // A code outside the table, e.g. 99, gives "a transferência falhou (código 99 da libcurl)",
    // with libcurl's text kept as the original.
    if (frase.isEmpty())
        return {QStringLiteral("a transferência falhou (código %1 da libcurl)").arg(static_cast<int>(f.codigo)), f.texto};
    // An unknown host shows as "?" instead of leaving a gap in the sentence.
    const QString servidor = f.servidor.isEmpty() ? QStringLiteral("?") : f.servidor;
    // Every placeholder is replaced whether or not the sentence holds it. Example:
    // CURLE_COULDNT_CONNECT, host "srv", port 21, ECONNREFUSED gives "não foi possível conectar ao
    // servidor srv, porta 21: a conexão foi recusada (nada atende nessa porta, ou um firewall
    // recusou)".
    frase.replace(QLatin1String("{servidor}"), servidor)
        .replace(QLatin1String("{porta}"), QString::number(f.porta))
        .replace(QLatin1String("{http}"), QString::number(f.respostaHttp))
        .replace(QLatin1String("{sistema}"), FalhaDaConexao(f.erroSistema));
    return {frase, f.texto};
}
