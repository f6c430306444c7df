#include "transferencias/ResultadoTransferencia.h"

QString TextoDaCopia(const QString& nome, const ResultadoTransferencia& resultado)
{
    if (!resultado.ok)
        return nome + QStringLiteral(": ") + resultado.motivo;
    QString texto = nome + QStringLiteral(" OK");
    if (const int n = resultado.mantidasPeloBloqueio; n > 0)
        texto += n == 1 ? QStringLiteral("; 1 cópia mantida pelo bloqueio")
                        : QStringLiteral("; %1 cópias mantidas pelo bloqueio").arg(n);
    for (const QString& nota : resultado.notas)
        texto += QStringLiteral("; ") + nota;
    return texto;
}
