#include "core/Validacao.h"

const char* ChaveDoCampo(CampoConfiguracao campo)
{
    switch (campo) {
    case CampoConfiguracao::EmailPort: return "EmailPort";
    case CampoConfiguracao::FTPPort: return "FTPPort";
    case CampoConfiguracao::EmailSMTP: return "EmailSMTP";
    case CampoConfiguracao::FTPHost: return "FTPHost";
    }
    return "";
}

std::optional<FalhaValidacao> ValidaConfiguracao(const Configuracao& c)
{
    const bool comEmail = !c.EmailDest.isEmpty();
    const bool comFTP = !c.FTPHost.isEmpty();
    // The port is read as the runner reads it, but the box must name one: a blank
    // box is refused rather than left to the runner's default.
    if (comEmail) {
        if (const LeituraPorta p = LePorta(c.EmailPort, std::nullopt, QStringLiteral("Email")); !p.Aceita())
            return FalhaValidacao{AbaConfiguracao::Email, CampoConfiguracao::EmailPort, p.problema};
    }
    if (comFTP) {
        if (const LeituraPorta p = LePorta(c.FTPPort, std::nullopt, QStringLiteral("FTP")); !p.Aceita())
            return FalhaValidacao{AbaConfiguracao::FTP, CampoConfiguracao::FTPPort, p.problema};
    }
    // The account is required even when the server asks for no authentication.
    if (comEmail
        && (c.EmailSMTP.isEmpty() || c.EmailUser.isEmpty() || c.EmailPort.isEmpty() || c.EmailFrom.isEmpty()
            || c.EmailAssu.isEmpty() || c.EmailPass.isEmpty()))
        return FalhaValidacao{AbaConfiguracao::Email, CampoConfiguracao::EmailSMTP,
                              QStringLiteral("Email: configurações incompletas.")};
    if (comFTP && (c.FTPUser.isEmpty() || c.FTPPass.isEmpty() || c.FTPPort.isEmpty() || c.FTPDir.isEmpty()))
        return FalhaValidacao{AbaConfiguracao::FTP, CampoConfiguracao::FTPHost,
                              QStringLiteral("FTP: configurações incompletas.")};
    return std::nullopt;
}
