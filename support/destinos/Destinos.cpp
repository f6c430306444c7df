#include "destinos/Destinos.h"

#include "configuracao/Configuracao.h"
#include "destinos/TabelaDestinos.h"

#include <algorithm>

// Each destination's row, defined beside its class (support/destinos/Destino*.cpp).
#define VAULTRUN_DECLARA(Nome) LinhaDestino LinhaDestino##Nome();
VAULTRUN_DESTINOS(VAULTRUN_DECLARA)
#undef VAULTRUN_DECLARA

ListaDestinos DestinosDe(const Configuracao& cfg, const QString& arquivoConfiguracao, TemposLimite tempos)
{
    static const LinhaDestino tabela[] = {
#define VAULTRUN_LINHA(Nome) LinhaDestino##Nome(),
        VAULTRUN_DESTINOS(VAULTRUN_LINHA)
#undef VAULTRUN_LINHA
    };
    ListaDestinos lista;
    for (const bool depois : {false, true})
        for (const LinhaDestino& linha : tabela)
            if (linha.depoisDosEnvios == depois && linha.configurado(cfg))
                lista.push_back(linha.cria(arquivoConfiguracao, tempos));
    return lista;
}
