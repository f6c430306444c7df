/*
 * Keeps a backup chain's level-zero name and the mark of its archive (byte count and SHA-256) as
 * records under the subject "Pontos" in EstadoExecucao, for one baseDeDados and banco, through the
 * config file. le reads the records back into a CadeiaRegistrada, and grava writes one out.
 */
#include "estado/CadeiaGuardada.h"

#include "estado/EstadoExecucao.h"

#include <QRegularExpression>

#include <utility>

namespace {

const QString Assunto = QStringLiteral("Pontos");
const QString TipoCadeia = QStringLiteral("Cadeia");
const QString TipoArquivo = QStringLiteral("Arquivo");

std::optional<MarcaArquivo> LeMarca(const QStringList& campos)
{
    // The hash must be exactly 64 lowercase hex digits. The \A and \z anchors allow nothing before
    // or after it.
    static const QRegularExpression hex(QStringLiteral("\\A[0-9a-f]{64}\\z"));
    if (campos.size() != 2 || !hex.match(campos.at(1)).hasMatch())
        return std::nullopt;
    bool ok = false;
    // For example, the fields 1024 and a valid hash give a mark; a size of "-1" or "abc" gives
    // none.
    const qint64 bytes = campos.at(0).toLongLong(&ok);
    if (!ok || bytes < 0)
        return std::nullopt;
    return MarcaArquivo{bytes, campos.at(1).toLatin1()};
}

}

CadeiaGuardada::CadeiaGuardada(QString baseDeDados, QString banco, QString arquivoConfig)
    : baseDeDados_(std::move(baseDeDados)), banco_(std::move(banco)), arquivoConfig_(std::move(arquivoConfig))
{
}

CadeiaRegistrada CadeiaGuardada::le() const
{
    const auto registros = EstadoExecucao(arquivoConfig_).le(Assunto, baseDeDados_, banco_);
    // A failed read gives an empty chain, the same as when nothing is stored.
    if (!registros)
        return {};
    CadeiaRegistrada cadeia;
    for (const RegistroEstado& r : *registros) {
        // A later record overwrites an earlier one, and an invalid Arquivo record resets the mark
        // to none.
        if (r.tipo == TipoCadeia && r.campos.size() == 1)
            cadeia.nivelZero = r.campos.first();
        else if (r.tipo == TipoArquivo)
            cadeia.arquivo = LeMarca(r.campos);
    }
    if (cadeia.vazia())
        return {};
    return cadeia;
}

Resultado<> CadeiaGuardada::grava(const CadeiaRegistrada& cadeia) const
{
    QList<RegistroEstado> registros;
    // An empty chain writes no records, and the mark is written only together with a chain.
    if (!cadeia.vazia()) {
        registros.append({TipoCadeia, {cadeia.nivelZero}});
        if (cadeia.arquivo)
            registros.append(
                {TipoArquivo, {QString::number(cadeia.arquivo->bytes), QString::fromLatin1(cadeia.arquivo->sha256)}});
    }
    return EstadoExecucao(arquivoConfig_).grava(Assunto, baseDeDados_, banco_, registros);
}
