#include "destinos/email/CabecalhosEmail.h"

#include "nucleo/Versao.h"

#include <QHostInfo>
#include <QRandomGenerator>

#include <cstdlib>

namespace {
// A domain as a Message-ID may carry it unquoted: letters, digits, "-" and
// inner dots.
bool DominioSimples(const QString& d)
{
    if (d.isEmpty() || d.startsWith(QLatin1Char('.')) || d.endsWith(QLatin1Char('.')) || d.contains(QLatin1String("..")))
        return false;
    for (const QChar c : d)
        if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.'))))
            return false;
    return true;
}

QByteArray Dois(int n)
{
    return QByteArray::number(n).rightJustified(2, '0');
}
}

QByteArray DataEmail(const QDateTime& quando)
{
    // Fixed names: QLocale would write the machine's language, and a server or
    // reader may refuse "dom, 13 dez".
    static const char* const Dias[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const Meses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = quando.date();
    const QTime t = quando.time();
    const int desvio = quando.offsetFromUtc() / 60;
    const int absoluto = std::abs(desvio);
    return QByteArray(Dias[d.dayOfWeek() - 1]) + ", " + QByteArray::number(d.day()) + ' ' + Meses[d.month() - 1] + ' '
        + QByteArray::number(d.year()) + ' ' + Dois(t.hour()) + ':' + Dois(t.minute()) + ':' + Dois(t.second()) + ' '
        + (desvio < 0 ? '-' : '+') + Dois(absoluto / 60) + Dois(absoluto % 60);
}

QByteArray IdentificadorMensagem(const QString& enderecoRemetente)
{
    const qsizetype arroba = enderecoRemetente.lastIndexOf(QLatin1Char('@'));
    QString dominio = arroba >= 0 ? enderecoRemetente.mid(arroba + 1) : QString();
    if (!DominioSimples(dominio))
        dominio = QHostInfo::localHostName();
    if (!DominioSimples(dominio))
        dominio = QStringLiteral("localhost");
    // The clock tells messages of different moments apart, the random part those
    // of the same millisecond (a notice and a test sent together).
    QByteArray aleatorio(10, '\0');
    QRandomGenerator::system()->generate(aleatorio.begin(), aleatorio.end());
    return '<' + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '.' + aleatorio.toHex() + '@'
        + dominio.toLatin1() + '>';
}

QByteArray ProgramaEmail()
{
    return "Vaultrun " + VersaoDoPrograma().toLatin1();
}
