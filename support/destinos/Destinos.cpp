#include "destinos/Destinos.h"

#include "configuracao/Configuracao.h"
#include "destinos/DestinoEmail.h"
#include "destinos/DestinoFtp.h"

namespace {
struct LinhaDestino {
    bool (*configurado)(const Configuracao& cfg);
    std::unique_ptr<Destino> (*cria)(const QString& arquivoConfiguracao, TemposLimite tempos);
};

// In the order of the run: the upload first, then the e-mail.
const LinhaDestino Tabela[] = {
    {[](const Configuracao& cfg) { return !cfg.FTPHost.isEmpty(); },
     [](const QString& arquivo, TemposLimite tempos) -> std::unique_ptr<Destino> {
         return std::make_unique<DestinoFtp>(arquivo, tempos);
     }},
    // EmailAnexo off keeps the archive out of the mail; the account still carries
    // the failure notices.
    {[](const Configuracao& cfg) { return !cfg.EmailDest.isEmpty() && cfg.EmailAnexo; },
     [](const QString& arquivo, TemposLimite tempos) -> std::unique_ptr<Destino> {
         return std::make_unique<DestinoEmail>(arquivo, tempos);
     }},
};
}

ListaDestinos DestinosDe(const Configuracao& cfg, const QString& arquivoConfiguracao, TemposLimite tempos)
{
    ListaDestinos lista;
    for (const LinhaDestino& linha : Tabela)
        if (linha.configurado(cfg))
            lista.push_back(linha.cria(arquivoConfiguracao, tempos));
    return lista;
}
