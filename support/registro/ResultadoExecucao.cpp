/*
 * Turns a run's result into one compact JSON object and back, and words its parts for people.
 * ResultadoEmJson writes each field, maps the enums through NomesTipos and NomesAvisos, and adds a
 * readable "texto" made by TextoAviso, TextoProva and TextoAlarme. ResultadoDeJson reads such a
 * line back. It rejects the whole line when the verdict, the type, the exit code or a warning's
 * kind is not one it knows, and it rebuilds each failure from "ok" and "motivo" alone. The two
 * tables are the only place where JSON names are tied to enum values.
 */
#include "registro/ResultadoExecucao.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace {

// A TipoDesfecho left out of this table is written with no "tipo", and a line without one is
// refused on reading.
const std::array<std::pair<TipoDesfecho, QLatin1StringView>, 7> NomesTipos{{
    {TipoDesfecho::Sucesso, QLatin1StringView("sucesso")},
    {TipoDesfecho::OutraExecucao, QLatin1StringView("outra-execucao")},
    {TipoDesfecho::Verificacao, QLatin1StringView("verificacao")},
    {TipoDesfecho::Backup, QLatin1StringView("backup")},
    {TipoDesfecho::Interrompida, QLatin1StringView("interrompida")},
    {TipoDesfecho::Ponto, QLatin1StringView("ponto")},
    {TipoDesfecho::PontoAdiado, QLatin1StringView("ponto-adiado")},
}};

// A warning kind left out of this table is skipped on writing, and an unknown name makes reading
// refuse the line.
const std::array<std::pair<TipoAviso, QLatin1StringView>, 3> NomesAvisos{{
    {TipoAviso::Email, QLatin1StringView("email")},
    {TipoAviso::Monitor, QLatin1StringView("monitor")},
    {TipoAviso::Metricas, QLatin1StringView("metricas")},
}};

// A count that may be unknown (-1): null then.
QJsonValue Contagem(qint64 n) { return n < 0 ? QJsonValue() : QJsonValue(n); }

// A missing, null or non-number value reads as -1 (unknown); a fractional number is truncated.
qint64 LeContagem(const QJsonValue& v) { return v.isDouble() ? qint64(v.toDouble()) : -1; }

// A status's "ok" and "motivo" as the failure they stand for: the sentence as
// written (the line keeps no apart original), none when it went.
std::optional<Falha> FalhaLida(const QJsonObject& o)
{
    // A missing "ok" reads as false, so an entry without it counts as a failure with an empty
    // sentence.
    if (o.value(QStringLiteral("ok")).toBool())
        return std::nullopt;
    // Only the sentence survives the round trip, as a Comum failure; the failure's other parts are
    // not stored in the line.
    return Falha{o.value(QStringLiteral("motivo")).toString(), {}, {}, TipoFalha::Comum};
}

}

QString TextoAviso(const StatusAviso& s)
{
    // A successful email still gets a sentence; a successful monitor or metrics call gives empty
    // text.
    switch (s.aviso) {
    case TipoAviso::Email:
        return s.ok() ? QStringLiteral("Aviso por email enviado") : QStringLiteral("Aviso por email: ") + s.motivo();
    case TipoAviso::Monitor:
        return s.ok() ? QString() : QStringLiteral("Monitor: ") + s.motivo();
    case TipoAviso::Metricas:
        return s.ok() ? QString() : QStringLiteral("Métricas: ") + s.motivo();
    }
    return {};
}

QString TextoProva(const StatusProva& s)
{
    const QString prova = QStringLiteral("Prova remota ") + s.destino;
    // Example: destination "FTP" gives "Prova remota FTP OK" or "Prova remota FTP: " followed by
    // the reason.
    return s.ok() ? prova + QStringLiteral(" OK") : prova + QStringLiteral(": ") + s.motivo();
}

QString TextoAlarme(const AlarmeAdulteracao& a)
{
    // Only exactly 1 takes the singular.
    const auto quantas = [](int n, const char* uma, const char* varias) {
        return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? uma : varias);
    };
    QStringList partes;
    if (a.ocultas > 0)
        partes << quantas(a.ocultas, "cópia oculta por uma marca de remoção", "cópias ocultas por marcas de remoção");
    // After an earlier part, the shorter wording avoids repeating "cópia(s)": "2 cópias ocultas
    // por marcas de remoção e 1 sobrescrita por outra versão que este programa não gravou".
    if (a.sobrescritas > 0)
        partes << (partes.isEmpty()
                       ? quantas(a.sobrescritas, "cópia sobrescrita por outra versão que este programa não gravou",
                                 "cópias sobrescritas por outras versões que este programa não gravou")
                       : quantas(a.sobrescritas, "sobrescrita por outra versão que este programa não gravou",
                                 "sobrescritas por outras versões que este programa não gravou"));
    if (a.alheias > 0)
        partes << quantas(a.alheias, "cópia que este programa não gravou", "cópias que este programa não gravou");
    // What was sent to a place without versions is gone or changed: named, as
    // nothing at the place keeps the original to point a person to.
    const auto nomes = [](const QStringList& l) { return QStringLiteral(" (") + l.join(QStringLiteral(", ")) + QLatin1Char(')'); };
    QStringList enviadas;
    if (!a.ausentes.isEmpty())
        enviadas << (a.ausentes.size() == 1 ? QStringLiteral("1 cópia enviada por este programa não está mais no servidor")
                                            : QStringLiteral("%1 cópias enviadas por este programa não estão mais no servidor")
                                                  .arg(a.ausentes.size()))
                        + nomes(a.ausentes);
    if (!a.alteradas.isEmpty()) {
        // The same shortening applies to changed copies when missing ones were already named.
        const bool primeira = enviadas.isEmpty();
        const QString quem = a.alteradas.size() == 1
            ? (primeira ? QStringLiteral("1 cópia enviada por este programa está") : QStringLiteral("1 está"))
            : (primeira ? QStringLiteral("%1 cópias enviadas por este programa estão") : QStringLiteral("%1 estão")).arg(a.alteradas.size());
        enviadas << quem + QStringLiteral(" com outro tamanho no servidor") + nomes(a.alteradas);
    }
    // With only sent-copy problems, the text is just those, joined by " e ", with no note on
    // versions and no listing hint.
    if (partes.isEmpty())
        return a.destino + QStringLiteral(": ") + enviadas.join(QStringLiteral(" e "));
    QString texto = a.destino + QStringLiteral(": ");
    // The first part takes no separator, the last takes " e " and the others ", ". Example:
    // ocultas 2, sobrescritas 1, alheias 3 gives "…ocultas…, 1 sobrescrita… e 3 cópias que este
    // programa não gravou".
    for (qsizetype i = 0; i < partes.size(); ++i)
        texto += (i == 0 ? QString() : i + 1 == partes.size() ? QStringLiteral(" e ") : QStringLiteral(", ")) + partes[i];
    // What was hidden or overwritten is still there to restore from, by its version.
    if (a.ocultas > 0 || a.sobrescritas > 0)
        texto += a.bloqueadas ? QStringLiteral("; as versões originais bloqueadas continuam no servidor")
                              : QStringLiteral("; as versões originais continuam no servidor");
    texto += QStringLiteral(" (Zozedad --listar)");
    // Sent-copy problems come after the hint, joined by "; ".
    return enviadas.isEmpty() ? texto : texto + QStringLiteral("; ") + enviadas.join(QStringLiteral(" e "));
}

QByteArray ResultadoEmJson(const ResultadoExecucao& r)
{
    QJsonObject o;
    o[QStringLiteral("veredito")] = r.ok ? QStringLiteral("OK") : QStringLiteral("FALHA");
    // Writes the table's name for the run's type; a type missing from the table leaves "tipo" out.
    for (const auto& [tipo, nome] : NomesTipos)
        if (tipo == r.tipo)
            o[QStringLiteral("tipo")] = QString(nome);
    o[QStringLiteral("codigoSaida")] = r.codigoSaida;
    o[QStringLiteral("texto")] = r.texto;
    o[QStringLiteral("mensagem")] = r.mensagem;
    o[QStringLiteral("arquivo")] = r.arquivo;
    QJsonArray copias;
    for (const CopiaExecucao& c : r.copias)
        copias.append(QJsonObject{{QStringLiteral("destino"), c.destino}, {QStringLiteral("ok"), c.ok}, {QStringLiteral("texto"), c.texto}});
    o[QStringLiteral("copias")] = copias;
    QJsonArray avisos;
    // A warning whose kind is missing from NomesAvisos is left out of the array.
    for (const StatusAviso& a : r.avisos)
        for (const auto& [tipo, nome] : NomesAvisos)
            if (tipo == a.aviso)
                avisos.append(QJsonObject{{QStringLiteral("aviso"), QString(nome)}, {QStringLiteral("ok"), a.ok()},
                                          {QStringLiteral("motivo"), a.motivo()}, {QStringLiteral("texto"), TextoAviso(a)}});
    o[QStringLiteral("avisos")] = avisos;
    QJsonArray provas;
    for (const StatusProva& p : r.provas)
        provas.append(QJsonObject{{QStringLiteral("destino"), p.destino}, {QStringLiteral("ok"), p.ok()},
                                  {QStringLiteral("motivo"), p.motivo()}, {QStringLiteral("texto"), TextoProva(p)}});
    o[QStringLiteral("provas")] = provas;
    QJsonArray alarmes;
    for (const AlarmeAdulteracao& a : r.alarmes) {
        QJsonObject alarme{{QStringLiteral("destino"), a.destino}, {QStringLiteral("ocultas"), a.ocultas},
                           {QStringLiteral("sobrescritas"), a.sobrescritas}, {QStringLiteral("alheias"), a.alheias},
                           {QStringLiteral("bloqueadas"), a.bloqueadas}, {QStringLiteral("texto"), TextoAlarme(a)}};
        if (!a.ausentes.isEmpty())
            alarme[QStringLiteral("ausentes")] = QJsonArray::fromStringList(a.ausentes);
        if (!a.alteradas.isEmpty())
            alarme[QStringLiteral("alteradas")] = QJsonArray::fromStringList(a.alteradas);
        alarmes.append(alarme);
    }
    o[QStringLiteral("alarmes")] = alarmes;
    // Converted to a fixed offset equal to its own, so the ISO string states that offset
    // explicitly; an invalid start is written as null.
    o[QStringLiteral("inicio")] = r.inicio.isValid() ? QJsonValue(r.inicio.toOffsetFromUtc(r.inicio.offsetFromUtc()).toString(Qt::ISODateWithMs)) : QJsonValue();
    o[QStringLiteral("milissegundosBackup")] = Contagem(r.milissegundosBackup);
    o[QStringLiteral("milissegundosRestauracao")] = Contagem(r.milissegundosRestauracao);
    // Omitted when empty; reading treats a missing value as empty, so the round trip gives the
    // same value.
    if (!r.banco.isEmpty())
        o[QStringLiteral("banco")] = r.banco;
    // Written only when the run has a point; a missing level becomes null and bytes follow
    // Contagem's rule.
    if (r.ponto)
        o[QStringLiteral("ponto")] = QJsonObject{
            {QStringLiteral("nivel"), r.ponto->nivel ? QJsonValue(*r.ponto->nivel) : QJsonValue()},
            {QStringLiteral("bytes"), Contagem(r.ponto->bytes)}};
    // Compact output has no line breaks, and newlines inside strings are escaped, so each result
    // takes exactly one line.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<ResultadoExecucao> ResultadoDeJson(const QByteArray& linha)
{
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(linha, &erro);
    // Malformed JSON, or JSON that is not an object, yields nothing.
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    ResultadoExecucao r;
    const QString veredito = o.value(QStringLiteral("veredito")).toString();
    if (veredito != QLatin1String("OK") && veredito != QLatin1String("FALHA"))
        return std::nullopt;
    r.ok = veredito == QLatin1String("OK");
    const QString tipo = o.value(QStringLiteral("tipo")).toString();
    bool conhecido = false;
    // No break is needed: the names are distinct, so at most one can match.
    for (const auto& [t, nome] : NomesTipos)
        if (tipo == nome) {
            r.tipo = t;
            conhecido = true;
        }
    const QJsonValue codigo = o.value(QStringLiteral("codigoSaida"));
    // The exit code must be a JSON number; toInt below truncates any fraction.
    if (!conhecido || !codigo.isDouble())
        return std::nullopt;
    r.codigoSaida = codigo.toInt();
    r.texto = o.value(QStringLiteral("texto")).toString();
    r.mensagem = o.value(QStringLiteral("mensagem")).toString();
    r.arquivo = o.value(QStringLiteral("arquivo")).toString();
    // A missing array reads as empty, and an entry that is not an object reads as an empty object
    // with empty fields.
    for (const QJsonValue& v : o.value(QStringLiteral("copias")).toArray()) {
        const QJsonObject c = v.toObject();
        r.copias.append({c.value(QStringLiteral("destino")).toString(), c.value(QStringLiteral("ok")).toBool(),
                         c.value(QStringLiteral("texto")).toString()});
    }
    // "texto" is made from the other fields; it is there for people to read.
    for (const QJsonValue& v : o.value(QStringLiteral("avisos")).toArray()) {
        const QJsonObject a = v.toObject();
        const QString nomeAviso = a.value(QStringLiteral("aviso")).toString();
        std::optional<TipoAviso> aviso;
        for (const auto& [t, nome] : NomesAvisos)
            if (nomeAviso == nome)
                aviso = t;
        // A single unknown warning kind rejects the whole line.
        if (!aviso)
            return std::nullopt;
        r.avisos.append({*aviso, FalhaLida(a)});
    }
    for (const QJsonValue& v : o.value(QStringLiteral("provas")).toArray()) {
        const QJsonObject p = v.toObject();
        r.provas.append({p.value(QStringLiteral("destino")).toString(), FalhaLida(p)});
    }
    // Only the destination, the three counts and the lock flag are read; "texto" is ignored, since
    // it is built from the other fields.
    for (const QJsonValue& v : o.value(QStringLiteral("alarmes")).toArray()) {
        const QJsonObject a = v.toObject();
        r.alarmes.append({a.value(QStringLiteral("destino")).toString(), a.value(QStringLiteral("ocultas")).toInt(),
                          a.value(QStringLiteral("sobrescritas")).toInt(), a.value(QStringLiteral("alheias")).toInt(),
                          a.value(QStringLiteral("bloqueadas")).toBool()});
    }
    // A missing or null "inicio" gives an invalid QDateTime.
    r.inicio = QDateTime::fromString(o.value(QStringLiteral("inicio")).toString(), Qt::ISODateWithMs);
    r.milissegundosBackup = LeContagem(o.value(QStringLiteral("milissegundosBackup")));
    r.milissegundosRestauracao = LeContagem(o.value(QStringLiteral("milissegundosRestauracao")));
    r.banco = o.value(QStringLiteral("banco")).toString();
    // Read only when "ponto" is an object; the level stays unset unless it is a number.
    if (const QJsonValue ponto = o.value(QStringLiteral("ponto")); ponto.isObject()) {
        r.ponto = PontoExecucao{};
        if (const QJsonValue nivel = ponto.toObject().value(QStringLiteral("nivel")); nivel.isDouble())
            r.ponto->nivel = nivel.toInt();
        r.ponto->bytes = LeContagem(ponto.toObject().value(QStringLiteral("bytes")));
    }
    return r;
}
