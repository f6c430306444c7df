/*
 * Trims profile blanks and parses integers. AnalisaInteiro trims the text, chooses hexadecimal or
 * signed decimal, and passes the digits to Digitos with the largest magnitude allowed. LeInteiro
 * turns every result other than Numero into the default. QuebraDeLinhaNoValor scans for the
 * characters that a value line cannot hold.
 */
#include "ini/GramaticaPerfil.h"

#include <cstdint>
#include <limits>

bool EhBrancoDoPerfil(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

QByteArrayView AparaBrancos(QByteArrayView texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && EhBrancoDoPerfil(texto[inicio]))
        ++inicio;
    while (fim > inicio && EhBrancoDoPerfil(texto[fim - 1]))
        --fim;
    // On an all-blank text both ends meet, and the result is empty.
    return texto.sliced(inicio, fim - inicio);
}

namespace {

int Digito(char c, int base)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads every digit even past the limit, so that a long number is told apart from
// a text that is no number at all ("99999999999" against "9999999999x").
LeituraInteiro Digitos(QByteArrayView digitos, int base, std::uint64_t limite, bool negativo)
{
    using F = LeituraInteiro::Forma;
    if (digitos.isEmpty())
        return {F::NaoNumero, 0};
    std::uint64_t v = 0;
    bool excedeu = false;
    for (const char c : digitos) {
        const int d = Digito(c, base);
        if (d < 0)
            return {F::NaoNumero, 0};
        if (!excedeu) {
            // Accumulation stops once past the limit, so v cannot overflow: the limit is at most
            // 0xFFFFFFFF, and one more step stays well within 64 bits.
            v = v * std::uint64_t(base) + std::uint64_t(d);
            excedeu = v > limite;
        }
    }
    if (excedeu)
        return {F::ForaDaFaixa, 0};
    if (base == 16)
        return {F::Numero, int(std::uint32_t(v))};
    // For "-2147483648", v is 2^31; negating it in 64 bits first keeps the result in range.
    return {F::Numero, negativo ? int(-std::int64_t(v)) : int(v)};
}

}  // namespace

LeituraInteiro AnalisaInteiro(QByteArrayView texto)
{
    const QByteArrayView t = AparaBrancos(texto);
    if (t.isEmpty())
        return {LeituraInteiro::Forma::Vazio, 0};
    // A size over two means "0x" alone is not a prefix: it falls to decimal and fails at the 'x'.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        return Digitos(t.sliced(2), 16, 0xFFFFFFFFull, false);
    const bool negativo = t[0] == '-';
    const bool sinal = negativo || t[0] == '+';
    // The negative side reaches one further: -2147483648 is a Numero, while 2147483648 is
    // ForaDaFaixa.
    const std::uint64_t limite = negativo ? std::uint64_t(std::numeric_limits<int>::max()) + 1
                                          : std::uint64_t(std::numeric_limits<int>::max());
    // A lone sign leaves no digits and is NaoNumero; "+0x1" reaches here and fails at the 'x'.
    return Digitos(t.sliced(sinal ? 1 : 0), 10, limite, negativo);
}

int LeInteiro(QByteArrayView texto, int padrao)
{
    const LeituraInteiro l = AnalisaInteiro(texto);
    // Vazio, NaoNumero and ForaDaFaixa all give padrao.
    return l.forma == LeituraInteiro::Forma::Numero ? l.valor : padrao;
}

const char* QuebraDeLinhaNoValor(QByteArrayView texto)
{
    // Only the first of the three, in text order, is named.
    for (const char c : texto) {
        if (c == '\r')
            return "CR";
        if (c == '\n')
            return "LF";
        if (c == '\0')
            return "NUL";
    }
    return nullptr;
}
