/*
 * Polls a gbak report file through Relogio until its last line is a closing line, until it stops
 * changing, or until the time limit passes. Each look takes the file's size and its last 4096
 * bytes; comparing both catches growth as well as a rewrite of the same size.
 */
#include "gbak/FimDoRelatorio.h"

#include "plataforma/Relogio.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Enough of the end of a report to hold its last line.
constexpr qint64 TamanhoFinal = 4096;

// The end of the file, and its size; size -1 when it is missing or no file.
struct Vista {
    qint64 tamanho = -1;
    QByteArray fim;
    // Two looks at a missing file compare equal (-1 and empty), so a report that never appears
    // counts as unchanged and ends as Parado.
    bool operator==(const Vista& outra) const { return tamanho == outra.tamanho && fim == outra.fim; }
};

Vista Olha(const QString& caminho)
{
    Vista v;
    QFile arquivo(caminho);
    if (!QFileInfo(caminho).isFile() || !arquivo.open(QIODevice::ReadOnly))
        return v;
    v.tamanho = arquivo.size();
    // Files shorter than TamanhoFinal are read from their start.
    arquivo.seek(qMax<qint64>(0, v.tamanho - TamanhoFinal));
    v.fim = arquivo.read(TamanhoFinal);
    return v;
}

}

bool RelatorioTerminado(const QByteArray& relatorio)
{
    const QList<QByteArray> linhas = relatorio.split('\n');
    // Walks from the end, and the first non-blank line decides. toLower lets "adjusting the ONLINE
    // and FORCED WRITES flags" match.
    for (auto l = linhas.crbegin(); l != linhas.crend(); ++l) {
        const QByteArray linha = l->trimmed().toLower();
        if (linha.isEmpty())
            continue;
        return linha.startsWith("gbak:closing file, committing, and finishing")
            || linha.startsWith("gbak:finishing, closing, and going home")
            || linha.startsWith("gbak:adjusting the online and forced writes flags")
            || linha.contains("exiting before completion due to errors");
    }
    return false;
}

FimRelatorio AguardaFimDoRelatorio(const QString& caminho, Relogio& relogio, const EsperaRelatorio& espera)
{
    const qint64 inicio = relogio.milissegundos();
    Vista anterior = Olha(caminho);
    qint64 mudou = inicio;  // when the report last looked different
    for (;;) {
        // Checked before any sleep, so a report that is already whole returns at once.
        if (RelatorioTerminado(anterior.fim))
            return FimRelatorio::Terminado;
        const qint64 agora = relogio.milissegundos();
        // With the defaults (intervalo 100, estavel 500), a report that never changes is taken as
        // Parado after five sleeps, long before the 5000 ms limit.
        if (agora - mudou >= espera.estavel)
            return FimRelatorio::Parado;
        if (agora - inicio >= espera.limite)
            return FimRelatorio::Esgotado;
        relogio.dorme(espera.intervalo);
        const Vista atual = Olha(caminho);
        // The stability clock restarts from the time of the look that saw the change.
        if (!(atual == anterior))
            mudou = relogio.milissegundos();
        anterior = atual;
    }
}
