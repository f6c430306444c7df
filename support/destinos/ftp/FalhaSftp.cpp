#include "destinos/ftp/FalhaSftp.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>

namespace {
// What libssh2 tells (through libcurl's notes) when it could not read the key
// file it was given: the file opened, so the passphrase did not fit or the file
// holds no private key it knows.
bool ChaveIlegivel(const QStringList& notas)
{
    for (const QString& nota : notas)
        if (nota.contains(QLatin1String("Unable to extract public key from private key file")))
            return true;
    return false;
}

// The line dropped under the session: libcurl could not send or receive, or,
// when the failure came as an SSH error, closing the remote file right after it
// failed for want of a connection (libssh2's socket errors: send -7, timeout -9,
// disconnect -13, socket time-out -30, receive -43). A server that refused a
// write closes the file normally.
bool ConexaoCaiu(const FalhaSftp& f)
{
    if (f.codigo == CURLE_SEND_ERROR || f.codigo == CURLE_RECV_ERROR)
        return true;
    static const QRegularExpression fechamento(QStringLiteral("Failed to close libssh2 file: (-\\d+)"));
    for (const QString& nota : f.notas) {
        const auto m = fechamento.match(nota);
        if (m.hasMatch() && QList<int>{-7, -9, -13, -30, -43}.contains(m.captured(1).toInt()))
            return true;
    }
    return false;
}

bool SemConexao(CURLcode codigo)
{
    return codigo == CURLE_COULDNT_CONNECT || codigo == CURLE_COULDNT_RESOLVE_HOST || codigo == CURLE_COULDNT_RESOLVE_PROXY
        || codigo == CURLE_OPERATION_TIMEDOUT;
}
}

Falha ExplicaFalhaSftp(const FalhaSftp& f)
{
    const QString& original = f.motivo.original;
    // No host key shown: nothing is known of who is there, and the pinned key
    // is not in question. A connection that failed is told by its code.
    if (!f.chaveMostrada) {
        if (SemConexao(f.codigo))
            return f.motivo;
        return {QStringLiteral("o servidor não abriu uma sessão SSH (nenhuma chave de servidor foi mostrada; é um "
                               "servidor SFTP nessa porta?)"),
                original};
    }
    if (f.codigo == CURLE_LOGIN_DENIED) {
        if (f.chave.isEmpty())
            return {QStringLiteral("o servidor SFTP recusou o usuário \"%1\" ou a senha").arg(f.usuario), original};
        if (ChaveIlegivel(f.notas))
            return {QStringLiteral("a chave privada %1 não pôde ser aberta: a frase da chave (FTPPass) está errada "
                                   "ou falta, ou o arquivo não é uma chave privada reconhecida")
                        .arg(f.chave),
                    original};
        return {QStringLiteral("o servidor SFTP recusou a chave privada %1 para o usuário \"%2\"").arg(f.chave, f.usuario),
                original};
    }
    if (ConexaoCaiu(f))
        return {f.enviando ? QStringLiteral("a conexão com o servidor SFTP caiu no meio do envio do arquivo")
                           : QStringLiteral("a conexão com o servidor SFTP caiu"),
                original};
    // The connection stands and the file was open: the server refused to write
    // what came. OpenSSH says no more than "failure" for a full disk or an
    // exhausted quota, which are what refuses a write to an open file.
    if (f.enviando && f.codigo == CURLE_SSH)
        return {QStringLiteral("o servidor SFTP recusou gravar os dados do arquivo no meio do envio: o disco ou a cota da "
                               "conta no servidor está cheio"),
                original};
    return f.motivo;
}

QString ProblemaArquivoChave(const QString& chave)
{
    QFile arquivo(chave);
    if (!arquivo.exists())
        return QStringLiteral("o arquivo da chave privada %1 (FTPChave) não existe").arg(chave);
    if (!arquivo.open(QIODevice::ReadOnly))
        return QStringLiteral("o arquivo da chave privada %1 (FTPChave) não pôde ser lido: %2").arg(chave, arquivo.errorString());
    return {};
}
