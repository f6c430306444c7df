/*
 * Writes and reads the run log's lines. Writing escapes control characters in the database's name
 * and in the outcome, puts the FormatoC date ahead of " - Base ", and appends the line in the
 * local 8-bit set with CR LF. The constants in the anonymous namespace are the pieces that both
 * the writer and LeitorRegistro::le use, so changing one changes the format on both sides.
 */
#include "registro/LinhaRegistro.h"

#include "plataforma/DataHora.h"
#include "plataforma/TextoLocal.h"

#include <QFile>
#include <QLocale>

namespace {

const QString Base = QStringLiteral(" - Base ");
const QString Separador = QStringLiteral(" - ");
const QString VeredictoOk = QStringLiteral("OK - ");
const QString VeredictoFalha = QStringLiteral("FALHA - ");
// The full outcome prefixes the reader tests for, each with the separator that precedes the
// verdict.
const QString Ok = Separador + VeredictoOk;
const QString Falhou = Separador + VeredictoFalha;

}

QString TextoSemControles(const QString& texto)
{
    const auto hexa = [](char16_t u, int digitos) {
        return QString::number(u, 16).toUpper().rightJustified(digitos, QLatin1Char('0'));
    };
    QString limpo;
    // Only a hint: each escape makes the text longer than the input.
    limpo.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        // C0 and DEL; C1 (an 8-bit CSI repaints a terminal as ESC [ does) and the
        // Unicode line and paragraph separators, at which some viewers break lines.
        if (u < 0x20 || u == 0x7F)
            limpo += QStringLiteral("\\x") + hexa(u, 2);
        else if ((u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            limpo += QStringLiteral("\\u") + hexa(u, 4);
        else
            limpo += c;
    }
    return limpo;
}

QString VeredictoDoRegistro(bool ok, const QString& texto)
{
    return (ok ? VeredictoOk : VeredictoFalha) + texto;
}

QString TextoNaLinha(const QString& veredicto) { return Separador + veredicto; }

QString TextoDoResultado(bool ok, const QString& texto) { return TextoNaLinha(VeredictoDoRegistro(ok, texto)); }

QString LinhaDoRegistro(const QDateTime& agora, const QString& banco, const QString& resultado)
{
    // Nothing is placed between the name and the outcome, because the outcome already begins with
    // " - ". An empty name therefore gives " - Base  - OK - ...", which the reader takes as the
    // first database.
    return FormatoC(agora) + Base + TextoSemControles(banco) + TextoSemControles(resultado);
}

Resultado<> AcrescentaRegistro(const QString& arquivo, const QDateTime& agora, const QString& banco, const QString& resultado)
{
    QFile registro(arquivo);
    if (!registro.open(QIODevice::WriteOnly | QIODevice::Append))
        return Falha{QStringLiteral("Impossível abrir arquivo %1").arg(arquivo), registro.errorString()};
    const auto naoGravou = [&] { return Falha{QStringLiteral("Erro de gravação em %1").arg(arquivo), registro.errorString()}; };
    const QByteArray linha = ParaTextoLocal(LinhaDoRegistro(agora, banco, resultado)) + "\r\n";
    // A short write or a failed flush gives a Falha carrying the file's own error string.
    if (registro.write(linha) != linha.size() || !registro.flush())
        return naoGravou();
    registro.close();
    // Closing can still fail, so the error is checked after it.
    if (registro.error() != QFileDevice::NoError)
        return naoGravou();
    return {};
}

// The locale and both formats are looked up once per reader; dataHora_ is the short date format, a
// blank, then the long time format.
LeitorRegistro::LeitorRegistro() : local_(QLocale::system()), data_(FormatoDataCurta()), dataHora_(data_ + QLatin1Char(' ') + FormatoHoraLonga()) {}

EntradaRegistro LeitorRegistro::le(const QString& linha) const
{
    EntradaRegistro e;
    e.texto = linha;
    const qsizetype corte = linha.indexOf(Base);
    // A result of -1 (no marker) or 0 (no date before the marker) makes the line Ilegivel, keeping
    // its whole text.
    if (corte <= 0)
        return e;
    QStringView resultado = QStringView(linha).mid(corte + Base.size());
    // A further database's name, up to the verdict: a name has no blank.
    QStringView banco;
    // Example: "<date> - Base VENDAS - OK - feito" leaves "VENDAS - OK - feito". The separator is
    // found at 6, so banco is "VENDAS" and the rest becomes " - OK - feito".
    if (!resultado.startsWith(Separador)) {
        const qsizetype fim = resultado.indexOf(Separador);
        // With no separator after the name, banco is empty and the line is Ilegivel.
        banco = resultado.left(fim < 0 ? 0 : fim);
        if (banco.isEmpty() || banco.contains(QLatin1Char(' ')))
            return e;
        resultado = resultado.mid(banco.size());
    }
    const bool ok = resultado.startsWith(Ok);
    if (!ok && !resultado.startsWith(Falhou))
        return e;
    // FormatoC: date and time, or the date alone at midnight.
    const QString data = linha.left(corte);
    // Tries date with time first, then the date alone taken at the start of that day.
    QDateTime momento = local_.toDateTime(data, dataHora_);
    if (!momento.isValid())
        if (const QDate dia = local_.toDate(data, data_); dia.isValid())
            momento = dia.startOfDay();
    if (!momento.isValid())
        return e;
    e.momento = momento;
    e.banco = banco.toString();
    e.resultado = ok ? ResultadoRegistro::Ok : ResultadoRegistro::Falha;
    // Until this point e.texto still holds the whole line, so any early return keeps it intact.
    e.texto = resultado.mid((ok ? Ok : Falhou).size()).toString();
    return e;
}

// Builds a reader on every call, so the formats are looked up each time; for many lines, reuse one
// LeitorRegistro.
EntradaRegistro LeLinhaRegistro(const QString& linha) { return LeitorRegistro().le(linha); }
