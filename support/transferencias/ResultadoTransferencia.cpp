#include "transferencias/ResultadoTransferencia.h"

QString TextoDaCopia(const QString& nome, const ResultadoTransferencia& resultado)
{
    if (!resultado.ok)
        return nome + QStringLiteral(": ") + resultado.motivo;
    QString texto = nome + QStringLiteral(" OK");
    for (const QString& nota : resultado.notas)
        texto += QStringLiteral("; ") + nota;
    return texto;
}
