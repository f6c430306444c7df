#include "gbak/ConexoesAtivas.h"

#include "gbak/FerramentasFirebird.h"

#include <QRegularExpression>

namespace {

// The count is printed after a mark of its own, so no heading or blank line
// isql adds can be taken for it.
const QByteArray Consulta =
    "SET HEADING OFF;\n"
    "SELECT 'CONEXOES=' || COUNT(*) FROM MON$ATTACHMENTS\n"
    " WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0;\n";

}  // namespace

ConexoesAtivas ContaConexoes(const QString& isql, const QByteArray& senha, const QString& alvo)
{
    ConexoesAtivas c;
    if (isql.isEmpty()) {
        c.motivo = QStringLiteral("ferramenta isql não localizada");
        return c;
    }
    const SaidaFerramenta s = RodaFerramenta(isql, {QStringLiteral("-q"), QStringLiteral("-b"), alvo}, senha, Consulta);
    if (!s.ok) {
        c.motivo = s.motivo.texto();
        return c;
    }
    static const QRegularExpression marca(QStringLiteral("CONEXOES=(\\d+)"));
    const QRegularExpressionMatch m = marca.match(QString::fromLatin1(s.saida));
    if (!m.hasMatch()) {
        c.motivo = QStringLiteral("o isql não informou o número de conexões");
        return c;
    }
    c.conhecidas = true;
    c.outras = m.captured(1).toInt();
    return c;
}
