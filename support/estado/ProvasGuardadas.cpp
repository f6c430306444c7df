#include "estado/ProvasGuardadas.h"

#include "estado/EstadoExecucao.h"

#include <utility>

namespace {

const QString Assunto = QStringLiteral("Provas");
const QString TipoUltima = QStringLiteral("Ultima");
const QString TipoCopia = QStringLiteral("Copia");

QString Momento(const QDateTime& quando) { return quando.toUTC().toString(Qt::ISODate); }

QDateTime LeMomento(const QString& texto) { return QDateTime::fromString(texto, Qt::ISODate); }

}

ProvasGuardadas::ProvasGuardadas(QString nomeBanco, QString arquivoConfig)
    : nomeBanco_(std::move(nomeBanco)), arquivoConfig_(std::move(arquivoConfig))
{
}

ProvasDoDestino ProvasGuardadas::le(const QString& identidade) const
{
    ProvasDoDestino provas;
    const auto registros = EstadoExecucao(arquivoConfig_).le(Assunto, identidade, nomeBanco_);
    if (!registros)
        return provas;
    for (const RegistroEstado& r : *registros) {
        if (r.tipo == TipoUltima && !r.campos.isEmpty())
            provas.ultima = LeMomento(r.campos.first());
        // A record cut short or with a moment that does not read is as if the
        // copy had never been proven: it only comes due again.
        else if (r.tipo == TipoCopia && r.campos.size() == 3 && LeMomento(r.campos[2]).isValid())
            provas.copias.append({r.campos[0], r.campos[1], LeMomento(r.campos[2])});
    }
    return provas;
}

Resultado<> ProvasGuardadas::grava(const QString& identidade, const ProvasDoDestino& provas) const
{
    QList<RegistroEstado> registros;
    if (provas.ultima.isValid())
        registros.append({TipoUltima, {Momento(provas.ultima)}});
    for (const ProvaDeCopia& c : provas.copias)
        registros.append({TipoCopia, {c.nome, c.versao, Momento(c.quando)}});
    return EstadoExecucao(arquivoConfig_).grava(Assunto, identidade, nomeBanco_, registros);
}

bool ProvaVencida(const QDateTime& ultima, const QDateTime& agora, int dias)
{
    if (dias <= 0)
        return false;
    if (!ultima.isValid() || ultima > agora)
        return true;
    // Counted in calendar days: a daily run that starts a few seconds earlier than
    // the one that proved would otherwise put the proof off by a whole day.
    return ultima.toLocalTime().date().daysTo(agora.toLocalTime().date()) >= dias;
}
