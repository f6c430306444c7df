#include "gbak/VeredictoGbak.h"

#include "gbak/RelatorioGbak.h"

VeredictoGbak JulgaGbak(const QString& caminhoRelatorio, const ResultadoGbak& r)
{
    VeredictoGbak v;
    const std::optional<QByteArray> relatorio = LeRelatorio(caminhoRelatorio);
    v.temRelatorio = relatorio.has_value();
    v.relatorio = relatorio.value_or(QByteArray());
    // A report cut short by a crash holds no error line: the exit code says it.
    v.ok = v.temRelatorio && r.saida == 0 && !RelatorioTemErro(v.relatorio);
    if (!v.ok)
        v.motivo = MotivoDaFalha(v.relatorio, r.erros, r.saida).texto();
    if (!v.ok && v.motivo.isEmpty() && !v.temRelatorio)
        v.motivo = QStringLiteral("O gbak não gerou o registro %1.").arg(caminhoRelatorio);
    return v;
}
