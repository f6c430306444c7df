/*
 * Proves a chain of nbackup levels by restoring it into a scratch database and validating it with
 * gfix. It also names those scratch files so that a later run can sweep the ones a killed proof
 * left. ProvaCadeia restores the whole chain once, and only on failure restores growing prefixes
 * to find the first level at fault. Each attempt empties the scratch first through
 * RestauraEValida, and BaseRascunho's destructor removes the file and its delta on every return.
 * NomeRascunhoDaProva builds the ".prova-nbackup-" names and RascunhoDeProvaDe recognizes them for
 * one owner.
 */
#include "nbackup/ProvaCadeia.h"

#include "gbak/FerramentasFirebird.h"
#include "plataforma/TextoLocal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace {

// The scratch database, removed when the proof ends however it ends.
class BaseRascunho {
public:
    // The path is fixed at construction with a fresh UUID, so two proofs in the same folder never
    // share a file.
    BaseRascunho(const QString& pasta, const QString& dono)
        : caminho_(QDir(pasta).filePath(NomeRascunhoDaProva(dono)))
    {
    }
    ~BaseRascunho() { Remove(); }
    // Not copyable, so exactly one object owns the file and its removal.
    BaseRascunho(const BaseRascunho&) = delete;
    BaseRascunho& operator=(const BaseRascunho&) = delete;
    const QString& caminho() const { return caminho_; }
    void Remove() const
    {
        // A missing file is no error here: Remove runs before every restore and again at the end.
        QFile::remove(caminho_);
        QFile::remove(caminho_ + QStringLiteral(".delta"));
    }

private:
    QString caminho_;
};

// The chain restored into the scratch and validated (ConstroiEValidaCadeia),
// the scratch emptied first.
Falha RestauraEValida(const ServidorNbackup& s, const QStringList& cadeia, const BaseRascunho& rascunho)
{
    // nbackup -R needs a destination that does not exist, so the previous attempt's file and its
    // delta go first.
    rascunho.Remove();
    return ConstroiEValidaCadeia(s, cadeia, rascunho.caminho());
}

}  // namespace

Falha ConstroiEValidaCadeia(const ServidorNbackup& s, const QStringList& cadeia, const QString& banco)
{
    const ComandoGbak restaura = ComandoRestauraCadeia(s, banco, cadeia);
    const SaidaFerramenta r =
        RodaFerramenta(restaura.programa, restaura.argumentos, restaura.senha, std::nullopt, SemLimiteFerramenta);
    // A failed restore returns the tool's reason without running the validation.
    if (!r.ok)
        return r.motivo;
    const ComandoGbak valida = ComandoValidaSemAlterar(s, banco);
    const SaidaFerramenta v =
        RodaFerramenta(valida.programa, valida.argumentos, valida.senha, std::nullopt, SemLimiteFerramenta);
    if (!v.ok)
        return v.motivo;
    // gfix -v ends with code 0 even when it finds errors (it prints "Summary of
    // validation errors" and counts them): any word it prints is a failure.
    const QString relatado = DeTextoLocal(v.saida).simplified();
    // simplified() collapses whitespace, so output made only of blank lines counts as nothing
    // reported.
    if (!relatado.isEmpty())
        return {QStringLiteral("a validação (gfix -v -full) encontrou erros"), relatado, {}, {}};
    return {};
}

QString NomeRascunhoDaProva(const QString& dono)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // With an empty dono the name has no owner part, and RascunhoDeProvaDe never matches it.
    return dono.isEmpty() ? QStringLiteral(".prova-nbackup-%1.fdb").arg(uuid)
                          : QStringLiteral(".prova-nbackup-%1-%2.fdb").arg(dono, uuid);
}

bool RascunhoDeProvaDe(const QString& nome, const QString& dono)
{
    static const QRegularExpression uuid(QStringLiteral("\\A[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\z"));
    const QString prefixo = QStringLiteral(".prova-nbackup-") + dono + QLatin1Char('-');
    QString resto = nome;
    // An empty dono matches nothing, so a sweep with no owner removes no file.
    if (dono.isEmpty() || !resto.startsWith(prefixo))
        return false;
    resto.remove(0, prefixo.size());
    // Example: ".prova-nbackup-base-<uuid>.fdb.delta" loses ".delta", then ".fdb", and only the
    // UUID is left for the pattern. The anchored pattern keeps owner "a" from matching the files
    // of owner "a-b", whose remainder would be "b-<uuid>".
    if (resto.endsWith(QStringLiteral(".delta")))
        resto.chop(6);
    if (!resto.endsWith(QStringLiteral(".fdb")))
        return false;
    resto.chop(4);
    return uuid.match(resto).hasMatch();
}

ProvaDaCadeia ProvaCadeia(const ServidorNbackup& s, const QStringList& niveis, const QString& pasta, const QString& dono)
{
    ProvaDaCadeia prova;
    // An empty chain fails before any scratch object is made, so nivelFalho stays -1.
    if (niveis.isEmpty()) {
        prova.falha = {QStringLiteral("nenhum nível a provar"), {}, {}, {}};
        return prova;
    }
    const BaseRascunho rascunho(pasta, dono);
    const Falha todos = RestauraEValida(s, niveis, rascunho);
    if (todos.vazio()) {
        prova.ok = true;
        return prova;
    }
    // Which level broke it: the shortest chain that fails. Only on this path,
    // so a good chain is restored once.
    int falho = int(niveis.size()) - 1;
    Falha motivo = todos;
    // Example: a three-level chain fails in full, level 0 alone passes (n=1), and levels 0 and 1
    // fail (n=2), giving falho 1. Level 0 failing on its own gives falho 0.
    for (int n = 1; n < niveis.size(); ++n) {
        const Falha parcial = RestauraEValida(s, niveis.mid(0, n), rascunho);
        if (!parcial.vazio()) {
            falho = n - 1;
            motivo = parcial;
            break;
        }
    }
    prova.nivelFalho = falho;
    // The tool's words stay in original, and the sentence adds the level's index, its file name
    // and the reason's own sentence.
    prova.falha = {QStringLiteral("o nível %1 (%2) não restaura uma base íntegra: %3")
                       .arg(falho)
                       .arg(QFileInfo(niveis.at(falho)).fileName(), motivo.frase),
                   motivo.original, {}, {}};
    return prova;
}
