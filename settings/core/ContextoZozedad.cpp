#include "core/ContextoZozedad.h"

#include "configuracao/Configuracao.h"

ContextoZozedad ContextoDaMaquina(const QString& pastaPrograma, const QString& arquivoConfiguracao)
{
    return {pastaPrograma, arquivoConfiguracao,
            [](const Configuracao& cfg, const QString& arquivo) { return DestinosDe(cfg, arquivo); },
            [] { return QDateTime::currentDateTime(); }, RodaProcesso, {}};
}
