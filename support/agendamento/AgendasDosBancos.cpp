/*
 * Reads each database of a CONFIG.ini into an AgendaDoBanco. Horario and Incremental are checked
 * separately, so a refusal of one still leaves the other schedule in use. Each refusal becomes a
 * Falha whose sentence names the database's instance.
 */
#include "agendamento/AgendasDosBancos.h"

#include "agendamento/Horarios.h"
#include "agendamento/IntervaloPontos.h"
#include "ini/Bancos.h"
#include "configuracao/Configuracao.h"

QString InstanciaDoBanco(const QString& banco)
{
    return banco.isEmpty() ? QString::fromLatin1(NomeBancoPrincipal) : banco;
}

QList<AgendaDoBanco> AgendasDoArquivo(const QString& arquivo)
{
    QList<AgendaDoBanco> agendas;
    for (const QString& banco : BancosDoArquivo(arquivo)) {
        // Starts with no times, no refusals and no recovery points. Only the checks below fill
        // them in.
        AgendaDoBanco agenda{banco, InstanciaDoBanco(banco), {}, std::nullopt, 0, std::nullopt};
        const Configuracao cfg = LeConfiguracao(ArquivoDoBanco{arquivo, banco});
        const Resultado<QList<QTime>> horarios = LeHorarios(cfg.Horario);
        if (horarios)
            agenda.horarios = *horarios;
        else
            agenda.recusa = Falha{QStringLiteral("Base %1: %2").arg(agenda.instancia, horarios.falha().frase), {}, {},
                                  TipoFalha::Comum};
        // A value the configuration reader itself refused (Recusado) is reported before the
        // interval rule is checked. Either refusal leaves pontos at 0.
        if (const ValorRecusado* recusado = cfg.Recusado(QLatin1StringView("Incremental")))
            agenda.recusaPontos = Falha{QStringLiteral("Base %1: %2").arg(agenda.instancia, recusado->frase), {}, {},
                                        TipoFalha::Comum};
        else if (const Resultado<int> pontos = LeIntervaloPontos(cfg.Incremental))
            agenda.pontos = *pontos;
        else
            agenda.recusaPontos = Falha{QStringLiteral("Base %1: %2").arg(agenda.instancia, pontos.falha().frase), {}, {},
                                        TipoFalha::Comum};
        agendas.append(std::move(agenda));
    }
    return agendas;
}
