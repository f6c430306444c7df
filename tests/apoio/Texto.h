#pragma once
// Readable failure messages for Qt texts, and texts compared with a mould.
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

// True when `texto` is `molde` whole, each '*' of the mould standing for any
// text (a port, a folder, libcurl's words), none included.
inline bool SegueMolde(const QString& texto, const QString& molde)
{
    const QRegularExpression regra(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(molde).replace(QStringLiteral("\\*"), QStringLiteral(".*"))));
    return regra.match(texto).hasMatch();
}
