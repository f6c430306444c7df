#include "destinos/CamposVazios.h"
#include "destinos/DeclaracoesDestinos.h"

#include "transferencias/EnderecosEmail.h"
#include "transferencias/EnvioEmail.h"

// The e-mail settings are checked only when a recipient is given, except the
// encryption, which the runner refuses even when e-mail is unused.

std::optional<FalhaValidacao> ValidaPortaEmail(const Configuracao& c)
{
    // The port is read as the runner reads it, but the box must name one: a blank
    // box is refused rather than left to the runner's default.
    if (!c.EmailDest.isEmpty())
        if (const LeituraPorta p = LePorta(c.EmailPort, std::nullopt, QStringLiteral("Email")); !p.Aceita())
            return FalhaValidacao{AbaConfiguracao::Email, "EmailPort", p.problema};
    return std::nullopt;
}

std::optional<FalhaValidacao> ValidaEmail(const Configuracao& c)
{
    using A = AbaConfiguracao;
    if (!c.EmailDest.isEmpty()) {
        const bool aute = c.EmailAute;
        if (const char* falta = PrimeiraVazia({{"EmailSMTP", c.EmailSMTP.isEmpty()},
                                               {"EmailUser", aute && c.EmailUser.isEmpty()},
                                               {"EmailPass", aute && c.EmailPass.isEmpty()},
                                               {"EmailPort", c.EmailPort.isEmpty()},
                                               {"EmailFrom", c.EmailFrom.isEmpty()},
                                               {"EmailAssu", c.EmailAssu.isEmpty()}}))
            return FalhaValidacao{A::Email, falta, QStringLiteral("Email: configurações incompletas.")};
        // Read as the transport reads it: an entry it would refuse is named now.
        if (const ListaEnderecos dest = LeEnderecos(c.EmailDest); !dest.Valida())
            return FalhaValidacao{A::Email, "EmailDest",
                                  dest.invalido.isEmpty()
                                      ? QStringLiteral("Email: nenhum endereço de destinatário informado.")
                                      : QStringLiteral("Email: \"%1\" não é um endereço de email (separe os "
                                                       "destinatários com vírgula ou ponto e vírgula).")
                                            .arg(dest.invalido)};
    }
    // Like the FTP protocol: an unknown value is refused even when e-mail is unused.
    if (!LeModoTlsEmail(c.EmailTLS))
        return FalhaValidacao{A::Email, "EmailTLS",
                              QStringLiteral("Email: criptografia \"%1\" desconhecida (use Automatico, Exigir ou "
                                             "Nenhum).")
                                  .arg(c.EmailTLS)};
    return std::nullopt;
}
