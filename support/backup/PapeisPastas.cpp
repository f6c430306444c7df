/*
 * Assigns each backup step its folder according to which of D, L and R are given; any other
 * combination returns every folder empty and both move flags false.
 */
#include "backup/PapeisPastas.h"

PapeisPastas DefinePapeis(const QString& destino, const QString& log, const QString& rede, const QString& pastaPrograma)
{
    const bool d = !destino.isEmpty(), l = !log.isEmpty(), r = !rede.isEmpty();
    PapeisPastas p;
    if (d && !l && !r) {
        p.pastaGbak = p.pastaObservada = p.pastaArquivo = p.pastaDestino = destino;
    } else if (!d && l && !r) {
        p.pastaGbak = p.pastaObservada = p.pastaArquivo = pastaPrograma;
        p.pastaDestino = log;
        p.moveDepois = true;
    } else if (l && r && (!d || destino == rede)) {
        p.pastaGbak = log;
        p.pastaObservada = p.pastaArquivo = p.pastaDestino = rede;
    } else if (d && l && r) {
        p.pastaGbak = log;
        p.pastaObservada = rede;
        p.pastaArquivo = p.pastaDestino = destino;
        // The backup is read through the share R, but the archive belongs in D, so the backup is
        // copied there before compressing.
        p.moveAntes = true;
    }
    return p;
}
