/*
 * Builds the monitor's check URL from the AvisoURL setting and sends one ping to it: a libcurl
 * POST of a plain-text body, limited to http and https, following at most five redirects, with a
 * 4xx or 5xx answer counted as a failure.
 */
#include "transferencias/AvisoHttp.h"

#include "transferencias/SessaoCurl.h"

#include <curl/curl.h>

QString UrlDoMonitor(const QString& avisoUrl)
{
    QString url = avisoUrl.trimmed();
    // Every final slash goes, not just one: "x//" becomes "x"; trimming first lets a slash
    // followed by blanks go as well.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

Resultado<> EnviaPing(const QString& url, const QByteArray& corpo, const TemposMonitor& tempos)
{
    SessaoCurl sessao;
    CURL* h = sessao.handle();
    if (!h)
        return sessao.Executa();
    const QByteArray endereco = url.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, endereco.constData());
    // A typo in the setting must not reach a file or another protocol.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, corpo.constData());
    // The explicit size keeps libcurl from measuring the body itself, so an empty body or bytes
    // after a NUL are sent as given.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
    curl_slist* cabecalhos = curl_slist_append(nullptr, "Content-Type: text/plain; charset=utf-8");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos);
    // A 4xx or 5xx answer is a failed ping, not a delivered one.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    sessao.DefineTempos({tempos.conexaoSegundos, tempos.totalSegundos});
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(tempos.totalSegundos));
    Resultado<> enviado = sessao.Executa();
    // libcurl uses the header list without copying it, so the list is freed only after the request
    // has run.
    curl_slist_free_all(cabecalhos);
    return enviado;
}
