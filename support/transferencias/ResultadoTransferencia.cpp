/*
 * Builds the texts of transfer outcomes: a failure told as one step of something larger, and a
 * destination's part of the run log line.
 */
#include "transferencias/ResultadoTransferencia.h"

Falha Precedida(const QString& prefixo, const Falha& falha)
{
    Falha f = falha;
    // With no sentence of its own, the prefix and the server's reply become the sentence, and
    // original is cleared so the reply is held once.
    if (f.frase.isEmpty()) {
        f.frase = prefixo + f.original;
        f.original.clear();
    }
    else
        f.frase = prefixo + f.frase;
    return f;
}

QString TextoDaCopia(const QString& nome, const ResultadoTransferencia& resultado)
{
    if (!resultado)
        return nome + QStringLiteral(": ") + resultado.falha().texto();
    QString texto = nome + QStringLiteral(" OK");
    if (const int n = resultado->mantidasPeloBloqueio; n > 0)
        texto += n == 1 ? QStringLiteral("; 1 cópia mantida pelo bloqueio")
                        : QStringLiteral("; %1 cópias mantidas pelo bloqueio").arg(n);
    for (const QString& nota : resultado->notas)
        texto += QStringLiteral("; ") + nota;
    return texto;
}
