/*
 * Maps a subject, a place and a database to one INI section of estado.ini, and turns records into
 * lines and back. Secao hashes the place and database into the header. le checks the Identidade
 * and Banco lines inside against the arguments, splits every other line into decoded fields, and
 * takes the kind from the key without its trailing digits. grava numbers repeated kinds and hands
 * the whole section to TIniFile::ReplaceSection.
 */
#include "estado/EstadoExecucao.h"

#include "ini/IniFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

const QByteArray ChaveIdentidade = "Identidade";
const QByteArray ChaveBanco = "Banco";

QByteArray Secao(const QString& assunto, const QString& identidade, const QString& banco)
{
    // The newline keeps the parts apart, so ("ab","c") and ("a","bc") hash differently. The header
    // is, for example, "Provas " plus the first 16 hex digits of the SHA-256.
    const QByteArray hash =
        QCryptographicHash::hash((identidade + QLatin1Char('\n') + banco).toUtf8(), QCryptographicHash::Sha256).toHex();
    return assunto.toUtf8() + ' ' + hash.left(16);
}

// Only what would split a field or a line, and '%' itself, is encoded: names,
// moments and version ids stay readable.
QByteArray Codifica(const QString& campo)
{
    QByteArray codificado;
    for (const char c : campo.toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        // Unlike the journal's encoding, the blank 0x20 is encoded here too, because fields are
        // split on blanks. For example, "a b%" becomes "a%20b%25".
        if (b <= 0x20 || b == 0x7F || c == '%')
            codificado += '%' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        else
            codificado += c;
    }
    return codificado;
}

QString Decodifica(const QByteArray& campo) { return QString::fromUtf8(QByteArray::fromPercentEncoding(campo)); }

// "Copia12" → "Copia": the number only keeps the keys apart.
QString TipoDaChave(const QByteArray& chave)
{
    qsizetype fim = chave.size();
    // Only trailing digits are stripped: "Ultima" stays whole, and a key made only of digits gives
    // an empty kind.
    while (fim > 0 && chave[fim - 1] >= '0' && chave[fim - 1] <= '9')
        --fim;
    return QString::fromUtf8(chave.left(fim));
}

}

QString ArquivoEstado(const QString& arquivoConfig)
{
    return QFileInfo(arquivoConfig).dir().filePath(QStringLiteral("estado.ini"));
}

EstadoExecucao::EstadoExecucao(const QString& arquivoConfig)
    : arquivo_(arquivoConfig.isEmpty() ? QString() : ArquivoEstado(arquivoConfig))
{
}

std::optional<QList<RegistroEstado>> EstadoExecucao::le(const QString& assunto, const QString& identidade,
                                                        const QString& banco) const
{
    if (arquivo_.isEmpty())
        return std::nullopt;
    const TIniLido ini(arquivo_);
    const QByteArray secao = Secao(assunto, identidade, banco);
    // No section gives nothing, as against an empty list when the section exists with only its two
    // header lines.
    if (!ini.SectionExists(secao))
        return std::nullopt;
    QList<RegistroEstado> registros;
    bool deste = false;
    bool doBanco = false;
    for (const auto& [chave, valor] : ini.ReadSectionValues(secao)) {
        // Compared as written: the hash only finds the section.
        if (chave == ChaveIdentidade)
            deste = QString::fromUtf8(valor) == identidade;
        else if (chave == ChaveBanco)
            doBanco = QString::fromUtf8(valor) == banco;
        else {
            QStringList campos;
            // An empty value still gives one empty field, since splitting an empty array returns
            // one empty piece.
            for (const QByteArray& campo : valor.split(' '))
                campos << Decodifica(campo);
            registros.append({TipoDaChave(chave), campos});
        }
    }
    // A section found by its hash but naming another place or database reads as nothing, as does
    // one missing either line.
    if (!deste || !doBanco)
        return std::nullopt;
    return registros;
}

Resultado<> EstadoExecucao::grava(const QString& assunto, const QString& identidade, const QString& banco,
                                  const QList<RegistroEstado>& registros) const
{
    // With no file, the write is accepted and nothing is written, as the constructor promises.
    if (arquivo_.isEmpty())
        return {};
    QList<std::pair<QByteArray, QByteArray>> linhas{{ChaveIdentidade, identidade.toUtf8()}, {ChaveBanco, banco.toUtf8()}};
    // Numbered within their kind, so that each line is a key of its own; a kind
    // with one record needs no number ("Ultima=").
    QHash<QString, int> porTipo;
    for (const RegistroEstado& r : registros)
        ++porTipo[r.tipo];
    QHash<QString, int> numero;
    for (const RegistroEstado& r : registros) {
        QByteArrayList campos;
        for (const QString& campo : r.campos)
            campos << Codifica(campo);
        // Example: records Copia, Copia and Ultima give the keys "Copia1", "Copia2" and "Ultima".
        const QByteArray sufixo = porTipo.value(r.tipo) == 1 ? QByteArray() : QByteArray::number(++numero[r.tipo]);
        linhas.append({r.tipo.toUtf8() + sufixo, campos.join(' ')});
    }
    // The section is replaced whole, so any record not in `registros` is dropped from the file.
    return TIniFile(arquivo_).ReplaceSection(Secao(assunto, identidade, banco), linhas);
}
