#pragma once
// A destination as a run builds it: from the settings a CONFIG.ini holds now,
// once; a change to the file afterwards is for the next one built.
#include "configuracao/Configuracao.h"
#include "configuracao/Destinos.h"
#include "destinos/TabelaDestinos.h"

#include <memory>
#include <type_traits>

template <typename D>
std::unique_ptr<D> DestinoDoArquivo(const QString& arquivo, TemposLimite tempos = {},
                                    std::function<QDateTime()> agora = {})
{
    const Configuracao cfg = LeConfiguracao(arquivo);
    ContextoDestino contexto = ContextoDoBanco(cfg, arquivo, tempos);
    contexto.agora = std::move(agora);
    if constexpr (std::is_same_v<D, DestinoFtp>)
        return std::make_unique<D>(cfg.Ftp, contexto);
    else if constexpr (std::is_same_v<D, DestinoS3>)
        return std::make_unique<D>(cfg.S3, contexto);
    else
        return std::make_unique<D>(cfg.Email, contexto);
}
