#include "destinos/Destinos.h"

#include "configuracao/Configuracao.h"
#include "destinos/DestinoEmail.h"
#include "destinos/DestinoFtp.h"
#include "destinos/DestinoS3.h"

namespace {
struct LinhaDestino {
    bool (*configurado)(const Configuracao& cfg);
    std::unique_ptr<Destino> (*cria)(const QString& arquivoConfiguracao, TemposLimite tempos);
};

// In the order of the run: the uploads first (FTP, then object storage), then
// the e-mail.
const LinhaDestino Tabela[] = {
    {[](const Configuracao& cfg) { return !cfg.Ftp.FTPHost.isEmpty(); },
     [](const QString& arquivo, TemposLimite tempos) -> std::unique_ptr<Destino> {
         return std::make_unique<DestinoFtp>(arquivo, tempos);
     }},
    {[](const Configuracao& cfg) { return !cfg.S3.S3Bucket.trimmed().isEmpty(); },
     [](const QString& arquivo, TemposLimite tempos) -> std::unique_ptr<Destino> {
         return std::make_unique<DestinoS3>(arquivo, tempos);
     }},
    // EmailAnexo off keeps the archive out of the mail; the account still carries
    // the failure notices.
    {[](const Configuracao& cfg) { return !cfg.Email.EmailDest.isEmpty() && cfg.Email.EmailAnexo; },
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
