/*
 * Picks whole chains of recovery points to delete: CadeiasDe groups the points, and each chain but
 * the last goes unless it is recent or holds the protected name.
 */
#include "retencao/PontosAApagar.h"

#include <algorithm>

QList<NomeArquivo> PontosAApagar(const QList<NomeArquivo>& pontos, int horas, const QDateTime& agora,
                                 const QString& protegido)
{
    QList<NomeArquivo> apagar;
    if (horas <= 0)
        return apagar;
    const QList<QList<NomeArquivo>> cadeias = CadeiasDe(pontos);
    // horas 24 gives a limit 86400 seconds before agora.
    const QDateTime limite = agora.addSecs(-qint64(horas) * 3600);
    // Stopping one short leaves the last chain out, however old.
    for (qsizetype i = 0; i + 1 < cadeias.size(); ++i) {
        const QList<NomeArquivo>& cadeia = cadeias.at(i);
        // A moment exactly at the limit keeps the chain.
        const bool recente = cadeia.last().momento >= limite;
        const bool protegida = !protegido.isEmpty()
            && std::any_of(cadeia.cbegin(), cadeia.cend(), [&](const NomeArquivo& n) { return n.nome == protegido; });
        if (!recente && !protegida)
            apagar << cadeia;
    }
    return apagar;
}
