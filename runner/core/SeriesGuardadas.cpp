/*
 * Reads and writes a SeriesGuardadas through EstadoExecucao, under subject Metricas and the
 * database's key. It uses one record per kind: Execucao (time, 0/1), one Copia per destination,
 * and Ponto (time, level, bytes). Reading skips records of the wrong shape, and writing replaces
 * the whole set.
 */
#include "SeriesGuardadas.h"

#include "estado/EstadoExecucao.h"

namespace {

const QString Assunto = QStringLiteral("Metricas");
const QString TipoExecucao = QStringLiteral("Execucao");
const QString TipoCopia = QStringLiteral("Copia");
const QString TipoPonto = QStringLiteral("Ponto");

// Always written in UTC, ISO form ending in Z.
QString Momento(const QDateTime& quando) { return quando.toUTC().toString(Qt::ISODate); }

QString Marca(bool ok) { return ok ? QStringLiteral("1") : QStringLiteral("0"); }

// A field that must be a number 0 or more (-1 when it is not).
qint64 Numero(const QString& campo)
{
    bool ok = false;
    const qint64 n = campo.toLongLong(&ok);
    // For example "12" gives 12, while "-3" or "abc" give -1, so the caller rejects both with one
    // >= 0 test.
    return ok && n >= 0 ? n : -1;
}

}  // namespace

SeriesGuardadas LeSeriesGuardadas(const QString& chave, const QString& arquivoConfig)
{
    SeriesGuardadas s;
    const auto registros = EstadoExecucao(arquivoConfig).le(Assunto, QString(), chave);
    for (const RegistroEstado& r : registros.value_or(QList<RegistroEstado>())) {
        // A later Execucao or Ponto record overwrites an earlier one, and copies gather in file
        // order.
        if (r.tipo == TipoExecucao && r.campos.size() == 2) {
            s.ultimaExecucao = QDateTime::fromString(r.campos[0], Qt::ISODate);
            // Any mark other than "1" reads as a failure.
            s.sucesso = r.campos[1] == QLatin1String("1");
        } else if (r.tipo == TipoCopia && r.campos.size() == 2 && !r.campos[0].isEmpty()) {
            s.copias << qMakePair(r.campos[0], r.campos[1] == QLatin1String("1"));
        } else if (r.tipo == TipoPonto && r.campos.size() == 3) {
            const QDateTime quando = QDateTime::fromString(r.campos[0], Qt::ISODate);
            const qint64 nivel = Numero(r.campos[1]);
            const qint64 bytes = Numero(r.campos[2]);
            // Half a point is no point: the file would tell a level with no time.
            if (quando.isValid() && nivel >= 0 && bytes >= 0) {
                s.ultimoPonto = quando;
                s.nivelPonto = int(nivel);
                s.bytesPonto = bytes;
            }
        }
    }
    return s;
}

Resultado<> GravaSeriesGuardadas(const QString& chave, const QString& arquivoConfig, const SeriesGuardadas& s)
{
    QList<RegistroEstado> registros;
    // Copies are written only beside a valid last run.
    if (s.ultimaExecucao.isValid()) {
        registros.append({TipoExecucao, {Momento(s.ultimaExecucao), Marca(s.sucesso)}});
        for (const auto& [alvo, ok] : s.copias)
            registros.append({TipoCopia, {alvo, Marca(ok)}});
    }
    // With no valid point, no Ponto record is written, and reading back gives the defaults -1 and
    // 0.
    if (s.ultimoPonto.isValid())
        registros.append({TipoPonto, {Momento(s.ultimoPonto), QString::number(s.nivelPonto), QString::number(s.bytesPonto)}});
    return EstadoExecucao(arquivoConfig).grava(Assunto, QString(), chave, registros);
}
