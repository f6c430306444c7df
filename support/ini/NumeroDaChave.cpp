/*
 * Reads an integer key's text with AnalisaInteiro and turns each rejected form into a Falha whose
 * message begins with the key's name. LeContagem first applies the rules only a count has (empty,
 * negative, hexadecimal), then hands every other case to LeInteiroDaChave, so the "not an integer"
 * and "too large" sentences are worded in one place.
 */
#include "ini/NumeroDaChave.h"

#include "ini/GramaticaPerfil.h"
#include "plataforma/TextoLocal.h"

namespace {

Falha Recusa(QLatin1StringView chave, const QString& motivo)
{
    return Falha{QString(chave) + QStringLiteral(": ") + motivo, {}, {}, TipoFalha::Comum};
}

// The quoted text is converted from the locale's character set, so the sentence shows what the
// operator typed.
QString Citado(QByteArrayView texto) { return QLatin1Char('"') + DeTextoLocal(texto.toByteArray()) + QLatin1Char('"'); }

}  // namespace

Resultado<int> LeInteiroDaChave(QLatin1StringView chave, QByteArrayView texto)
{
    using F = LeituraInteiro::Forma;
    const LeituraInteiro n = AnalisaInteiro(texto);
    if (n.forma == F::Numero)
        return n.valor;
    if (n.forma == F::ForaDaFaixa)
        return Recusa(chave, Citado(texto) + QStringLiteral(" é grande demais para um número inteiro."));
    return Recusa(chave, Citado(texto) + QStringLiteral(" não é um número inteiro."));
}

Resultado<int> LeContagem(QLatin1StringView chave, QByteArrayView texto)
{
    using F = LeituraInteiro::Forma;
    // The sign and "0x" checks below look at the trimmed view, so blanks before the value hide
    // neither.
    const QByteArrayView aparado = AparaBrancos(texto);
    const LeituraInteiro n = AnalisaInteiro(texto);
    if (n.forma == F::Vazio)
        return Recusa(chave, QStringLiteral("o valor está vazio; dê um número inteiro, 0 ou mais."));
    // A minus sign says what is wrong better than the size does ("-99999999999").
    const bool negativo = aparado.startsWith('-') && n.forma != F::NaoNumero;
    // "-0" reads as 0, which is not below zero, so it passes as a count; "-abc" is NaoNumero and
    // gets the "não é um número inteiro" sentence instead.
    if (negativo && (n.forma == F::ForaDaFaixa || n.valor < 0))
        return Recusa(chave, Citado(texto) + QStringLiteral(" é negativo; use 0 ou mais."));
    // Only a text the grammar already read as a number is tested, so "0x3c" is refused as
    // hexadecimal while a bare "0x", which is no number, gets the general sentence.
    if (n.forma == F::Numero && aparado.size() > 2 && (aparado[1] == 'x' || aparado[1] == 'X'))
        return Recusa(chave, Citado(texto)
                                 + QStringLiteral(" está em hexadecimal; escreva o número só com os algarismos de 0 a 9."));
    // What reaches this line is either an accepted decimal count or a NaoNumero text.
    return LeInteiroDaChave(chave, texto);
}
