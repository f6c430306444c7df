#include "destinos/CamposVazios.h"
#include "destinos/DeclaracoesDestinos.h"

#include "transferencias/EnvioFtp.h"

#include <QFileInfo>

// The FTP account is checked only when a server is given; the protocol, the key
// file and the copies kept whenever they are set, as the runner reads them.

std::optional<FalhaValidacao> ValidaPortaFtp(const Configuracao& c)
{
    // Read as the runner reads it, but a blank box is refused.
    if (!c.FTPHost.isEmpty())
        if (const LeituraPorta p = LePorta(c.FTPPort, std::nullopt, QStringLiteral("FTP")); !p.Aceita())
            return FalhaValidacao{AbaConfiguracao::FTP, "FTPPort", p.problema};
    return std::nullopt;
}

std::optional<FalhaValidacao> ValidaFtp(const Configuracao& c)
{
    using A = AbaConfiguracao;
    // The runner refuses a protocol it does not know even when FTP is unused
    // today: the file must not hold one.
    const std::optional<ProtocoloFtp> protocolo = LeProtocoloFtp(c.FTPProt);
    if (!protocolo)
        return FalhaValidacao{A::FTP, "FTPProt",
                              QStringLiteral("FTP: protocolo \"%1\" desconhecido (use FTP, FTPS ou SFTP).").arg(c.FTPProt)};
    if (!c.FTPHost.isEmpty()) {
        // SFTP logs in with its key file when one is given; the password then
        // only opens the key.
        const bool semSenha = c.FTPPass.isEmpty() && !(*protocolo == ProtocoloFtp::Sftp && !c.FTPChave.isEmpty());
        if (const char* falta = PrimeiraVazia({{"FTPUser", c.FTPUser.isEmpty()},
                                               {"FTPPass", semSenha},
                                               {"FTPPort", c.FTPPort.isEmpty()},
                                               {"FTPDir", c.FTPDir.isEmpty()}}))
            return FalhaValidacao{A::FTP, falta, QStringLiteral("FTP: configurações incompletas.")};
    }
    if (!c.FTPChave.isEmpty()) {
        const QFileInfo chave(c.FTPChave);
        if (!chave.isFile() || !chave.isReadable())
            return FalhaValidacao{A::FTP, "FTPChave",
                                  QStringLiteral("FTP: arquivo da chave privada não encontrado ou sem permissão de leitura: %1")
                                      .arg(c.FTPChave)};
    }
    if (c.FTPCopias < 0)
        return FalhaValidacao{A::FTP, "FTPCopias", QStringLiteral("FTP: cópias a manter no servidor não pode ser negativo.")};
    return std::nullopt;
}
