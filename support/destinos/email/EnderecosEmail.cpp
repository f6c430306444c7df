#include "destinos/email/EnderecosEmail.h"

namespace {

// Splits at "," and ";" that stand outside a quoted name and outside "<...>".
QStringList Entradas(const QString& texto)
{
    QStringList entradas;
    QString atual;
    bool aspas = false, angulo = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (aspas && c == QLatin1Char('\\') && i + 1 < texto.size()) {
            atual += c;
            atual += texto[++i];
            continue;
        }
        if (c == QLatin1Char('"') && !angulo)
            aspas = !aspas;
        else if (!aspas && c == QLatin1Char('<'))
            angulo = true;
        else if (!aspas && c == QLatin1Char('>'))
            angulo = false;
        else if (!aspas && !angulo && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            entradas << atual.trimmed();
            atual.clear();
            continue;
        }
        atual += c;
    }
    entradas << atual.trimmed();
    return entradas;
}

// A display name written as a quoted string: its text, quotes and escapes gone.
// `ok` turns false when the quotes do not enclose the whole name.
QString NomeSemAspas(const QString& nome, bool* ok)
{
    *ok = true;
    if (!nome.startsWith(QLatin1Char('"')))
        return nome;
    if (nome.size() < 2 || !nome.endsWith(QLatin1Char('"'))) {
        *ok = false;
        return {};
    }
    QString texto;
    for (qsizetype i = 1; i + 1 < nome.size(); ++i) {
        if (nome[i] == QLatin1Char('\\') && i + 2 < nome.size())
            ++i;
        else if (nome[i] == QLatin1Char('"')) {
            *ok = false;  // a second quoted string: not one name
            return {};
        }
        texto += nome[i];
    }
    return texto;
}

// local@domain as mail servers take it in RCPT TO: one "@", something on each
// side, no blank, no character that delimits addresses or quotes.
bool EhEndereco(const QString& e)
{
    const qsizetype arroba = e.indexOf(QLatin1Char('@'));
    if (arroba <= 0 || arroba + 1 >= e.size() || e.indexOf(QLatin1Char('@'), arroba + 1) >= 0)
        return false;
    for (const QChar c : e)
        if (c.isSpace() || c.category() == QChar::Other_Control || QStringLiteral("<>()[],;:\"\\").contains(c))
            return false;
    const QString dominio = e.mid(arroba + 1);
    return !dominio.startsWith(QLatin1Char('.')) && !dominio.endsWith(QLatin1Char('.'))
        && !dominio.contains(QLatin1String(".."));
}

// One entry: `endereco`, `<endereco>`, `Nome <endereco>` or `"Nome" <endereco>`.
bool LeEntrada(const QString& entrada, EnderecoEmail* saida)
{
    const qsizetype abre = entrada.lastIndexOf(QLatin1Char('<'));
    if (abre < 0) {
        *saida = {{}, entrada};
        return EhEndereco(entrada);
    }
    if (!entrada.endsWith(QLatin1Char('>')))
        return false;  // text after the address, or a "<" never closed
    bool ok = false;
    const QString nome = NomeSemAspas(entrada.left(abre).trimmed(), &ok);
    *saida = {nome, entrada.mid(abre + 1, entrada.size() - abre - 2).trimmed()};
    return ok && !nome.contains(QLatin1Char('<')) && !nome.contains(QLatin1Char('>')) && EhEndereco(saida->endereco);
}

}  // namespace

QStringList ListaEnderecos::Enderecos() const
{
    QStringList lista;
    for (const EnderecoEmail& e : enderecos)
        lista << e.endereco;
    return lista;
}

ListaEnderecos LeEnderecos(const QString& configurado)
{
    ListaEnderecos lista;
    for (const QString& entrada : Entradas(configurado)) {
        if (entrada.isEmpty())
            continue;  // "a@x, b@y," or "a@x;; b@y": a stray separator names nobody
        EnderecoEmail e;
        if (!LeEntrada(entrada, &e)) {
            if (lista.invalido.isEmpty())
                lista.invalido = entrada;
            continue;
        }
        lista.enderecos << e;
    }
    return lista;
}

QString EnderecoSmtp(const QString& configurado)
{
    const qsizetype abre = configurado.indexOf(QLatin1Char('<'));
    if (abre >= 0) {
        const qsizetype fecha = configurado.indexOf(QLatin1Char('>'), abre + 1);
        if (fecha >= 0)
            return configurado.mid(abre + 1, fecha - abre - 1);
    }
    return configurado;
}

QString EnumeraEnderecos(const QStringList& enderecos)
{
    if (enderecos.size() <= 1)
        return enderecos.join(QString());
    return enderecos.mid(0, enderecos.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ")
        + enderecos.last();
}
