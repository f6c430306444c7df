// What the e-mail destination declares to the settings tool: the fields of its
// tab, its checks and its test.
#include "destinos/DeclaracoesDestinos.h"

#include "destinos/CamposVazios.h"
#include "destinos/email/DestinoEmail.h"
#include "destinos/email/EnderecosEmail.h"
#include "destinos/email/EnvioEmail.h"
#include "verificacoes/TestaEmail.h"

namespace {

// Its tab: the page's object name.
constexpr AbaConfiguracao Aba{"abaEmail"};

using T = TipoCampo;

const char* const Servidor = "Servidor : ";
const char* const Mensagem = "Mensagem : ";

// The fields of the e-mail tab, in Tab order.
const CampoJanela Campos[] = {
    {"EmailSMTP", T::Texto, "EdEmailSMTP", "Servidor SMTP:", "Endereço do servidor SMTP.", Aba, Servidor},
    {"EmailUser", T::Texto, "EdEmailUser", "Login / Usuário:", "Nome do usuário da conta de email.", Aba, Servidor},
    {"EmailPass", T::Senha, "EdEmailPass", "Senha:", "Senha da conta de email.", Aba, Servidor},
    {"EmailPort", T::Texto, "EdEmailPort", "Porta SMTP:", "Número da porta de conexão do servidor SMTP.", Aba,
     Servidor},
    {"EmailAute", T::Marca, "CBEmailAute", "Servidor de saída requer autenticação.", "", Aba, Servidor},
    {"EmailTLS", T::Lista, "CBEmailTLS", "Criptografia:",
     "Automatico: TLS desde o início na porta 465, STARTTLS quando o servidor oferece.\n"
     "Exigir: sem TLS a senha não é enviada e o envio falha.\nNenhum: sem criptografia.",
     Aba, Servidor, nullptr, nullptr, nullptr, "Automatico|Exigir|Nenhum"},
    {"EmailFrom", T::Texto, "EdEmailFrom", "Remetente:", "Endereço de email do remetente.", Aba, Mensagem},
    {"EmailDest", T::Texto, "EdEmailDest", "Destinatário:", "Endereço de email para envio do backup.", Aba, Mensagem},
    {"EmailAssu", T::Texto, "EdEmailAssu", "Assunto :", "Assunto para a mensagem do email.", Aba, Mensagem},
    {"EmailAnexo", T::Marca, "CBEmailAnexo", "Enviar o arquivo de backup anexado",
     "Desmarcado: o backup não vai por email; os avisos de falha continuam indo ao destinatário.", Aba,
     Mensagem},
};

std::span<const CampoJanela> CamposJanelaEmail() { return Campos; }

// The account is asked for only when a recipient is given; the port, the
// recipients and the encryption are judged whenever they are set, as the runner
// reads them.

void ValidaPortaEmail(const Configuracao& c, ColetaFalhas& falhas)
{
    ConferePorta(falhas, !c.Email.EmailDest.isEmpty(), c.Email.EmailPort, "Email", Aba, "EmailPort");
}

void ValidaEmail(const Configuracao& c, ColetaFalhas& falhas)
{
        // What the transport needs, and a subject, which the window asks for too.
    QStringList faltam = FaltasDaContaEmail(c.Email);
    if (!c.Email.EmailDest.isEmpty() && c.Email.EmailAssu.isEmpty())
        faltam << QStringLiteral("EmailAssu");
    NomeiaFaltas(falhas, Campos, faltam, "Email");
    // Read as the transport reads it: an entry it would refuse is named now.
    if (!c.Email.EmailDest.isEmpty())
        if (const ListaEnderecos dest = LeEnderecos(c.Email.EmailDest); !dest.Valida())
            falhas.DaChave({Aba, "EmailDest",
                            dest.invalido.isEmpty()
                                ? QStringLiteral("Email: nenhum endereço de destinatário informado.")
                                : QStringLiteral("Email: \"%1\" não é um endereço de email (separe os destinatários com "
                                                 "vírgula ou ponto e vírgula).")
                                      .arg(dest.invalido)});
    // Like the FTP protocol: an unknown value is refused even when e-mail is unused.
    if (!LeModoTlsEmail(c.Email.EmailTLS))
        falhas.DaChave({Aba, "EmailTLS",
                        QStringLiteral("Email: criptografia \"%1\" desconhecida (use Automatico, Exigir ou Nenhum).")
                            .arg(c.Email.EmailTLS)});
}

const Verificacao& TesteEmail()
{
    static const Verificacao teste = {"email", "envia uma mensagem de teste para o destinatário", Aba,
                                      "&Testar email", "BtTestarEmail",
                                      [](const Configuracao& c, const QString&) { return TestaEmail(c); }};
    return teste;
}

}  // namespace

const DeclaracaoDestino& DeclaracaoEmail()
{
    static const DeclaracaoDestino declaracao = {{Aba, "Email", false}, CamposJanelaEmail, ValidaPortaEmail, ValidaEmail, TesteEmail};
    return declaracao;
}
