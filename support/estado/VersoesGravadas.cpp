/*
 * Reads and writes the record of versions this program stored at one place, as typed records under
 * the subject Gravadas. le turns the records back into lists and skips any whose field count does
 * not match its type. grava writes the flag and the three lists from a RegistroVersoes, and le
 * reads them back into equal values.
 */
#include "estado/VersoesGravadas.h"

#include "estado/EstadoExecucao.h"

#include <utility>

namespace {

const QString Assunto = QStringLiteral("Gravadas");
const QString TipoVersao = QStringLiteral("Versao");
const QString TipoMarca = QStringLiteral("Marca");
const QString TipoSuperada = QStringLiteral("Superada");
const QString TipoCobre = QStringLiteral("Cobre");
// The single field of a Cobre record.
const QString CobrePontos = QStringLiteral("pontos");

}

VersoesGravadas::VersoesGravadas(QString nomeBanco, QString arquivoConfig)
    : nomeBanco_(std::move(nomeBanco)), arquivoConfig_(std::move(arquivoConfig))
{
}

std::optional<RegistroVersoes> VersoesGravadas::le(const QString& identidade) const
{
    const auto registros = EstadoExecucao(arquivoConfig_).le(Assunto, identidade, nomeBanco_);
    // Nothing here, not an empty record, marks a place never met.
    if (!registros)
        return std::nullopt;
    RegistroVersoes r;
    // The struct defaults to true; a kept record without Cobre pontos is an older one, so it reads
    // false and its points are adopted once.
    r.pontos = false;
    for (const RegistroEstado& e : *registros) {
        if (e.tipo == TipoVersao && e.campos.size() == 3)
            r.versoes.append({e.campos[0], e.campos[1], e.campos[2].toLatin1()});
        else if (e.tipo == TipoMarca && e.campos.size() == 2)
            r.marcas.append({e.campos[0], e.campos[1]});
        else if (e.tipo == TipoSuperada && e.campos.size() == 2)
            r.superadas.append({e.campos[0], e.campos[1]});
        else if (e.tipo == TipoCobre && e.campos == QStringList{CobrePontos})
            r.pontos = true;
    }
    return r;
}

Resultado<> VersoesGravadas::grava(const QString& identidade, const RegistroVersoes& r) const
{
    QList<RegistroEstado> registros;
    // Written only when true, so a record that still lacks it keeps reading as one from before
    // points were covered.
    if (r.pontos)
        registros.append({TipoCobre, {CobrePontos}});
    for (const VersaoGravada& v : r.versoes)
        registros.append({TipoVersao, {v.nome, v.versao, QString::fromLatin1(v.etag)}});
    for (const MarcaAceita& m : r.marcas)
        registros.append({TipoMarca, {m.nome, m.versao}});
    for (const VersaoSuperada& v : r.superadas)
        registros.append({TipoSuperada, {v.nome, v.versao}});
    return EstadoExecucao(arquivoConfig_).grava(Assunto, identidade, nomeBanco_, registros);
}
