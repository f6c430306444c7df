/*
 * Parses and formats Horario, the comma-separated times of day a database is backed up. Every
 * refusal is a Falha whose sentence starts with "Horário: " and names the bad part.
 */
#include "agendamento/Horarios.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

Falha Recusa(const QString& frase)
{
    return Falha{QStringLiteral("Horário: ") + frase, {}, {}, TipoFalha::Comum};
}

}  // namespace

Resultado<QList<QTime>> LeHorarios(const QString& texto)
{
    const QString exemplo = QStringLiteral(" (HH:MM, como 02:30 ou 02:30,12:30)");
    if (texto.trimmed().isEmpty())
        return Recusa(QStringLiteral("informe ao menos um horário") + exemplo + QLatin1Char('.'));
    // Minutes always in two digits: "2:3" is more likely a slip than 02:03.
    static const QRegularExpression forma(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    QList<QTime> horarios;
    // split keeps empty parts, so "02:30,,12:30" or a trailing comma produces an empty part, which
    // the next check refuses.
    const QStringList partes = texto.split(QLatin1Char(','));
    for (const QString& parte : partes) {
        const QString hora = parte.trimmed();
        if (hora.isEmpty())
            return Recusa(QStringLiteral("\"%1\" tem uma vírgula sem horário antes ou depois dela.").arg(texto.trimmed()));
        const QRegularExpressionMatch m = forma.match(hora);
        // A part that does not match the pattern gets -1, which falls into the range check.
        // "24:00" matches the pattern but is refused there because 24 > 23.
        const int h = m.hasMatch() ? m.captured(1).toInt() : -1;
        const int min = m.hasMatch() ? m.captured(2).toInt() : -1;
        if (h < 0 || h > 23 || min < 0 || min > 59)
            return Recusa(QStringLiteral("\"%1\" não é um horário entre 00:00 e 23:59").arg(hora) + exemplo + QLatin1Char('.'));
        const QTime t(h, min);
        // A repeated time would be a second timer line for the same minute: a
        // slip, told rather than quietly merged.
        if (horarios.contains(t))
            return Recusa(QStringLiteral("%1 aparece mais de uma vez.").arg(t.toString(QStringLiteral("HH:mm"))));
        horarios.append(t);
    }
    return horarios;
}

// Formats each time with two digits and no blanks. Example: LeHorarios(" 2:30 , 12:30") followed
// by this gives "02:30,12:30".
QString TextoDosHorarios(const QList<QTime>& horarios)
{
    QStringList textos;
    for (const QTime& t : horarios)
        textos << t.toString(QStringLiteral("HH:mm"));
    return textos.join(QLatin1Char(','));
}
