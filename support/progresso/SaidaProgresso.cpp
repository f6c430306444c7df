#include "progresso/SaidaProgresso.h"

#include "nucleo/Tempo.h"

QString TextoContagem(const QString& etapa, int decorridos, int esperados)
{
    // A duration edited by hand may be negative: nothing to count down from.
    if (esperados > 0 && decorridos < esperados)
        return etapa + QStringLiteral("Restando: ") + FormataTempo(esperados - decorridos);
    return etapa + QStringLiteral("Medindo: ") + FormataTempo(decorridos);
}
