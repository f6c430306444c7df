/*
 * Builds this machine's context: destinations made from the settings file, the wall clock,
 * RodaProcesso as the runner, and the next-run text from the schedule, with agenda left unset.
 */
#include "core/ContextoZozedad.h"

#include "agendamento/ProximaExecucao.h"
#include "configuracao/Configuracao.h"

#include <QLocale>

ContextoZozedad ContextoDaMaquina(const QString& pastaPrograma, const QString& arquivoConfiguracao)
{
    return {pastaPrograma, arquivoConfiguracao,
            [](const Configuracao& cfg, const QString& arquivo) { return DestinosDe(cfg, arquivo); },
            [] { return QDateTime::currentDateTime(); }, RodaProcesso,
            // As systemd computes it from the database's Horario; nothing when it cannot.
            [arquivoConfiguracao](const QString& banco) {
                const Resultado<QDateTime> proxima = ProximaExecucaoDoBanco({arquivoConfiguracao, banco}, RodaProcesso);
                // A failed lookup gives empty text, which the window reads as not known.
                return proxima ? QLocale().toString(*proxima, QLocale::ShortFormat) : QString();
            },
            {}};
}
