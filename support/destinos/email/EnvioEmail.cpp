#include "destinos/email/EnvioEmail.h"

#include "destinos/email/ComposicaoEmail.h"
#include "destinos/email/EnderecosEmail.h"
#include "transferencias/Url.h"
#include "plataforma/TextoLocal.h"

#include <QHostInfo>

namespace {
Falha Falhou(const QString& texto)
{
    return {texto};
}

size_t Le(char* destino, size_t tamanho, size_t itens, void* dados)
{
    const qint64 n = static_cast<ComposicaoEmail*>(dados)->Le(destino, static_cast<qint64>(tamanho * itens));
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

QString NomeControle(QChar c)
{
    switch (c.unicode()) {
    case '\r': return QStringLiteral("CR");
    case '\n': return QStringLiteral("LF");
    case '\t': return QStringLiteral("TAB");
    default: return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
}

// Empty when the setting is clean, else why the message cannot go.
QString ControleEm(const QString& valor, const QString& campo)
{
    for (qsizetype i = 0; i < valor.size(); ++i)
        if (valor[i].category() == QChar::Other_Control)
            return QStringLiteral("%1 contém um caractere de controle (%2, posição %3) e nada foi enviado: "
                                  "corrija-o nas configurações")
                .arg(campo, NomeControle(valor[i]))
                .arg(i + 1);
    return {};
}

// What the server answered to each RCPT TO. They go one per recipient, in the
// order of the list, each after the previous one's reply.
struct RespostasRcpt {
    QStringList recusados;  // "endereco (the server's words)"
    QStringList aceitos;    // bare addresses
};

RespostasRcpt RespostasRcptDe(const QList<SessaoCurl::Troca>& trocas, const ListaEnderecos& lista)
{
    RespostasRcpt r;
    qsizetype i = 0;
    for (const SessaoCurl::Troca& t : trocas) {
        if (t.verbo != "RCPT" || i >= lista.enderecos.size())
            continue;
        const QString& endereco = lista.enderecos[i++].endereco;
        if (t.codigo >= 200 && t.codigo < 300)
            r.aceitos << endereco;
        else if (t.codigo >= 400)
            r.recusados << QStringLiteral("%1 (%2)").arg(endereco, t.texto.isEmpty() ? QString::number(t.codigo) : t.texto);
    }
    return r;
}

// Whether the login went in clear: an AUTH sent before encryption that the
// server took (2xx) or answered with a challenge (334) the account's lines then
// followed. The TLS state libcurl reports (CURLINFO_TLS_SSL_PTR) is the
// connection's at the time it is asked, defined only while a transfer runs, and
// does not say when TLS began; the commands say it exactly: the session is
// encrypted from the start on the smtps port, otherwise from the moment the
// server accepted STARTTLS.
bool LoginSemCriptografia(const QList<SessaoCurl::Troca>& trocas, bool tlsDireto)
{
    bool cifrado = tlsDireto;
    for (qsizetype i = 0; i < trocas.size(); ++i) {
        const SessaoCurl::Troca& t = trocas[i];
        if (t.verbo == "STARTTLS" && t.codigo >= 200 && t.codigo < 300)
            cifrado = true;
        else if (t.verbo == "AUTH" && !cifrado
                 && ((t.codigo >= 200 && t.codigo < 300) || (t.codigo == 334 && i + 1 < trocas.size())))
            return true;
    }
    return false;
}

}

std::optional<ModoTlsEmail> LeModoTlsEmail(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("Automatico"), Qt::CaseInsensitive) == 0)
        return ModoTlsEmail::Automatico;
    if (t.compare(QLatin1String("Exigir"), Qt::CaseInsensitive) == 0)
        return ModoTlsEmail::Exigir;
    if (t.compare(QLatin1String("Nenhum"), Qt::CaseInsensitive) == 0)
        return ModoTlsEmail::Nenhum;
    return std::nullopt;
}

ResultadoEnvioEmail EnviaEmailComDetalhes(const PedidoEmail& pedido)
{
    for (const QString& erro : {ControleEm(pedido.remetente, QStringLiteral("o remetente (EmailFrom)")),
                                ControleEm(pedido.destinatario, QStringLiteral("o destinatário (EmailDest)")),
                                ControleEm(pedido.assunto, QStringLiteral("o assunto (EmailAssu)"))})
        if (!erro.isEmpty())
            return {Falhou(erro)};
    const std::optional<ModoTlsEmail> tls = LeModoTlsEmail(pedido.tls);
    if (!tls)
        return {Falhou(QStringLiteral("criptografia \"%1\" desconhecida (EmailTLS: use Automatico, Exigir ou Nenhum) "
                                     "e nada foi enviado")
                          .arg(pedido.tls))};
    const ListaEnderecos destinatarios = LeEnderecos(pedido.destinatario);
    if (!destinatarios.invalido.isEmpty())
        return {Falhou(QStringLiteral("\"%1\" não é um endereço de email (EmailDest) e nada foi enviado: "
                                     "corrija-o nas configurações")
                          .arg(destinatarios.invalido))};
    if (destinatarios.enderecos.isEmpty())
        return {Falhou(QStringLiteral("nenhum destinatário informado (EmailDest)"))};
    const int porta = static_cast<quint16>(pedido.porta);
    // 465 is TLS from the first byte, unless no TLS at all was asked for.
    const bool tlsDireto = porta == 465 && *tls != ModoTlsEmail::Nenhum;
    const auto servidor = UrlServidor(tlsDireto ? "smtps" : "smtp", pedido.servidor, porta);
    if (!servidor)
        return {Falhou(QStringLiteral("servidor ou porta inválidos: \"%1\", porta %2").arg(pedido.servidor).arg(porta))};

    ComposicaoEmail mensagem({pedido.remetente, pedido.destinatario, pedido.assunto, pedido.arquivo, {}, pedido.texto});
    const QString erroAbre = mensagem.Abre();
    if (!erroAbre.isEmpty())
        return {Falhou(erroAbre)};

    SessaoCurl sessao;
    CURL* c = sessao.handle();
    if (!c)
        return {Falhou(QStringLiteral("não foi possível iniciar a biblioteca de transferência"))};
    // The URL's path is the name given in EHLO: this machine's.
    const QByteArray url = *servidor + '/' + CodificaCaminho(QHostInfo::localHostName());
    const QByteArray de = '<' + EnderecoSmtp(pedido.remetente).toUtf8() + '>';
    ListaCurl para;
    for (const EnderecoEmail& e : destinatarios.enderecos)
        para.lista = curl_slist_append(para.lista, ('<' + e.endereco.toUtf8() + '>').constData());
    const QByteArray usuario = ParaTextoLocal(pedido.usuario);

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, para.lista);
    // One refused recipient does not keep the message from the others; libcurl
    // fails only when every RCPT TO was refused. (Spelled with three L's up to
    // libcurl 8.2.)
#if LIBCURL_VERSION_NUM >= 0x080200
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT_ALLOWFAILS, 1L);
#else
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
#endif
    // Automatico: STARTTLS when offered, plain otherwise. Exigir: libcurl ends
    // the session right after EHLO when STARTTLS is not offered (or refused),
    // before AUTH or MAIL FROM. A self-signed certificate is accepted as mail
    // servers commonly use them.
    const long usoTls = *tls == ModoTlsEmail::Exigir ? CURLUSESSL_ALL
        : *tls == ModoTlsEmail::Nenhum               ? CURLUSESSL_NONE
                                                     : CURLUSESSL_TRY;
    curl_easy_setopt(c, CURLOPT_USE_SSL, usoTls);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    if (pedido.autentica) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, pedido.senha.constData());
        // No mechanism forced: libcurl takes the strongest the server lists in
        // its EHLO reply (CRAM-MD5 before PLAIN before LOGIN), so a server that
        // no longer offers LOGIN still lets the account in.
    }
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mensagem.Tamanho()));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &Le);
    curl_easy_setopt(c, CURLOPT_READDATA, &mensagem);
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    sessao.DefineTempos(pedido.tempos);
    sessao.DefineProgresso(pedido.progresso, mensagem.Tamanho());

    const Resultado<> executado = sessao.Executa();
    const bool loginSemCriptografia = pedido.autentica && LoginSemCriptografia(sessao.Trocas(), tlsDireto);
    const auto resultado = [&](ResultadoTransferencia r) { return ResultadoEnvioEmail{std::move(r), loginSemCriptografia}; };
    if (!mensagem.Erro().isEmpty())
        return resultado(Falhou(mensagem.Erro()));
    if (*tls == ModoTlsEmail::Exigir && sessao.UltimoCodigo() == CURLE_USE_SSL_FAILED)
        return resultado(Falhou(pedido.autentica
                ? QStringLiteral("o servidor não oferece criptografia (STARTTLS) e a senha não foi enviada "
                                 "(EmailTLS=Exigir)")
                : QStringLiteral("o servidor não oferece criptografia (STARTTLS) e nada foi enviado "
                                 "(EmailTLS=Exigir)")));
    if (const RespostasRcpt rcpt = RespostasRcptDe(sessao.Trocas(), destinatarios);
        !rcpt.recusados.isEmpty() && (rcpt.aceitos.isEmpty() || executado)) {
        // Every recipient refused (libcurl's own text says only "RCPT failed"),
        // or some refused and the message went to the others.
        QString texto = QStringLiteral("o servidor recusou ") + EnumeraEnderecos(rcpt.recusados);
        if (!rcpt.aceitos.isEmpty())
            texto += QStringLiteral(", a mensagem foi aceita para ") + EnumeraEnderecos(rcpt.aceitos);
        return resultado(Falhou(texto));
    }
    if (!executado)
        return resultado(executado.falha());
    return resultado(Transferido());
}

ResultadoTransferencia EnviaEmail(const PedidoEmail& pedido)
{
    return EnviaEmailComDetalhes(pedido).resultado;
}
