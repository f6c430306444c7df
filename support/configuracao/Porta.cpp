#include "configuracao/Porta.h"

#include "configuracao/IniFile.h"
#include "plataforma/TextoLocal.h"

namespace {

constexpr int PortaMinima = 1;
constexpr int PortaMaxima = 65535;

// The blanks LeInteiro drops at the ends of a value.
bool EhBranco(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

QByteArray Aparado(QByteArray texto)
{
    while (!texto.isEmpty() && EhBranco(texto.back()))
        texto.chop(1);
    qsizetype inicio = 0;
    while (inicio < texto.size() && EhBranco(texto[inicio]))
        ++inicio;
    return texto.mid(inicio);
}

// True when the text has the shape LeInteiro reads ("0x" and hexadecimal digits,
// or a sign and decimal digits) whatever its size: LeInteiro turns a number too
// large for 32 bits into its default, and such a number is a port out of range,
// not a text that is no number.
bool FormaDeInteiro(const QByteArray& t)
{
    const bool hexadecimal = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
    qsizetype i = hexadecimal ? 2 : (t.startsWith('-') || t.startsWith('+')) ? 1 : 0;
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        const bool decimal = c >= '0' && c <= '9';
        const bool letra = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!decimal && !(hexadecimal && letra))
            return false;
    }
    return true;
}

}  // namespace

LeituraPorta LePorta(const QString& texto, std::optional<int> padrao, const QString& servico)
{
    const QByteArray t = Aparado(ParaTextoLocal(texto));
    const auto recusa = [&](const QString& motivo) { return LeituraPorta{0, servico + QStringLiteral(": ") + motivo}; };
    const QString semNumero = QStringLiteral("número de porta inválido.");
    if (t.isEmpty())
        return padrao ? LeituraPorta{*padrao, {}} : recusa(semNumero);
    // Two different defaults: the text is a 32-bit number when both readings agree.
    const int valor = LeInteiro(t, 0);
    const bool numero = valor == LeInteiro(t, 1);
    if (!numero && !FormaDeInteiro(t))
        return recusa(semNumero);
    if (!numero || valor < PortaMinima || valor > PortaMaxima)
        return recusa(QStringLiteral("a porta deve estar entre %1 e %2.").arg(PortaMinima).arg(PortaMaxima));
    return LeituraPorta{valor, {}};
}
