#pragma once
// The durations a scheduled run kept for a database, as estado.ini beside the
// settings file holds them: "Backup=12 Restauracao=30" (only those kept);
// empty when none were.
#include "estado/EstadoExecucao.h"

#include <QString>
#include <QStringList>

inline QString DuracoesGuardadas(const QString& arquivoConfig, const QString& chaveDoBanco)
{
    QStringList textos;
    const auto registros = EstadoExecucao(arquivoConfig).le(QStringLiteral("Duracoes"), QStringLiteral("agendado"), chaveDoBanco);
    for (const RegistroEstado& r : registros.value_or(QList<RegistroEstado>{}))
        textos << r.tipo + QLatin1Char('=') + r.campos.join(QLatin1Char(' '));
    return textos.join(QLatin1Char(' '));
}
