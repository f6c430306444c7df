/*
 * Turns header text, addresses and MIME parameters into bytes a message may carry, and bodies into
 * quoted-printable or line-wrapped base64. Header values first lose their line breaks to spaces,
 * so a value cannot start a new header. Printable ASCII goes as it is, quoted where RFC 5322 needs
 * it; other text goes as RFC 2047 encoded words or an RFC 2231 parameter. TamanhoBase64 gives the
 * exact size Base64Linhas writes.
 */
#include "destinos/email/CodificacaoMime.h"

#include <QList>
#include <algorithm>

namespace {
// Tab, DEL and every non-ASCII character fail here, which sends the text to encoding.
bool AsciiImprimivel(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

QString SemQuebras(QString s)
{
    // CRLF is replaced first so that a pair becomes one space, not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// A display name written as a quoted string: its text, quotes and escapes gone.
QString NomeSemAspas(const QString& nome)
{
    if (nome.size() < 2 || !nome.startsWith(QLatin1Char('"')) || !nome.endsWith(QLatin1Char('"')))
        return nome;
    QString texto;
    for (qsizetype i = 1; i + 1 < nome.size(); ++i) {
        // A backslash makes the next character literal, so a quoted a\"b reads a"b; a backslash
        // just before the closing quote is kept.
        if (nome[i] == QLatin1Char('\\') && i + 2 < nome.size())
            ++i;
        texto += nome[i];
    }
    return texto;
}

// Characters that end a bare display name (RFC 5322 "specials"): a name holding
// one must be quoted or it reads as something else, a comma as a second address.
bool TemEspeciais(const QString& nome)
{
    for (const QChar c : nome)
        if (QStringLiteral("()<>[]:;@\\,.\"").contains(c))
            return true;
    return false;
}

// RFC 2047 words of at most 75 characters ("=?UTF-8?B?" + 60 base64 + "?="),
// cut between characters, never inside one; folded onto continuation lines.
QByteArray PalavrasCodificadas(const QString& texto)
{
    const QByteArray utf8 = texto.toUtf8();
    QByteArray saida;
    qsizetype i = 0;
    while (i < utf8.size()) {
        // 45 bytes make exactly 60 base64 characters.
        qsizetype fim = std::min(i + 45, utf8.size());
        // Steps back over UTF-8 continuation bytes (10xxxxxx), so a chunk ends before a multi-byte
        // character's first byte.
        while (fim < utf8.size() && fim > i && (static_cast<unsigned char>(utf8[fim]) & 0xC0) == 0x80)
            --fim;
        if (!saida.isEmpty())
            saida += "\r\n ";
        saida += "=?UTF-8?B?" + utf8.mid(i, fim - i).toBase64() + "?=";
        i = fim;
    }
    return saida;
}

// `nome` before the bracketed address `resto`, encoded or quoted as it needs.
QByteArray CabecalhoCaixaComResto(const QString& nome, const QByteArray& resto)
{
    if (nome.isEmpty())
        return resto;
    if (!AsciiImprimivel(nome))
        return PalavrasCodificadas(nome) + ' ' + resto;  // the name alone: quotes would show
    if (!TemEspeciais(nome))
        return nome.toLatin1() + ' ' + resto;
    QByteArray q = nome.toLatin1();
    q.replace('\\', "\\\\");
    q.replace('"', "\\\"");
    return '"' + q + "\" " + resto;
}
}

QByteArray CabecalhoTexto(const QString& valor)
{
    const QString v = SemQuebras(valor);
    // Longer ASCII is encoded too, which splits it into words on folded lines.
    if (AsciiImprimivel(v) && v.size() <= 900)
        return v.toLatin1();
    return PalavrasCodificadas(v);
}

QByteArray CabecalhoEndereco(const QString& valor)
{
    const QString v = SemQuebras(valor);
    const qsizetype abre = v.indexOf(QLatin1Char('<'));
    // No '<' (-1), or one at the start (0), means there is no display name.
    if (abre <= 0)
        return v.toUtf8();  // an address of its own is never encoded (RFC 6532 allows UTF-8)
    return CabecalhoCaixaComResto(NomeSemAspas(v.left(abre).trimmed()), v.mid(abre).toUtf8());
}

QByteArray CabecalhoCaixa(const QString& nome, const QString& endereco)
{
    const QByteArray e = SemQuebras(endereco).toUtf8();
    return nome.isEmpty() ? e : CabecalhoCaixaComResto(SemQuebras(nome), '<' + e + '>');
}

QByteArray Parametro(const QByteArray& nome, const QString& valor)
{
    const QString v = SemQuebras(valor);
    if (AsciiImprimivel(v)) {
        QByteArray q = v.toLatin1();
        q.replace('\\', "\\\\");
        q.replace('"', "\\\"");
        return nome + "=\"" + q + '"';
    }
    // RFC 2231 form: charset, empty language, then the bytes percent-encoded except letters,
    // digits and the listed characters.
    return nome + "*=UTF-8''" + v.toUtf8().toPercentEncoding("!#$&+-.^_`|~");
}

QByteArray QuotedPrintable(const QByteArray& texto)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray saida;
    const QList<QByteArray> linhas = texto.split('\n');
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        QByteArray linha = linhas[n];
        // Lines split on LF with any CR dropped, so both LF and CRLF input leave with CRLF.
        if (linha.endsWith('\r'))
            linha.chop(1);
        int coluna = 0;
        for (qsizetype i = 0; i < linha.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(linha[i]);
            const bool ultimo = i + 1 == linha.size();
            QByteArray pedaco;
            // A space or tab that ends a line is escaped, so stripping trailing blanks cannot lose
            // it; '=' is always escaped.
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !ultimo))
                pedaco = QByteArray(1, static_cast<char>(c));
            else
                pedaco = QByteArray{"="} + hex[c >> 4] + hex[c & 15];
            // A soft break comes before any piece that would pass 75 columns, so an escape is
            // never split. Example: 80 letters give 75 letters, "=", CRLF, then 5.
            if (coluna + pedaco.size() > 75) {
                saida += "=\r\n";
                coluna = 0;
            }
            saida += pedaco;
            coluna += static_cast<int>(pedaco.size());
        }
        if (n + 1 < linhas.size())
            saida += "\r\n";
    }
    return saida;
}

qint64 TamanhoBase64(qint64 bytes)
{
    // Example: 100 bytes give 136 characters on 2 lines, which is 140 bytes with their CRLFs.
    const qint64 caracteres = (bytes + 2) / 3 * 4;
    const qint64 linhas = (caracteres + 75) / 76;
    return caracteres + 2 * linhas;
}

// `destino` must hold TamanhoBase64(tamanho) bytes. The count written is returned.
qint64 Base64Linhas(const char* origem, qint64 tamanho, char* destino)
{
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* o = reinterpret_cast<const unsigned char*>(origem);
    char* d = destino;
    int naLinha = 0;
    qint64 i = 0;
    for (; i + 3 <= tamanho; i += 3) {
        const unsigned v = (o[i] << 16) | (o[i + 1] << 8) | o[i + 2];
        *d++ = alfabeto[v >> 18];
        *d++ = alfabeto[(v >> 12) & 63];
        *d++ = alfabeto[(v >> 6) & 63];
        *d++ = alfabeto[v & 63];
        if (++naLinha == 19) {  // 19 groups = 76 characters
            *d++ = '\r';
            *d++ = '\n';
            naLinha = 0;
        }
    }
    if (i < tamanho) {
        // One or two leftover bytes make a last group, padded with '=' to four characters.
        const unsigned v = (o[i] << 16) | (i + 1 < tamanho ? o[i + 1] << 8 : 0);
        *d++ = alfabeto[v >> 18];
        *d++ = alfabeto[(v >> 12) & 63];
        *d++ = i + 1 < tamanho ? alfabeto[(v >> 6) & 63] : '=';
        *d++ = '=';
        ++naLinha;
    }
    // Only a partial last line needs its CRLF here, so 57 bytes give 78.
    if (naLinha > 0) {
        *d++ = '\r';
        *d++ = '\n';
    }
    return d - destino;
}
