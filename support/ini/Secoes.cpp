/*
 * Builds the path of CONFIG.ini beside the program and the names derived from a database file's
 * path.
 */
#include "ini/Secoes.h"

#include "plataforma/TextoLocal.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

QString ArquivoConfiguracao()
{
    return ArquivoConfiguracaoEm(QCoreApplication::applicationDirPath());
}

QString ArquivoConfiguracaoEm(const QString& pastaPrograma)
{
    return QDir(pastaPrograma).filePath(QStringLiteral("CONFIG.ini"));
}

QString NomeBanco(const QString& origem)
{
    // Taking the later of the two separators handles paths that mix '/' and '\'; with neither,
    // both give -1 and mid(0) keeps the whole text.
    const qsizetype barra = std::max(origem.lastIndexOf(QLatin1Char('/')), origem.lastIndexOf(QLatin1Char('\\')));
    const QString arquivo = origem.mid(barra + 1);
    // The first '.' is used, so "BASE.OLD.FDB" gives BASE.
    const qsizetype ponto = arquivo.indexOf(QLatin1Char('.'));
    if (ponto < 0)
        return {};
    return arquivo.left(ponto);
}

QByteArray ChaveDuracao(const char* prefixo, const QString& tag, const QString& nomeBanco)
{
    return QByteArray(prefixo) + ParaTextoLocal(tag) + ParaTextoLocal(nomeBanco);
}
