/*
 * Reads and writes two kinds of record through EstadoExecucao, each keyed by a subject, an
 * identity and the database name, opening a fresh state object on every call. The database's
 * figures (subject Figuras, empty identity) are one record per figure: le fills only the types it
 * knows and leaves defaults for the rest, and grava rebuilds the whole list from a FigurasDoBanco.
 * A place's last copy (subject Envios) is one "Ultimo" moment per identity.
 */
#include "estado/FigurasGuardadas.h"

#include "estado/EstadoExecucao.h"

#include <utility>

namespace {

const QString AssuntoFiguras = QStringLiteral("Figuras");
const QString AssuntoEnvios = QStringLiteral("Envios");
const QString TipoSucesso = QStringLiteral("Sucesso");
const QString TipoTamanho = QStringLiteral("Tamanho");
const QString TipoBackup = QStringLiteral("Backup");
const QString TipoRestauracao = QStringLiteral("Restauracao");
const QString TipoUltimo = QStringLiteral("Ultimo");

// Converted to UTC before formatting, so a local moment and its UTC equal give the same text and
// read back as the same instant.
QString Momento(const QDateTime& quando) { return quando.toUTC().toString(Qt::ISODate); }

// The number of a record of one field; `padrao` when missing or unreadable.
qint64 Numero(const RegistroEstado& r, qint64 padrao)
{
    // A missing field is an empty string, which does not parse, so `ok` stays false.
    bool ok = false;
    const qint64 n = r.campos.value(0).toLongLong(&ok);
    // A negative number falls back to `padrao` as well, so a stored -5 reads as 0 bytes or as -1,
    // never measured.
    return ok && n >= 0 ? n : padrao;
}

}

FigurasGuardadas::FigurasGuardadas(QString nomeBanco, QString arquivoConfig)
    : nomeBanco_(std::move(nomeBanco)), arquivoConfig_(std::move(arquivoConfig))
{
}

FigurasDoBanco FigurasGuardadas::le() const
{
    FigurasDoBanco f;
    const auto registros = EstadoExecucao(arquivoConfig_).le(AssuntoFiguras, QString(), nomeBanco_);
    // A failed read gives no records, and then the defaults: no success, size 0, both times -1. A
    // repeated type overwrites the earlier one.
    for (const RegistroEstado& r : registros.value_or(QList<RegistroEstado>())) {
        if (r.tipo == TipoSucesso)
            f.ultimoSucesso = QDateTime::fromString(r.campos.value(0), Qt::ISODate);
        else if (r.tipo == TipoTamanho)
            f.tamanhoArquivo = Numero(r, 0);
        else if (r.tipo == TipoBackup)
            f.milissegundosBackup = Numero(r, -1);
        else if (r.tipo == TipoRestauracao)
            f.milissegundosRestauracao = Numero(r, -1);
    }
    return f;
}

Resultado<> FigurasGuardadas::grava(const FigurasDoBanco& f) const
{
    QList<RegistroEstado> registros;
    // An invalid moment writes no Sucesso record, which le reads back as invalid; the size is
    // written even when it is 0.
    if (f.ultimoSucesso.isValid())
        registros.append({TipoSucesso, {Momento(f.ultimoSucesso)}});
    registros.append({TipoTamanho, {QString::number(f.tamanhoArquivo)}});
    // -1 is left out rather than stored, and le's -1 default brings it back.
    if (f.milissegundosBackup >= 0)
        registros.append({TipoBackup, {QString::number(f.milissegundosBackup)}});
    if (f.milissegundosRestauracao >= 0)
        registros.append({TipoRestauracao, {QString::number(f.milissegundosRestauracao)}});
    return EstadoExecucao(arquivoConfig_).grava(AssuntoFiguras, QString(), nomeBanco_, registros);
}

QDateTime FigurasGuardadas::ultimoEnvio(const QString& identidade) const
{
    const auto registros = EstadoExecucao(arquivoConfig_).le(AssuntoEnvios, identidade, nomeBanco_);
    // The first Ultimo record is returned; a failed read or no such record gives an invalid
    // moment.
    for (const RegistroEstado& r : registros.value_or(QList<RegistroEstado>()))
        if (r.tipo == TipoUltimo)
            return QDateTime::fromString(r.campos.value(0), Qt::ISODate);
    return {};
}

Resultado<> FigurasGuardadas::gravaEnvio(const QString& identidade, const QDateTime& quando) const
{
    return EstadoExecucao(arquivoConfig_).grava(AssuntoEnvios, identidade, nomeBanco_, {{TipoUltimo, {Momento(quando)}}});
}
