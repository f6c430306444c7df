#include "retencao/Poda.h"
#include "retencao/PontosAApagar.h"

#include "arquivos/NomeArquivo.h"

#include "plataforma/Plataforma.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

QStringList ListaArquivos(const QString& mascara)
{
    const QString normal = QDir::fromNativeSeparators(mascara);
    const qsizetype corte = normal.lastIndexOf(QLatin1Char('/'));
    // A bare pattern means the current folder. "dir//*.zip" leaves "dir/" here,
    // which QDir reads as "dir".
    const QString pasta = corte < 0 ? QStringLiteral(".") : normal.left(corte + 1);
    const QString padrao = normal.mid(corte + 1);

    // Names are compared as the file system compares them: where BASE and base
    // are two files they are two databases, and pruning one must never delete
    // the other's archives.
    const QRegularExpression regra(QRegularExpression::wildcardToRegularExpression(padrao),
                                   CaixaDosNomesDeArquivo() == Qt::CaseSensitive
                                       ? QRegularExpression::NoPatternOption
                                       : QRegularExpression::CaseInsensitiveOption);

    // Each entry is the local modification day and the name ("yyyyMMdd=name"),
    // so one comparison orders by day, then by name.
    QStringList lista;
    const QFileInfoList achados = QDir(pasta).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& fi : achados) {
        const QString nome = fi.fileName();
        if (!fi.isFile() || EhOculto(fi.filePath()) || !regra.match(nome).hasMatch())
            continue;
        lista << fi.lastModified().toLocalTime().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('=') + nome;
    }

    // Newest first. Names differing only in case would otherwise come out in
    // whatever order the folder listing gave, and pruning would then depend on it.
    std::sort(lista.begin(), lista.end(), [](const QString& a, const QString& b) {
        int c = QString::compare(a, b, Qt::CaseInsensitive);
        if (c == 0)
            c = QString::compare(a, b, Qt::CaseSensitive);
        return c > 0;
    });
    for (QString& item : lista)
        item.remove(0, 9);
    return lista;
}

QList<NomeArquivo> ArquivosLidosDoBanco(const QString& pasta, const QString& nomeBanco)
{
    // ListaArquivos finds them as the file system names them; the order and what
    // counts as an archive are the names' own.
    return ArquivosDoBancoEm(ListaArquivos(QDir(pasta).filePath(PadraoArquivos(nomeBanco))), nomeBanco,
                             CaixaDosNomesDeArquivo());
}

QStringList ArquivosDoBanco(const QString& pasta, const QString& nomeBanco)
{
    QStringList lista;
    for (const NomeArquivo& n : ArquivosLidosDoBanco(pasta, nomeBanco))
        lista << n.nome;
    return lista;
}

void ApagaAntigos(const QString& pasta, const QString& padrao, int copias, const QString& exceto)
{
    if (copias <= 0)
        return;
    QStringList lista = ListaArquivos(pasta + QLatin1Char('/') + padrao);
    lista.removeAll(exceto);
    // The newest copias - 1 stay: together with the archive just made (exceto)
    // that is copias in all.
    const QDir dir(pasta);
    for (qsizetype i = copias - 1; i < lista.size(); ++i)
        QFile::remove(dir.filePath(lista.at(i)));
}

void PodaArquivosDoBanco(const QString& pasta, const QString& nomeBanco, const PoliticaRetencao& politica,
                         const QString& exceto)
{
    if (politica.mantemTodos())
        return;
    const QList<NomeArquivo> lidos = ArquivosLidosDoBanco(pasta, nomeBanco);
    // The run's archive takes its place among the newest as Copias has always
    // counted it, whatever its name says; when its name is this database's its
    // day, week and month count too.
    NomeArquivo daExecucao{exceto, nomeBanco, {}};
    if (const auto lido = LeNomeArquivo(exceto, nomeBanco, CaixaDosNomesDeArquivo()))
        daExecucao = *lido;
    const QDir dir(pasta);
    for (const DecisaoRetencao& d : AplicaPolitica(lidos, politica, daExecucao))
        if (!d.motivos.mantido())
            QFile::remove(dir.filePath(d.arquivo.nome));
}

QList<NomeArquivo> PontosLidosDoBanco(const QString& pasta, const QString& nomeBanco)
{
    return PontosDoBancoEm(ListaArquivos(QDir(pasta).filePath(PadraoPontos(nomeBanco))), nomeBanco,
                           CaixaDosNomesDeArquivo());
}

void PodaPontosDoBanco(const QString& pasta, const QString& nomeBanco, int horas, const QDateTime& agora,
                       const QString& exceto)
{
    const QDir dir(pasta);
    for (const NomeArquivo& n : PontosAApagar(PontosLidosDoBanco(pasta, nomeBanco), horas, agora, exceto))
        QFile::remove(dir.filePath(n.nome));
}
