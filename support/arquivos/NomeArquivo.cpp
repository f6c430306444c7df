#include "arquivos/NomeArquivo.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
const QString FormatoMomento = QStringLiteral("dd-MM-yyyy-HHmm");
const QString ExtensaoArquivo = QStringLiteral(".bkp.zip");
const QString ExtensaoParcial = QStringLiteral(".parcial");
}

QString NomeExecucao(const QString& nomeBanco, const QDateTime& momento)
{
    return nomeBanco + QLatin1Char('-') + momento.toString(FormatoMomento);
}

QString NomeArquivoBackup(const QString& nomeBanco, const QDateTime& momento)
{
    return NomeExecucao(nomeBanco, momento) + ExtensaoArquivo;
}

QString NomeParcial(const QString& nome)
{
    return nome + ExtensaoParcial;
}

QString PadraoExecucao(const QString& nomeBanco)
{
    // Brackets are the wildcard's own; one in a database name is taken literally.
    QString nome;
    for (const QChar c : nomeBanco)
        nome += (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('*') || c == QLatin1Char('?'))
            ? QLatin1Char('[') + c + QLatin1Char(']')
            : QString(c);
    const QString d = QStringLiteral("[0-9]");
    return nome + QLatin1Char('-') + d + d + QLatin1Char('-') + d + d + QLatin1Char('-') + d + d + d + d
        + QLatin1Char('-') + d + d + d + d;
}

QString PadraoArquivos(const QString& nomeBanco)
{
    return PadraoExecucao(nomeBanco) + ExtensaoArquivo;
}

QDateTime MomentoDoNome(const QString& nome)
{
    if (nome.size() <= FormatoMomento.size() || nome.at(nome.size() - FormatoMomento.size() - 1) != QLatin1Char('-'))
        return {};
    // fromString takes any figures; only ASCII digits are the runner's.
    const QString figuras = nome.right(FormatoMomento.size());
    for (qsizetype i = 0; i < figuras.size(); ++i) {
        const bool traco = FormatoMomento.at(i) == QLatin1Char('-');
        if (traco ? figuras.at(i) != QLatin1Char('-') : (figuras.at(i) < QLatin1Char('0') || figuras.at(i) > QLatin1Char('9')))
            return {};
    }
    return QDateTime::fromString(figuras, FormatoMomento);
}

QDateTime MomentoNoNome(const QString& nomeArquivo)
{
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
    if (!base.endsWith(ExtensaoArquivo, caixa))
        return std::nullopt;
    base.chop(ExtensaoArquivo.size());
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
    return lido;
}

bool MaisNovoPrimeiro(const NomeArquivo& a, const NomeArquivo& b)
{
    if (a.momento != b.momento)
        return a.momento > b.momento;
    return a.nome > b.nome;
}

QList<NomeArquivo> ArquivosDoBancoEm(const QStringList& nomes, const QString& nomeBanco, Qt::CaseSensitivity caixa)
{
    QList<NomeArquivo> lista;
    for (const QString& nome : nomes) {
        const auto lido = LeNomeArquivo(nome, nomeBanco, caixa);
        if (lido && !lido->parcial
            && std::none_of(lista.cbegin(), lista.cend(), [&](const NomeArquivo& n) { return n.nome == nome; }))
            lista.append(*lido);
    }
    std::sort(lista.begin(), lista.end(), MaisNovoPrimeiro);
    return lista;
}

std::optional<NomeArquivo> MaisRecente(const QStringList& nomes, const QString& nomeBanco, Qt::CaseSensitivity caixa)
{
    const QList<NomeArquivo> lista = ArquivosDoBancoEm(nomes, nomeBanco, caixa);
    if (lista.isEmpty())
        return std::nullopt;
    return lista.first();
}
