/*
 * Repacks a runner's archive under a new name. The single entry is extracted, renamed to the entry
 * name that EntradaDoArquivo gives for the new archive name, and compressed again with the same
 * password. The result is kept in a folder keyed by the source path and the password, so a later
 * call with the same arguments returns the existing file.
 */
#include "apoio/ArquivosNomeados.h"

#include "arquivos/ArquivoZip.h"
#include "arquivos/Compacta.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

QString ComONome(const QString& arquivoZip, const QString& nome, const QByteArray& senha)
{
    // One folder per source and password: the same name packed with two
    // passwords is two files.
    const QByteArray chave = QCryptographicHash::hash(QFile::encodeName(arquivoZip) + '\0' + senha,
                                                      QCryptographicHash::Sha1).toHex().left(12);
    const QString pasta = QFileInfo(arquivoZip).absolutePath() + QStringLiteral("/nomeados-") + QString::fromLatin1(chave);
    const QString destino = pasta + QLatin1Char('/') + nome;
    // An existing file from an earlier call is reused without extracting again.
    if (QFileInfo::exists(destino))
        return destino;
    const QString trabalho = pasta + QStringLiteral("/.extraido");
    const Extracao extracao = ExtraiArquivo(arquivoZip, trabalho, senha);
    EXPECT_TRUE(extracao.erro.isEmpty() && extracao.arquivos.size() == 1) << extracao.erro.toStdString();
    if (!extracao.erro.isEmpty() || extracao.arquivos.size() != 1)
        return {};
    const QString entrada = pasta + QLatin1Char('/') + EntradaDoArquivo(nome);
    // QFile::rename does not overwrite, so any leftover entry file is removed first.
    QFile::remove(entrada);
    EXPECT_TRUE(QFile::rename(extracao.arquivos.first(), entrada));
    QDir(trabalho).removeRecursively();
    const Resultado<> feito = Compacta(entrada, destino, senha);
    EXPECT_TRUE(feito.ok()) << (feito ? std::string() : feito.falha().texto().toStdString());
    return feito ? destino : QString();
}
