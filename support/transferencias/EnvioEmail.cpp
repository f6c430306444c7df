/*
 * Sends one message through libcurl's SMTP support. The sender, recipient and subject are first
 * checked for control characters. ComposicaoEmail then builds the message, and the read callback
 * streams it as the upload. Results are strings starting with "; Email", which MotivoFalhaEmail
 * takes apart again.
 */
#include "transferencias/EnvioEmail.h"

#include "transferencias/ComposicaoEmail.h"
#include "transferencias/Url.h"
#include "plataforma/TextoLocal.h"

#include <QHostInfo>

namespace {
QString Falha(const QString& texto)
{
    return QStringLiteral("; Email: ") + texto;
}

// libcurl's read callback: a negative count from ComposicaoEmail aborts the upload instead of
// ending the message short, and the cause is read from mensagem.Erro() after the transfer.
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
    // Other controls are named by code point: 0x1B gives "U+001b", and toUpper makes it "U+001B".
    default: return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
}

// Empty when the setting is clean, else why the message cannot go.
QString ControleEm(const QString& valor, const QString& campo)
{
    // The position reported is 1-based: a CR as the third character gives "posição 3".
    for (qsizetype i = 0; i < valor.size(); ++i)
        if (valor[i].category() == QChar::Other_Control)
            return QStringLiteral("%1 contém um caractere de controle (%2, posição %3) e nada foi enviado: "
                                  "corrija-o nas configurações")
                .arg(campo, NomeControle(valor[i]))
                .arg(i + 1);
    return {};
}

}

QString EnderecoSmtp(const QString& configurado)
{
    // "Nome <a@b>" gives "a@b"; "Nome <a@b" with no closing '>' and a bare "a@b" are both returned
    // whole.
    const qsizetype abre = configurado.indexOf(QLatin1Char('<'));
    if (abre >= 0) {
        const qsizetype fecha = configurado.indexOf(QLatin1Char('>'), abre + 1);
        if (fecha >= 0)
            return configurado.mid(abre + 1, fecha - abre - 1);
    }
    return configurado;
}

QString EnviaEmail(const PedidoEmail& pedido)
{
    // Fields are checked in this order and the first problem found is returned, before any file is
    // opened or connection made.
    for (const QString& erro : {ControleEm(pedido.remetente, QStringLiteral("o remetente (EmailFrom)")),
                                ControleEm(pedido.destinatario, QStringLiteral("o destinatário (EmailDest)")),
                                ControleEm(pedido.assunto, QStringLiteral("o assunto (EmailAssu)"))})
        if (!erro.isEmpty())
            return Falha(erro);
    QString destinatario = pedido.destinatario;
    destinatario.remove(QLatin1Char('"'));
    // The cast keeps only the low 16 bits: 66123 (65536 + 587) becomes 587. Only port 465 selects
    // smtps, with TLS from the first byte.
    const int porta = static_cast<quint16>(pedido.porta);
    const auto servidor = UrlServidor(porta == 465 ? "smtps" : "smtp", pedido.servidor, porta);
    if (!servidor)
        return Falha(QStringLiteral("servidor ou porta inválidos: \"%1\", porta %2").arg(pedido.servidor).arg(porta));

    ComposicaoEmail mensagem({pedido.remetente, destinatario, pedido.assunto, pedido.arquivo, {}, pedido.texto});
    const QString erroAbre = mensagem.Abre();
    if (!erroAbre.isEmpty())
        return Falha(erroAbre);

    SessaoCurl sessao;
    CURL* c = sessao.handle();
    if (!c)
        return Falha(QStringLiteral("não foi possível iniciar a biblioteca de transferência"));
    // The URL's path is the name given in EHLO: this machine's.
    const QByteArray url = *servidor + '/' + CodificaCaminho(QHostInfo::localHostName());
    const QByteArray de = '<' + EnderecoSmtp(pedido.remetente).toUtf8() + '>';
    ListaCurl para;
    // Both envelope addresses are wrapped in angle brackets, as the MAIL FROM and RCPT TO commands
    // carry them.
    para.lista = curl_slist_append(nullptr, ('<' + EnderecoSmtp(destinatario).toUtf8() + '>').constData());
    const QByteArray usuario = ParaTextoLocal(pedido.usuario);

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, para.lista);
    // Opportunistic encryption: STARTTLS when offered, plain otherwise; a
    // self-signed certificate is accepted as mail servers commonly use them.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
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
    // The declared size is the composed message's, so the upload and the progress count the same
    // bytes.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mensagem.Tamanho()));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &Le);
    curl_easy_setopt(c, CURLOPT_READDATA, &mensagem);
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    sessao.DefineTempos(pedido.tempos);
    sessao.DefineProgresso(pedido.progresso, mensagem.Tamanho());

    const QString erro = sessao.Executa();
    // A composition error wins over libcurl's, since an aborted read would otherwise show only as
    // libcurl's generic abort text.
    if (!mensagem.Erro().isEmpty())
        return Falha(mensagem.Erro());
    if (!erro.isEmpty())
        return Falha(erro);
    return QStringLiteral("; Email OK");
}

std::optional<QString> MotivoFalhaEmail(const QString& resultado)
{
    if (resultado == QLatin1String("; Email OK"))
        return std::nullopt;
    const QLatin1String marca("; Email: ");
    // A result without the "; Email: " marker loses only its first two characters.
    return resultado.startsWith(marca) ? resultado.mid(marca.size()) : resultado.mid(2);
}
