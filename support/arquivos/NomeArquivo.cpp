/*
 * Builds and parses backup names of the form "<database>-dd-MM-yyyy-HHmm" followed by ".bkp.zip"
 * for a full run, or by ".nbkN" and a chain moment plus ".zip" for a recovery point, with an
 * optional ".parcial" after it. The Nome functions compose names, and the Padrao functions make
 * wildcard patterns matching them. LeNomeArquivo reverses the composition: it peels the partial
 * suffix, the extension and the level off the end, then checks the database name and the moment.
 * DoBancoEm filters a listing through it and sorts it newest first. Case sensitivity is passed in,
 * so every comparison follows the disk's.
 */
#include "arquivos/NomeArquivo.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
// A moment is always these 15 characters, the fixed length every parse counts back from the end of
// a name.
const QString FormatoMomento = QStringLiteral("dd-MM-yyyy-HHmm");
const QString ExtensaoArquivo = QStringLiteral(".bkp.zip");
const QString ExtensaoParcial = QStringLiteral(".parcial");
const QString PrefixoNivel = QStringLiteral(".nbk");
const QString ExtensaoZip = QStringLiteral(".zip");

// A point's level and chain, taken off the end of its name without ".zip":
// ".nbk0", or ".nbkN.dd-mm-yyyy-hhnn" for a level N above 0. False when the
// name ends otherwise.
bool TiraNivel(QString& base, Qt::CaseSensitivity caixa, NomeArquivo& lido)
{
    QString resto = base;
    QDateTime cadeia;
    // A '.' followed by 15 characters that parse as a moment is taken as the chain and cut off.
    // Otherwise cadeia stays invalid and resto is kept whole, which is the level 0 case.
    if (resto.size() > FormatoMomento.size() + 1 && resto.at(resto.size() - FormatoMomento.size() - 1) == QLatin1Char('.')) {
        cadeia = MomentoDoNome(QLatin1Char('-') + resto.right(FormatoMomento.size()));
        if (cadeia.isValid())
            resto.chop(FormatoMomento.size() + 1);
    }
    // ".nbk" plus exactly one digit, so only levels 0 to 9 are read. The size must exceed 5 so
    // that something is left before it.
    const qsizetype tamanho = PrefixoNivel.size() + 1;
    if (resto.size() <= tamanho || !QStringView(resto).right(tamanho).startsWith(PrefixoNivel, caixa))
        return false;
    const QChar algarismo = resto.back();
    if (algarismo < QLatin1Char('0') || algarismo > QLatin1Char('9'))
        return false;
    const int nivel = algarismo.unicode() - '0';
    // A level 0 opens its chain; any other names the one it belongs to.
    if ((nivel == 0) != !cadeia.isValid())
        return false;
    resto.chop(tamanho);
    base = resto;
    lido.nivel = nivel;
    lido.cadeia = cadeia;
    return true;
}

QList<NomeArquivo> DoBancoEm(const QStringList& nomes, const QString& nomeBanco, Qt::CaseSensitivity caixa, bool pontos)
{
    QList<NomeArquivo> lista;
    for (const QString& nome : nomes) {
        const auto lido = LeNomeArquivo(nome, nomeBanco, caixa);
        // Partial names are skipped, pontos picks recovery points or full archives, and a name
        // already in the list is not added twice.
        if (lido && !lido->parcial && lido->ponto() == pontos
            && std::none_of(lista.cbegin(), lista.cend(), [&](const NomeArquivo& n) { return n.nome == nome; }))
            lista.append(*lido);
    }
    // MaisNovoPrimeiro orders by moment and then by name, so the order is the same for any input
    // order.
    std::sort(lista.begin(), lista.end(), MaisNovoPrimeiro);
    return lista;
}
}

QString NomeExecucao(const QString& nomeBanco, const QDateTime& momento)
{
    return nomeBanco + QLatin1Char('-') + momento.toString(FormatoMomento);
}

QString NomeArquivoBackup(const QString& nomeBanco, const QDateTime& momento)
{
    return NomeExecucao(nomeBanco, momento) + ExtensaoArquivo;
}

QString NomePontoDeRecuperacao(const QString& nomeBanco, const QDateTime& momento, int nivel, const QDateTime& cadeia)
{
    // For example "BASE-<moment>.nbk0.zip" for level 0, while level 2 also carries ".<chain
    // moment>" before ".zip".
    QString nome = NomeExecucao(nomeBanco, momento) + PrefixoNivel + QString::number(nivel);
    if (nivel != 0)
        nome += QLatin1Char('.') + cadeia.toString(FormatoMomento);
    return nome + ExtensaoZip;
}

QString NomeParcial(const QString& nome)
{
    return nome + ExtensaoParcial;
}

QString PadraoExecucao(const QString& nomeBanco)
{
    // Brackets are the wildcard's own; one in a database name is taken literally.
    QString nome;
    // '[' becomes "[[]" and '*' becomes "[*]", so a wildcard character in the database name
    // matches only itself.
    for (const QChar c : nomeBanco)
        nome += (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('*') || c == QLatin1Char('?'))
            ? QLatin1Char('[') + c + QLatin1Char(']')
            : QString(c);
    // Each "[0-9]" matches one digit, giving groups of 2, 2, 4 and 4. The pattern cannot reject
    // impossible values; MomentoDoNome does.
    const QString d = QStringLiteral("[0-9]");
    return nome + QLatin1Char('-') + d + d + QLatin1Char('-') + d + d + QLatin1Char('-') + d + d + d + d
        + QLatin1Char('-') + d + d + d + d;
}

QString PadraoArquivos(const QString& nomeBanco)
{
    return PadraoExecucao(nomeBanco) + ExtensaoArquivo;
}

QString PadraoPontos(const QString& nomeBanco)
{
    // "[0-9]*" covers the level digit and, for levels above 0, the chain suffix after it.
    return PadraoExecucao(nomeBanco) + PrefixoNivel + QStringLiteral("[0-9]*") + ExtensaoZip;
}

QDateTime MomentoDoNome(const QString& nome)
{
    // A moment needs at least one character before its '-' plus the 15 characters, or no moment is
    // read.
    if (nome.size() <= FormatoMomento.size() || nome.at(nome.size() - FormatoMomento.size() - 1) != QLatin1Char('-'))
        return {};
    // fromString takes any figures; only ASCII digits are the runner's.
    const QString figuras = nome.right(FormatoMomento.size());
    for (qsizetype i = 0; i < figuras.size(); ++i) {
        // The dash positions of the format must hold '-', and every other position must hold an
        // ASCII digit.
        const bool traco = FormatoMomento.at(i) == QLatin1Char('-');
        if (traco ? figuras.at(i) != QLatin1Char('-') : (figuras.at(i) < QLatin1Char('0') || figuras.at(i) > QLatin1Char('9')))
            return {};
    }
    // fromString still gives an invalid QDateTime for values such as month 13 or hour 25.
    return QDateTime::fromString(figuras, FormatoMomento);
}

QDateTime MomentoNoNome(const QString& nomeArquivo)
{
    // Each match must be followed by '.', '-' or the end. The last valid one wins, so a
    // moment-like part inside the database name gives way to the one after it. A chain moment
    // follows '.', not '-', so it is never picked.
    static const QRegularExpression data(QStringLiteral("-([0-9]{2}-[0-9]{2}-[0-9]{4}-[0-9]{4})(?=[.-]|$)"));
    QDateTime quando;
    for (auto i = data.globalMatch(nomeArquivo); i.hasNext();) {
        const QDateTime lida = MomentoDoNome(QLatin1Char('-') + i.next().captured(1));
        if (lida.isValid())
            quando = lida;
    }
    return quando;
}

std::optional<NomeArquivo> LeNomeArquivo(const QString& nome, const QString& nomeBanco, Qt::CaseSensitivity caixa)
{
    NomeArquivo lido;
    lido.nome = nome;
    QString base = nome;
    // The extensions are compared like the database's name: where the disk does
    // not tell case apart, BASE-...BKP.ZIP is the same file.
    if (base.endsWith(ExtensaoParcial, caixa)) {
        lido.parcial = true;
        base.chop(ExtensaoParcial.size());
    }
    // ".bkp.zip" is tested before ".zip" because it also ends in ".zip".
    if (base.endsWith(ExtensaoArquivo, caixa)) {
        base.chop(ExtensaoArquivo.size());
    } else if (base.endsWith(ExtensaoZip, caixa)) {
        base.chop(ExtensaoZip.size());
        if (!TiraNivel(base, caixa, lido))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // The database's name is all that comes before "-dd-mm-yyyy-hhnn": SMALL's
    // name is no prefix test, so SMALL2's archives are never SMALL's.
    const qsizetype tamanhoBanco = base.size() - FormatoMomento.size() - 1;
    if (nomeBanco.isEmpty() || tamanhoBanco != nomeBanco.size()
        || QStringView(base).left(tamanhoBanco).compare(nomeBanco, caixa) != 0)
        return std::nullopt;
    lido.momento = MomentoDoNome(base);
    if (!lido.momento.isValid())
        return std::nullopt;
    lido.banco = base.left(tamanhoBanco);
    // A name at level 0 has its own moment as its chain, so a level 0 and the levels that name it
    // carry equal cadeia values.
    if (lido.nivel == 0)
        lido.cadeia = lido.momento;
    return lido;
}

// Newer moments sort first, and names break ties, so the ordering is strict and repeatable.
bool MaisNovoPrimeiro(const NomeArquivo& a, const NomeArquivo& b)
{
    if (a.momento != b.momento)
        return a.momento > b.momento;
    return a.nome > b.nome;
}

QList<NomeArquivo> ArquivosDoBancoEm(const QStringList& nomes, const QString& nomeBanco, Qt::CaseSensitivity caixa)
{
    return DoBancoEm(nomes, nomeBanco, caixa, false);
}

QList<NomeArquivo> PontosDoBancoEm(const QStringList& nomes, const QString& nomeBanco, Qt::CaseSensitivity caixa)
{
    return DoBancoEm(nomes, nomeBanco, caixa, true);
}

// Only full archives count here; recovery points are never returned.
std::optional<NomeArquivo> MaisRecente(const QStringList& nomes, const QString& nomeBanco, Qt::CaseSensitivity caixa)
{
    const QList<NomeArquivo> lista = ArquivosDoBancoEm(nomes, nomeBanco, caixa);
    if (lista.isEmpty())
        return std::nullopt;
    return lista.first();
}
