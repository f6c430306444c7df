#include "NotificaMonitor.h"

#include "Desfecho.h"
#include "Execucao.h"
#include "configuracao/Configuracao.h"
#include "transferencias/SessaoCurl.h"

#include <curl/curl.h>

QString EnviaPing(const QString& url, const QByteArray& corpo, const TemposMonitor& tempos)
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
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
    curl_slist* cabecalhos = curl_slist_append(nullptr, "Content-Type: text/plain; charset=utf-8");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos);
    // A 4xx or 5xx answer is a failed ping, not a delivered one.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    sessao.DefineTempos({tempos.conexaoSegundos, tempos.totalSegundos});
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(tempos.totalSegundos));
    const QString erro = sessao.Executa();
    curl_slist_free_all(cabecalhos);
    return erro;
}

void NotificaMonitor::inicia(const Configuracao& cfg)
{
    url_ = cfg.AvisoURL.trimmed();
    while (url_.endsWith(QLatin1Char('/')))
        url_.chop(1);
    falhaInicio_.clear();
    if (url_.isEmpty())
        return;
    if (const QString erro = EnviaPing(url_ + QStringLiteral("/start"), {}, tempos_); !erro.isEmpty()) {
        falhaInicio_ = erro;
        Falhou(erro);
    }
}

QString NotificaMonitor::antecipa(const Desfecho& d)
{
    // An earlier run that died is told by its missing end ping, which the
    // monitor has already reported; this run's own outcome follows.
    if (url_.isEmpty() || d.tipo == TipoDesfecho::Interrompida)
        return {};
    const QString linha = TextoSemControles(TextoResultado(d).trimmed());
    const QString alvo = d.falhou() ? url_ + QStringLiteral("/fail") : url_;
    QString erro = EnviaPing(alvo, linha.toUtf8(), tempos_);
    if (!erro.isEmpty())
        Falhou(erro);
    else
        erro = falhaInicio_;
    return erro.isEmpty() ? QString() : QStringLiteral("Monitor: ") + erro;
}

void NotificaMonitor::Falhou(const QString& motivo)
{
    EscreveErroPadrao(QStringLiteral("Monitor: ") + motivo);
}
