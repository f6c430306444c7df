/*
 * Declares the e-mail tab's fields as a fixed table. Each row gives its setting key, widget kind,
 * object name, label, tooltip, tab and group. CamposJanelaEmail hands the table out as a span.
 */
#include "destinos/DeclaracoesDestinos.h"

// The fields of the e-mail tab, in Tab order.
namespace {

using A = AbaConfiguracao;
using T = TipoCampo;

// The group changes only once, from Servidor to Mensagem, so the tab gets two framed groups: the
// server's six rows, then the message's four.
const char* const Servidor = "Servidor : ";
const char* const Mensagem = "Mensagem : ";

// Only EmailTLS fills a tail field. Its three nullptrs skip filtro, botao and titulo to reach
// opcoes, whose '|'-separated texts become the list's entries.
const CampoJanela Campos[] = {
    {"EmailSMTP", T::Texto, "EdEmailSMTP", "Servidor SMTP:", "Endereço do servidor SMTP.", A::Email, Servidor},
    {"EmailUser", T::Texto, "EdEmailUser", "Login / Usuário:", "Nome do usuário da conta de email.", A::Email, Servidor},
    {"EmailPass", T::Senha, "EdEmailPass", "Senha:", "Senha da conta de email.", A::Email, Servidor},
    {"EmailPort", T::Texto, "EdEmailPort", "Porta SMTP:", "Número da porta de conexão do servidor SMTP.", A::Email,
     Servidor},
    {"EmailAute", T::Marca, "CBEmailAute", "Servidor de saída requer autenticação.", "", A::Email, Servidor},
    {"EmailTLS", T::Lista, "CBEmailTLS", "Criptografia:",
     "Automatico: TLS desde o início na porta 465, STARTTLS quando o servidor oferece.\n"
     "Exigir: sem TLS a senha não é enviada e o envio falha.\nNenhum: sem criptografia.",
     A::Email, Servidor, nullptr, nullptr, nullptr, "Automatico|Exigir|Nenhum"},
    {"EmailFrom", T::Texto, "EdEmailFrom", "Remetente:", "Endereço de email do remetente.", A::Email, Mensagem},
    {"EmailDest", T::Texto, "EdEmailDest", "Destinatário:", "Endereço de email para envio do backup.", A::Email, Mensagem},
    {"EmailAssu", T::Texto, "EdEmailAssu", "Assunto :", "Assunto para a mensagem do email.", A::Email, Mensagem},
    {"EmailAnexo", T::Marca, "CBEmailAnexo", "Enviar o arquivo de backup anexado",
     "Desmarcado: o backup não vai por email; os avisos de falha continuam indo ao destinatário.", A::Email,
     Mensagem},
};

}  // namespace

std::span<const CampoJanela> CamposJanelaEmail() { return Campos; }
