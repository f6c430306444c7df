/*
 * Keeps the current chain's level 0 name as a single "Cadeia" record under subject "Pontos" in the
 * run state, kept per database place and state key.
 */
#include "procedimento/CadeiaGuardada.h"

#include "procedimento/EstadoExecucao.h"

#include <utility>

namespace {

const QString Assunto = QStringLiteral("Pontos");
const QString TipoCadeia = QStringLiteral("Cadeia");

}

CadeiaGuardada::CadeiaGuardada(QString baseDeDados, QString banco, QString arquivoConfig)
    : baseDeDados_(std::move(baseDeDados)), banco_(std::move(banco)), arquivoConfig_(std::move(arquivoConfig))
{
}

QString CadeiaGuardada::le() const
{
    const auto registros = EstadoExecucao(arquivoConfig_).le(Assunto, baseDeDados_, banco_);
    if (!registros)
        return {};
    // The first "Cadeia" record with exactly one field gives the name; malformed ones are skipped,
    // so an unreadable section reads as a broken chain.
    for (const RegistroEstado& r : *registros)
        if (r.tipo == TipoCadeia && r.campos.size() == 1)
            return r.campos.first();
    return {};
}

Resultado<> CadeiaGuardada::grava(const QString& nivelZero) const
{
    QList<RegistroEstado> registros;
    // An empty name writes the section with no record, which le then reads back as empty.
    if (!nivelZero.isEmpty())
        registros.append({TipoCadeia, {nivelZero}});
    return EstadoExecucao(arquivoConfig_).grava(Assunto, baseDeDados_, banco_, registros);
}
