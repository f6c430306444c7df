/*
 * Names, reads back and prunes the copies of a database taken before a restore replaces it.
 * NomeCopiaAnterior builds "<name>-antes-da-restauracao" plus NomeExecucao's moment, an optional
 * "-K" and ".bkp". LeCopiaAnterior takes such a name apart again. MantemCopiasAnteriores lists the
 * folder, keeps only the names that read back, orders them newest first and removes those past the
 * number to keep.
 */
#include "restauracao/CopiasAnteriores.h"

#include "arquivos/NomeArquivo.h"
#include "configuracao/Configuracao.h"
#include "plataforma/Plataforma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString Marca = QStringLiteral("-antes-da-restauracao");
const QString Extensao = QStringLiteral(".bkp");

// Writing and reading both derive the name here, so they agree. It falls back from NomeBanco to
// the file name, then to "base".
QString NomeDaBase(const QString& banco)
{
    QString nome = NomeBanco(banco);
    if (nome.isEmpty())
        nome = QFileInfo(banco).fileName();
    if (nome.isEmpty())
        nome = QStringLiteral("base");
    return nome;
}

}  // namespace

QString NomeCopiaAnterior(const QString& banco, const QDateTime& quando)
{
    return NomeExecucao(NomeDaBase(banco) + Marca, quando) + Extensao;
}

QString NomeCopiaAnterior(const QString& banco, const QDateTime& quando, int ordem)
{
    // Order 1 or below carries no suffix. LeCopiaAnterior rejects "-1", so each name reads back to
    // exactly one order.
    if (ordem <= 1)
        return NomeCopiaAnterior(banco, quando);
    return NomeExecucao(NomeDaBase(banco) + Marca, quando) + QStringLiteral("-%1").arg(ordem) + Extensao;
}

std::optional<CopiaAnteriorLida> LeCopiaAnterior(const QString& nome, const QString& banco, Qt::CaseSensitivity caixa)
{
    const QString prefixo = NomeDaBase(banco) + Marca;
    if (!nome.startsWith(prefixo, caixa) || !nome.endsWith(Extensao, caixa))
        return std::nullopt;
    // What lies between: "-dd-mm-yyyy-hhnn", then "-K" or nothing.
    const QString meio = nome.mid(prefixo.size(), nome.size() - prefixo.size() - Extensao.size());
    // Anchored at both ends: "-05-02-2024-2210-3" matches, with moment "-05-02-2024-2210" and
    // order 3; anything after the figures fails.
    static const QRegularExpression forma(QStringLiteral("\\A(-\\d\\d-\\d\\d-\\d{4}-\\d{4})(?:-(\\d{1,6}))?\\z"));
    const QRegularExpressionMatch m = forma.match(meio);
    if (!m.hasMatch())
        return std::nullopt;
    CopiaAnteriorLida lida;
    lida.nome = nome;
    lida.momento = MomentoDoNome(m.captured(1));
    // Figures of the right shape can still name no real moment (a 13th month); those names are not
    // copies.
    if (!lida.momento.isValid())
        return std::nullopt;
    if (m.hasCaptured(2)) {
        lida.ordem = m.captured(2).toInt();
        if (lida.ordem < 2)
            return std::nullopt;
    }
    return lida;
}

PodaCopiasAnteriores MantemCopiasAnteriores(const QString& pasta, const QString& banco, int manter)
{
    PodaCopiasAnteriores poda;
    QList<CopiaAnteriorLida> copias;
    const QDir dir(pasta);
    for (const QString& nome : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (auto lida = LeCopiaAnterior(nome, banco, CaixaDosNomesDeArquivo()))
            copias << *lida;
    // Newest moment first; within one minute the higher order first, so "-3" precedes "-2", which
    // precedes the unsuffixed first.
    std::sort(copias.begin(), copias.end(), [](const CopiaAnteriorLida& a, const CopiaAnteriorLida& b) {
        if (a.momento != b.momento)
            return a.momento > b.momento;
        if (a.ordem != b.ordem)
            return a.ordem > b.ordem;
        return a.nome > b.nome;
    });
    for (qsizetype i = 0; i < copias.size(); ++i) {
        const QString caminho = dir.filePath(copias[i].nome);
        // With 5 copies and manter 2, indexes 0 and 1 stay and 2 to 4 are removed.
        if (manter == 0 || i < manter) {
            RestringeAoDono(caminho);
            continue;
        }
        if (QFile::remove(caminho))
            poda.removidas << copias[i].nome;
        else
            poda.falhas << QStringLiteral("A cópia anterior %1 não pôde ser removida.")
                               .arg(QDir::toNativeSeparators(caminho));
    }
    return poda;
}
