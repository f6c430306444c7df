/*
 * Turns gbak's elapsed and expected seconds into countdown text, and thins download byte counts so
 * a SaidaProgresso hears each further step, not every packet.
 */
#include "progresso/SaidaProgresso.h"

#include "nucleo/Tempo.h"

#include <algorithm>

Contagem ContagemDe(int decorridos, int esperados)
{
    // A duration edited by hand may be negative: nothing to count down from.
    return esperados > 0 && decorridos < esperados ? Contagem::Restando : Contagem::Medindo;
}

QString TextoContagem(const QString& etapa, int decorridos, int esperados)
{
    if (ContagemDe(decorridos, esperados) == Contagem::Restando)
        return etapa + QStringLiteral("Restando: ") + FormataTempo(esperados - decorridos);
    return etapa + QStringLiteral("Medindo: ") + FormataTempo(decorridos);
}

std::function<void(qint64)> BytesRecebidos(SaidaProgresso& progresso, qint64 total)
{
    // A hundredth of the total, at least one byte, or 1 MiB when the total is unknown: 250000
    // bytes steps by 2500.
    const qint64 passo = total > 0 ? std::max<qint64>(total / 100, 1) : qint64(1) << 20;
    return [&progresso, total, passo, contado = qint64(0)](qint64 recebidos) mutable {
        // The call reaching the total always passes.
        if (recebidos - contado < passo && recebidos != total)
            return;
        contado = recebidos;
        progresso.bytes(recebidos, std::max(total, recebidos));
    };
}
