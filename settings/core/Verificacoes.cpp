#include "core/Verificacoes.h"

#include "plataforma/Plataforma.h"
#include "verificacoes/TestaAvisos.h"
#include "verificacoes/TestaBanco.h"
#include "verificacoes/TestaConexao.h"
#include "verificacoes/TestaEmail.h"

namespace {

using A = AbaConfiguracao;

const Verificacao Tabela[] = {
    {"banco", "o gbak lê os metadados do banco com a conta SYSDBA", A::Detalhes, "&Testar banco", "BtTestarBanco",
     [](const Configuracao& c) { return TestaBanco(c); }},
    {"email", "envia uma mensagem de teste para o destinatário", A::Email, "&Testar email", "BtTestarEmail",
     [](const Configuracao& c) { return TestaEmail(c); }},
    {"ftp", "envia, confere e apaga um arquivo de teste na pasta do servidor", A::FTP, "&Testar conexão",
     "BtTestarConexao", [](const Configuracao& c) { return TestaConexao(c); }},
    // A relative Metricas folder is the program folder's, as the run takes it.
    {"avisos", "registra um aviso de teste no monitor e grava e apaga um arquivo na pasta de métricas", A::Avisos,
     "&Testar avisos", "BtTestarAvisos", [](const Configuracao& c) { return TestaAvisos(c, PastaPrograma()); }},
};

}  // namespace

std::span<const Verificacao> Verificacoes() { return Tabela; }
