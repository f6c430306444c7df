/*
 * Starts a test file-server account for one protocol and points a configuration at it.
 * IniciaContaFtp creates the copias folder under the root and launches ftp.py (with a fresh
 * certificate for FTPS) or sftp.py. ContaFtpTeste::Configura then fills the Ftp settings with the
 * running server's port. Guarda places a file directly in the account's folder as if it had been
 * uploaded. FTP logins are given the folder relative to the root, SFTP the absolute path.
 */
#include "apoio/ContasFtp.h"

#include "apoio/Processos.h"
#include "configuracao/Configuracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString UsuarioFtp = QStringLiteral("copias");
}

const char* NomeProtocolo(ProtocoloTeste protocolo)
{
    switch (protocolo) {
    case ProtocoloTeste::Ftp: return "FTP";
    case ProtocoloTeste::Ftps: return "FTPS";
    case ProtocoloTeste::Sftp: return "SFTP";
    }
    // This is reached only for a value outside the three enumerators.
    return "?";
}

ContaFtpTeste IniciaContaFtp(ProtocoloTeste protocolo, const QString& raiz)
{
    ContaFtpTeste conta;
    conta.protocolo = protocolo;
    conta.pasta = raiz + QStringLiteral("/copias");
    QDir().mkpath(conta.pasta);
    const QString senha = QString::fromLatin1(SenhaSftp);
    switch (protocolo) {
    case ProtocoloTeste::Ftp:
        conta.servidor = std::make_unique<ServidorTeste>(
            QStringLiteral("ftp.py"), QStringList{QStringLiteral("--raiz"), raiz, QStringLiteral("--usuario"), UsuarioFtp,
                                                  QStringLiteral("--senha"), senha});
        break;
    case ProtocoloTeste::Ftps: {
        QString certificado, chave;
        CriaCertificado(raiz, &certificado, &chave);
        conta.servidor = std::make_unique<ServidorTeste>(
            QStringLiteral("ftp.py"), QStringList{QStringLiteral("--raiz"), raiz, QStringLiteral("--usuario"), UsuarioFtp,
                                                  QStringLiteral("--senha"), senha, QStringLiteral("--tls"), certificado,
                                                  chave});
        break;
    }
    case ProtocoloTeste::Sftp:
        // Without an SFTP account no server is started and `servidor` stays null, which Configura
        // turns into port 0.
        if (ContaSftp().isEmpty())
            return conta;
        QDir().mkpath(raiz + QStringLiteral("/sshd"));
        // The account walks down to its folder.
        for (QString p = raiz; p.size() > 1; p = QFileInfo(p).path())
            QFile::setPermissions(p, QFile::permissions(p) | QFile::ExeOther);
        // A trailing colon makes chown set the group to the user's login group as well.
        Executa(QStringLiteral("chown"), {QLatin1String(UsuarioSftp) + QLatin1Char(':'), conta.pasta});
        conta.servidor = std::make_unique<ServidorTeste>(
            QStringLiteral("sftp.py"), QStringList{QStringLiteral("--pasta"), raiz + QStringLiteral("/sshd"),
                                                   QStringLiteral("--usuario"), QLatin1String(UsuarioSftp)});
        break;
    }
    return conta;
}

void ContaFtpTeste::Configura(Configuracao& cfg) const
{
    cfg.Ftp.FTPHost = QStringLiteral("127.0.0.1");
    cfg.Ftp.FTPPort = QString::number(servidor ? servidor->porta() : 0);
    cfg.Ftp.FTPPass = SenhaSftp;
    switch (protocolo) {
    case ProtocoloTeste::Ftp:
    case ProtocoloTeste::Ftps:
        cfg.Ftp.FTPUser = UsuarioFtp;
        cfg.Ftp.FTPDir = QStringLiteral("copias");
        cfg.Ftp.FTPProt = QLatin1String(NomeProtocolo(protocolo));
        break;
    case ProtocoloTeste::Sftp:
        cfg.Ftp.FTPUser = QLatin1String(UsuarioSftp);
        // SFTP is given the absolute folder, while FTP is given "copias" relative to the root that
        // ftp.py serves.
        cfg.Ftp.FTPDir = pasta;
        cfg.Ftp.FTPProt = QStringLiteral("SFTP");
        break;
    }
}

bool ContaFtpTeste::Guarda(const QString& arquivo, const QString& nome) const
{
    const QString guardado = pasta + QLatin1Char('/') + nome;
    // QFile::copy will not overwrite, so a file stored earlier under the same name is removed
    // first.
    QFile::remove(guardado);
    if (!QFile::copy(arquivo, guardado))
        return false;
    // Mode 0644 lets the server's account read a file that was copied in as another user.
    return QFile::setPermissions(guardado, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                               | QFileDevice::ReadOther);
}
