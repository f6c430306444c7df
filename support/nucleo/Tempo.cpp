/*
 * Formats durations as zero-padded hour, minute or second texts, with Zeros doing the fixed-width
 * padding and cutting.
 */
#include "nucleo/Tempo.h"

#include <climits>

QString Zeros(const QString& texto, int largura)
{
    QString t = texto.trimmed();
    bool ok = false;
    const qlonglong valor = t.toLongLong(&ok);
    // A text that is not a number is padded as it stands: "ab" at width 4 gives "00ab".
    const bool negativo = ok && valor < 0;
    if (negativo)
        t = QString::number(-valor);
    if (t.size() < largura) {
        t = QString(largura - t.size(), QLatin1Char('0')) + t;
        if (negativo)
            t[0] = QLatin1Char('-');
        return t;
    }
    if (negativo)
        return QLatin1Char('-') + t.left(largura - 1);
    // A longer text keeps its first characters: "12345" at width 2 gives "12".
    return t.left(largura);
}

QString FormataTempo(int segundos)
{
    if (segundos < 0)
        return QLatin1Char('-') + FormataTempo(segundos == INT_MIN ? INT_MAX : -segundos);
    const int horas = segundos / 3600;
    const int resto = segundos % 3600;
    const int minutos = resto / 60;
    const int seg = resto % 60;
    // Example: 3725 seconds is 1 hour, 2 minutes and 5 seconds, giving "01:02H"; the seconds are
    // dropped once hours show.
    if (horas != 0)
        return Zeros(QString::number(horas), 2) + QLatin1Char(':') + Zeros(QString::number(minutos), 2) + QLatin1Char('H');
    if (minutos != 0)
        return Zeros(QString::number(minutos), 2) + QLatin1Char(':') + Zeros(QString::number(seg), 2) + QLatin1Char('M');
    return Zeros(QString::number(seg), 2) + QLatin1Char('S');
}
