/*
 * Builds, once, the table of setting tests that the window's buttons and the command line share.
 * The database test comes first, then each destination's own row in DeclaracoesDosDestinos order,
 * then the notices test.
 */
#include "core/Verificacoes.h"

#include "destinos/DeclaracoesDestinos.h"
#include "verificacoes/TestaAvisos.h"
#include "verificacoes/TestaBanco.h"

#include <vector>

namespace {

using A = AbaConfiguracao;

const Verificacao Banco = {
    "banco", "o gbak lê os metadados do banco com a conta SYSDBA", A::Detalhes, "&Testar banco", "BtTestarBanco",
    [](const Configuracao& c, const QString&) { return TestaBanco(c); }};

// A relative Metricas folder is the program folder's, as the run takes it.
const Verificacao Avisos = {
    "avisos", "registra um aviso de teste no monitor e grava e apaga um arquivo na pasta de métricas", A::Avisos,
    "&Testar avisos", "BtTestarAvisos", [](const Configuracao& c, const QString& pastaPrograma) { return TestaAvisos(c, pastaPrograma); }};

}  // namespace

// The database's test, each destination's, the notices'.
std::span<const Verificacao> Verificacoes()
{
    // A function-local static is built on the first call, so the returned span points into storage
    // that lives as long as the program.
    static const std::vector<Verificacao> tabela = [] {
        std::vector<Verificacao> v{Banco};
        for (const DeclaracaoDestino& destino : DeclaracoesDosDestinos())
            v.push_back(destino.teste());
        v.push_back(Avisos);
        return v;
    }();
    return tabela;
}
