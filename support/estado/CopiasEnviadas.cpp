/*
 * Turns the list of sent copies into "Copia" records of the "Enviadas" subject and back, through
 * EstadoExecucao, which finds the section of the place and database. Each copy is two fields: the
 * name and the byte count.
 */
#include "estado/CopiasEnviadas.h"

#include "estado/EstadoExecucao.h"

#include <utility>

namespace {

const QString Assunto = QStringLiteral("Enviadas");
const QString TipoCopia = QStringLiteral("Copia");

}

CopiasEnviadas::CopiasEnviadas(QString nomeBanco, QString arquivoConfig)
    : nomeBanco_(std::move(nomeBanco)), arquivoConfig_(std::move(arquivoConfig))
{
}

std::optional<QList<CopiaEnviada>> CopiasEnviadas::le(const QString& identidade) const
{
    const auto registros = EstadoExecucao(arquivoConfig_).le(Assunto, identidade, nomeBanco_);
    if (!registros)
        return std::nullopt;
    QList<CopiaEnviada> copias;
    for (const RegistroEstado& e : *registros) {
        bool numero = false;
        // A record is kept only when it has exactly two fields and the second parses as an
        // integer. Any other record is skipped, so one hand-edited line loses one copy and the
        // read still succeeds.
        const qint64 tamanho = e.campos.size() == 2 ? e.campos[1].toLongLong(&numero) : -1;
        if (e.tipo == TipoCopia && numero)
            copias.append({e.campos[0], tamanho});
    }
    return copias;
}

Resultado<> CopiasEnviadas::grava(const QString& identidade, const QList<CopiaEnviada>& copias) const
{
    QList<RegistroEstado> registros;
    for (const CopiaEnviada& c : copias)
        registros.append({TipoCopia, {c.nome, QString::number(c.tamanho)}});
    // The whole section is replaced. An empty list still writes a section holding only Identidade
    // and Banco, which le then reads as an empty list rather than nothing.
    return EstadoExecucao(arquivoConfig_).grava(Assunto, identidade, nomeBanco_, registros);
}
