/*
 * Finds a database's next run by running `systemd-analyze calendar` on its times and reading the
 * answer. ProximaExecucao builds the request and runs it through the executor. LeProximaExecucao
 * parses the output into the earliest instant in UTC. ProximaExecucaoDoBanco first reads the
 * database's Horario from its configuration. Each failure is a Falha whose detail is the process's
 * error output or the unparsed answer.
 */
#include "agendamento/ProximaExecucao.h"

#include "agendamento/Horarios.h"
#include "agendamento/UnidadesSystemd.h"

#include <QRegularExpression>

#include <optional>

namespace {

Falha SemResposta(const QString& original)
{
    return Falha{QStringLiteral("Não foi possível calcular a próxima execução com o systemd-analyze."), original, {},
                 TipoFalha::Comum};
}

std::optional<QDateTime> EmUtc(const QString& data)
{
    // The format has no weekday and no zone, because the pattern below captures only the date and
    // time.
    QDateTime quando = QDateTime::fromString(data, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!quando.isValid())
        return std::nullopt;
    // setTimeSpec marks the same wall-clock value as UTC without shifting it, which is right
    // because only UTC lines are passed here.
    quando.setTimeSpec(Qt::UTC);
    return quando;
}

}  // namespace

Resultado<QDateTime> LeProximaExecucao(const QByteArray& saida)
{
    // "    Next elapse: Mon 2026-12-14 02:30:00 -03" then, where the machine's
    // zone is not UTC, "       (in UTC): Mon 2026-12-14 05:30:00 UTC".
    static const QRegularExpression linha(
        QStringLiteral("^\\s*(Next elapse|\\(in UTC\\)):\\s+\\S+\\s+(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})\\s+(\\S+)\\s*$"),
        QRegularExpression::MultilineOption);
    std::optional<QDateTime> maisCedo;
    std::optional<QDateTime> doBloco;  // the block's Next elapse, when in UTC
    // Ends a block. Its UTC instant, if any, replaces maisCedo when it is earlier. The reset keeps
    // one block's value from carrying into the next.
    const auto fechaBloco = [&] {
        if (doBloco && (!maisCedo || *doBloco < *maisCedo))
            maisCedo = doBloco;
        doBloco.reset();
    };
    auto it = linha.globalMatch(QString::fromUtf8(saida));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) == QLatin1String("Next elapse")) {
            fechaBloco();
            // When the zone is not UTC, this line is skipped. The "(in UTC)" line that follows it
            // supplies the block's instant.
            if (m.captured(3) == QLatin1String("UTC"))
                doBloco = EmUtc(m.captured(2));
        } else {
            doBloco = EmUtc(m.captured(2));
        }
    }
    // The last block has no following "Next elapse" line to close it, so it is closed here.
    fechaBloco();
    // No usable block leads to a failure, and the whole trimmed output becomes the detail.
    if (!maisCedo)
        return SemResposta(QString::fromUtf8(saida).trimmed());
    return *maisCedo;
}

Resultado<QDateTime> ProximaExecucao(const QList<QTime>& horarios, const ExecutorDeProcessos& executor)
{
    PedidoProcesso pedido;
    pedido.programa = QStringLiteral("systemd-analyze");
    // One iteration per expression. Each time then gets its own block, and LeProximaExecucao keeps
    // the earliest. Example: with the times 02:30 and 12:30, run at 10:00, the 12:30 block wins.
    pedido.argumentos << QStringLiteral("calendar") << QStringLiteral("--iterations=1");
    for (const QTime& t : horarios)
        pedido.argumentos << ExpressaoCalendario(t);
    pedido.leSaida = true;
    pedido.leErros = true;
    // The words it reads back are its English ones.
    pedido.ambiente.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    pedido.limiteMs = 30000;
    const ResultadoProcesso rodou = executor(pedido);
    // Either the process did not start, in which case the reason it gives is used, or it exited
    // with a non-zero code, in which case its standard error is used.
    if (rodou.codigo != 0)
        return SemResposta(rodou.codigo == ProcessoNaoIniciado ? rodou.motivoNaoIniciado
                                                               : QString::fromLocal8Bit(rodou.erros).trimmed());
    return LeProximaExecucao(rodou.saida);
}

Resultado<QDateTime> ProximaExecucaoDoBanco(const ArquivoDoBanco& fonte, const ExecutorDeProcessos& executor)
{
    const Resultado<QList<QTime>> horarios = LeHorarios(LeConfiguracao(fonte).Horario);
    // A refused Horario returns its own Falha, and systemd-analyze is not run.
    if (!horarios)
        return horarios.falha();
    return ProximaExecucao(*horarios, executor);
}
