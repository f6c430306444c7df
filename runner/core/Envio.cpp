/*
 * Converts 64-bit byte counts into int steps for a progress bar and builds the estimate line in
 * whole kilobytes.
 */
#include "Envio.h"

#include <climits>

PassoBarra PassoDaBarra(qint64 feito, qint64 total)
{
    total = qMax<qint64>(total, 0);
    // The count is clamped into 0..total, so a negative total gives an empty bar {0, 0}.
    feito = qBound<qint64>(0, feito, total);
    // Halving both keeps their ratio; a 2^63 total needs at most 32 halvings.
    while (total > INT_MAX) {
        total >>= 1;
        feito >>= 1;
    }
    return {static_cast<int>(feito), static_cast<int>(total)};
}

QString LinhaPrevisao(const QDateTime& inicio, qint64 feito, qint64 total, const RelogioDeParede& agora)
{
    // The integer division drops partial kilobytes before conversion, so 1500 bytes count as 1 KB.
    return QStringLiteral("Previsão: ")
        + Previsao(QStringLiteral("KB"), inicio, static_cast<double>(feito / 1024), static_cast<double>(total / 1024), agora);
}
