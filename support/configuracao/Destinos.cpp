/*
 * Turns the settings into the run's list of destinations and into the places those destinations
 * keep archives. ParaCadaLinha walks the destination table and pairs each row with its settings
 * struct in `cfg`. ContextoDoBanco builds the context that every destination shares, and
 * DestinosDe builds each configured row's destination from that context.
 */
#include "configuracao/Destinos.h"

#include "configuracao/Configuracao.h"
#include "destinos/TabelaDestinos.h"

namespace {

// Calls `f(linha, ajustes)` for each row of the table, in its order, with the
// settings struct the row's destination is built from.
template <typename F>
void ParaCadaLinha(const Configuracao& cfg, F&& f)
{
// Each table name `Nome` yields both the row function LinhaDestino##Nome and the member cfg.Nome,
// so a row and its settings struct must carry the same name.
#define VAULTRUN_LINHA(Nome) f(LinhaDestino##Nome(), cfg.Nome);
    VAULTRUN_DESTINOS(VAULTRUN_LINHA)
#undef VAULTRUN_LINHA
}

}  // namespace

ContextoDestino ContextoDoBanco(const Configuracao& cfg, const QString& arquivoConfiguracao, TemposLimite tempos)
{
    ContextoDestino c;
    c.retencao.nomeBanco = NomeBanco(cfg.Origem);
    c.retencao.diarios = cfg.ManterDiarios;
    c.retencao.semanais = cfg.ManterSemanais;
    c.retencao.mensais = cfg.ManterMensais;
    c.retencao.horasPontos = cfg.ManterPontos;
    c.arquivoConfiguracao = arquivoConfiguracao;
    c.tempos = tempos;
    return c;
}

QStringList LugaresDosDestinos(const Configuracao& cfg)
{
    QStringList lugares;
    ParaCadaLinha(cfg, [&](const auto& linha, const auto& ajustes) {
        // A row with a null `lugar` (a mailbox) adds no place, even when it is configured.
        if (linha.lugar && linha.configurado(ajustes))
            lugares << linha.lugar(ajustes);
    });
    return lugares;
}

ListaDestinos DestinosDe(const Configuracao& cfg, const QString& arquivoConfiguracao, TemposLimite tempos)
{
    const ContextoDestino contexto = ContextoDoBanco(cfg, arquivoConfiguracao, tempos);
    ListaDestinos lista;
    // The table is walked twice: first the rows with depoisDosEnvios false, then those with it
    // true. Each pass keeps table order, so the e-mail always comes after every upload.
    for (const bool depois : {false, true})
        ParaCadaLinha(cfg, [&](const auto& linha, const auto& ajustes) {
            if (linha.depoisDosEnvios == depois && linha.configurado(ajustes))
                lista.push_back(linha.cria(ajustes, contexto));
        });
    return lista;
}
