// The settings window's checks, without any window. The ports are read by
// the runner's own rule (tests/configuracao/test_porta.cpp); here, what the checks
// make of it.
#include "apoio/Texto.h"
#include "core/Validacao.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Complete e-mail and FTP settings: every check passes.
Configuracao Completa()
{
    Configuracao c;
    c.EmailSMTP = QStringLiteral("smtp.x");
    c.EmailUser = QStringLiteral("u");
    c.EmailPass = "p";
    c.EmailPort = QStringLiteral("587");
    c.EmailFrom = QStringLiteral("a@x");
    c.EmailDest = QStringLiteral("b@x");
    c.EmailAssu = QStringLiteral("assunto");
    c.FTPHost = QStringLiteral("ftp.x");
    c.FTPUser = QStringLiteral("u");
    c.FTPPass = "p";
    c.FTPPort = QStringLiteral("21");
    c.FTPDir = QStringLiteral("/d");
    return c;
}

struct CasoValidacao {
    const char* nome;
    std::function<void(Configuracao&)> altera;
    bool falha;
    AbaConfiguracao aba;
    const char* campo;  // the key of the field the user is sent to
    const char* mensagem;
};

void PrintTo(const CasoValidacao& caso, std::ostream* os) { *os << caso.nome; }

class Validacao : public ::testing::TestWithParam<CasoValidacao> {};

TEST_P(Validacao, PrimeiraFalhaNaOrdem)
{
    const CasoValidacao& caso = GetParam();
    Configuracao c = Completa();
    caso.altera(c);
    const std::optional<FalhaValidacao> falha = ValidaConfiguracao(c);
    ASSERT_EQ(falha.has_value(), caso.falha);
    if (!caso.falha)
        return;
    EXPECT_EQ(falha->aba, caso.aba);
    EXPECT_STREQ(falha->chave, caso.campo);
    if (caso.mensagem)
        EXPECT_EQ(falha->mensagem, QString::fromUtf8(caso.mensagem));
    else
        EXPECT_TRUE(falha->mensagem.startsWith(QStringLiteral("FTP: arquivo da chave privada"))) << falha->mensagem.toStdString();
}

using A = AbaConfiguracao;
// A file any test can read, and names that are no readable file.
const QString ArquivoLegivel = QStringLiteral(VAULTRUN_TESTS_DIR "/zozedad/test_validacao.cpp");
const QString Pasta = QStringLiteral(VAULTRUN_TESTS_DIR "/zozedad");
const char* const PortaE = "Email: número de porta inválido.";
const char* const PortaF = "FTP: número de porta inválido.";
const char* const FaixaE = "Email: a porta deve estar entre 1 e 65535.";
const char* const FaixaF = "FTP: a porta deve estar entre 1 e 65535.";
const char* const IncE = "Email: configurações incompletas.";
const char* const IncF = "FTP: configurações incompletas.";
const char* const ProtF = "FTP: protocolo \"SCP\" desconhecido (use FTP, FTPS ou SFTP).";
const char* const CopiasF = "FTP: cópias a manter no servidor não pode ser negativo.";
const char* const DestDiretoria = "Email: \"Diretoria\" não é um endereço de email (separe os destinatários com vírgula ou ponto e vírgula).";
const char* const DestSilva = "Email: \"Silva\" não é um endereço de email (separe os destinatários com vírgula ou ponto e vírgula).";
const char* const DestSemDominio = "Email: \"Suporte <suporte@>\" não é um endereço de email (separe os destinatários com vírgula ou ponto e vírgula).";
const char* const DestEspaco = "Email: \"ana silva@x.com\" não é um endereço de email (separe os destinatários com vírgula ou ponto e vírgula).";
const char* const DestNenhum = "Email: nenhum endereço de destinatário informado.";
const char* const TlsSim = "Email: criptografia \"Sim\" desconhecida (use Automatico, Exigir ou Nenhum).";
const char* const Url = "Avisos: a URL de monitoramento deve começar com http:// ou https:// e nomear um servidor.";

INSTANTIATE_TEST_SUITE_P(
    Casos, Validacao,
    ::testing::Values(
        CasoValidacao{"Completa", [](Configuracao&) {}, false, {}, {}, ""},
        CasoValidacao{"PortaEmailVaziaAntesDeIncompleta", [](Configuracao& c) { c.EmailPort.clear(); }, true, A::Email, "EmailPort", PortaE},
        CasoValidacao{"PortaEmailEmBrancoNaoEAPadrao", [](Configuracao& c) { c.EmailPort = QStringLiteral(" "); }, true, A::Email, "EmailPort", PortaE},
        CasoValidacao{"PortaEmailTexto", [](Configuracao& c) { c.EmailPort = QStringLiteral("smtp"); }, true, A::Email, "EmailPort", PortaE},
        // Only what the runner reads as the same port passes.
        CasoValidacao{"PortaEmailComBrancosComoOArquivoLe", [](Configuracao& c) { c.EmailPort = QStringLiteral(" 587 "); }, false, {}, {}, ""},
        CasoValidacao{"PortaEmailHexadecimalDoArquivo", [](Configuracao& c) { c.EmailPort = QStringLiteral("0x24B"); }, false, {}, {}, ""},
        CasoValidacao{"PortaEmailComCifraoORunnerNaoLe", [](Configuracao& c) { c.EmailPort = QStringLiteral("$24B"); }, true, A::Email, "EmailPort", PortaE},
        CasoValidacao{"PortaFTPComXORunnerNaoLe", [](Configuracao& c) { c.FTPPort = QStringLiteral("x15"); }, true, A::FTP, "FTPPort", PortaF},
        CasoValidacao{"PortaEmail70000ForaDaFaixa", [](Configuracao& c) { c.EmailPort = QStringLiteral("70000"); }, true, A::Email, "EmailPort", FaixaE},
        CasoValidacao{"PortaEmailZeroForaDaFaixa", [](Configuracao& c) { c.EmailPort = QStringLiteral("0"); }, true, A::Email, "EmailPort", FaixaE},
        CasoValidacao{"PortaFTPAlemDe32Bits", [](Configuracao& c) { c.FTPPort = QStringLiteral("99999999999"); }, true, A::FTP, "FTPPort", FaixaF},
        CasoValidacao{"PortaFTPNegativa", [](Configuracao& c) { c.FTPPort = QStringLiteral("-21"); }, true, A::FTP, "FTPPort", FaixaF},
        CasoValidacao{"PortaEmailAntesDaFTP", [](Configuracao& c) { c.EmailPort = QStringLiteral("x"); c.FTPPort = QStringLiteral("y"); }, true, A::Email, "EmailPort", PortaE},
        CasoValidacao{"PortaFTPAntesDeEmailIncompleto", [](Configuracao& c) { c.FTPPort = QStringLiteral("y"); c.EmailSMTP.clear(); }, true, A::FTP, "FTPPort", PortaF},
        CasoValidacao{"SemDestinatarioNadaDeEmailConta", [](Configuracao& c) { c.EmailDest.clear(); c.EmailPort = QStringLiteral("x"); c.EmailSMTP.clear(); }, false, {}, {}, ""},
        CasoValidacao{"SemServidorNadaDeFTPConta", [](Configuracao& c) { c.FTPHost.clear(); c.FTPPort = QStringLiteral("x"); c.FTPDir.clear(); }, false, {}, {}, ""},
        CasoValidacao{"EmailSemSMTP", [](Configuracao& c) { c.EmailSMTP.clear(); }, true, A::Email, "EmailSMTP", IncE},
        CasoValidacao{"EmailSemUsuario", [](Configuracao& c) { c.EmailUser.clear(); }, true, A::Email, "EmailUser", IncE},
        CasoValidacao{"EmailSemSenhaComAutenticacao", [](Configuracao& c) { c.EmailPass.clear(); }, true, A::Email, "EmailPass", IncE},
        // A server that asks for no authentication needs no account.
        CasoValidacao{"EmailSemAutenticacaoDispensaUsuarioESenha", [](Configuracao& c) { c.EmailAute = false; c.EmailUser.clear(); c.EmailPass.clear(); }, false, {}, {}, ""},
        CasoValidacao{"EmailSemAutenticacaoAindaPedeRemetente", [](Configuracao& c) { c.EmailAute = false; c.EmailUser.clear(); c.EmailFrom.clear(); }, true, A::Email, "EmailFrom", IncE},
        CasoValidacao{"EmailSemRemetente", [](Configuracao& c) { c.EmailFrom.clear(); }, true, A::Email, "EmailFrom", IncE},
        CasoValidacao{"EmailSemAssunto", [](Configuracao& c) { c.EmailAssu.clear(); }, true, A::Email, "EmailAssu", IncE},
        // The first field missing in the window's order.
        CasoValidacao{"EmailPrimeiroQueFalta", [](Configuracao& c) { c.EmailAssu.clear(); c.EmailPass.clear(); }, true, A::Email, "EmailPass", IncE},
        CasoValidacao{"EmailIncompletoAntesDeFTPIncompleto", [](Configuracao& c) { c.EmailAssu.clear(); c.FTPDir.clear(); }, true, A::Email, "EmailAssu", IncE},
        CasoValidacao{"BrancosContamComoConteudo", [](Configuracao& c) { c.EmailSMTP = QStringLiteral(" "); c.FTPDir = QStringLiteral(" "); }, false, {}, {}, ""},
        CasoValidacao{"FTPSemUsuario", [](Configuracao& c) { c.FTPUser.clear(); }, true, A::FTP, "FTPUser", IncF},
        CasoValidacao{"FTPSemSenha", [](Configuracao& c) { c.FTPPass.clear(); }, true, A::FTP, "FTPPass", IncF},
        CasoValidacao{"FTPSemPasta", [](Configuracao& c) { c.FTPDir.clear(); }, true, A::FTP, "FTPDir", IncF},
        CasoValidacao{"FTPPrimeiroQueFalta", [](Configuracao& c) { c.FTPDir.clear(); c.FTPPass.clear(); }, true, A::FTP, "FTPPass", IncF},
        // The protocol as the runner reads it: any case, empty is FTP.
        CasoValidacao{"ProtocoloDesconhecido", [](Configuracao& c) { c.FTPProt = QStringLiteral("SCP"); }, true, A::FTP, "FTPProt", ProtF},
        CasoValidacao{"ProtocoloDesconhecidoMesmoSemFTP", [](Configuracao& c) { c.FTPHost.clear(); c.FTPProt = QStringLiteral("SCP"); }, true, A::FTP, "FTPProt", ProtF},
        CasoValidacao{"ProtocoloEmMinusculas", [](Configuracao& c) { c.FTPProt = QStringLiteral("sftp"); }, false, {}, {}, ""},
        CasoValidacao{"ProtocoloVazioEFTP", [](Configuracao& c) { c.FTPProt.clear(); }, false, {}, {}, ""},
        CasoValidacao{"ProtocoloAntesDeFTPIncompleto", [](Configuracao& c) { c.FTPProt = QStringLiteral("SCP"); c.FTPUser.clear(); }, true, A::FTP, "FTPProt", ProtF},
        // SFTP logs in with its key file instead of the password; FTP and FTPS cannot.
        CasoValidacao{"SFTPComChaveSemSenha", [](Configuracao& c) { c.FTPProt = QStringLiteral("SFTP"); c.FTPChave = ArquivoLegivel; c.FTPPass.clear(); }, false, {}, {}, ""},
        CasoValidacao{"SFTPSemChaveNemSenha", [](Configuracao& c) { c.FTPProt = QStringLiteral("SFTP"); c.FTPPass.clear(); }, true, A::FTP, "FTPPass", IncF},
        CasoValidacao{"FTPSComChaveSemSenha", [](Configuracao& c) { c.FTPProt = QStringLiteral("FTPS"); c.FTPChave = ArquivoLegivel; c.FTPPass.clear(); }, true, A::FTP, "FTPPass", IncF},
        CasoValidacao{"ChaveInexistente", [](Configuracao& c) { c.FTPProt = QStringLiteral("SFTP"); c.FTPChave = ArquivoLegivel + QStringLiteral(".nao"); }, true, A::FTP, "FTPChave", nullptr},
        CasoValidacao{"ChaveQueEPasta", [](Configuracao& c) { c.FTPProt = QStringLiteral("SFTP"); c.FTPChave = Pasta; }, true, A::FTP, "FTPChave", nullptr},
        CasoValidacao{"CopiasNoServidorNegativas", [](Configuracao& c) { c.FTPCopias = -1; }, true, A::FTP, "FTPCopias", CopiasF},
        CasoValidacao{"CopiasNoServidorZeroMantemTodas", [](Configuracao& c) { c.FTPCopias = 0; }, false, {}, {}, ""},
        CasoValidacao{"UrlHttps", [](Configuracao& c) { c.AvisoURL = QStringLiteral("https://hc-ping.com/5f0e2b6a-1c1d-4e6f-9a3b-2b7c8d9e0f11"); }, false, {}, {}, ""},
        CasoValidacao{"UrlHttpComPorta", [](Configuracao& c) { c.AvisoURL = QStringLiteral("http://monitor.local:8000/ping/abc"); }, false, {}, {}, ""},
        CasoValidacao{"UrlFtp", [](Configuracao& c) { c.AvisoURL = QStringLiteral("ftp://hc-ping.com/x"); }, true, A::Avisos, "AvisoURL", Url},
        CasoValidacao{"UrlSemEsquema", [](Configuracao& c) { c.AvisoURL = QStringLiteral("hc-ping.com/x"); }, true, A::Avisos, "AvisoURL", Url},
        CasoValidacao{"UrlSemServidor", [](Configuracao& c) { c.AvisoURL = QStringLiteral("https://"); }, true, A::Avisos, "AvisoURL", Url},
        // The recipients as the transport reads them: a list by "," or ";", each
        // entry an address; the first that is not one is named.
        CasoValidacao{"DestinatariosEmLista", [](Configuracao& c) { c.EmailDest = QStringLiteral("\"Silva, Ana\" <ana@x.com>, b@y.com; C <c@z.com>,"); }, false, {}, {}, ""},
        CasoValidacao{"DestinatarioQueNaoEEndereco", [](Configuracao& c) { c.EmailDest = QStringLiteral("a@x.com; Diretoria; b@y.com"); }, true, A::Email, "EmailDest", DestDiretoria},
        CasoValidacao{"DestinatarioComNomeSemAspasComVirgula", [](Configuracao& c) { c.EmailDest = QStringLiteral("Silva, Ana <ana@x.com>"); }, true, A::Email, "EmailDest", DestSilva},
        CasoValidacao{"DestinatarioSemDominio", [](Configuracao& c) { c.EmailDest = QStringLiteral("Suporte <suporte@>"); }, true, A::Email, "EmailDest", DestSemDominio},
        CasoValidacao{"DestinatarioComEspaco", [](Configuracao& c) { c.EmailDest = QStringLiteral("ana silva@x.com"); }, true, A::Email, "EmailDest", DestEspaco},
        CasoValidacao{"DestinatarioSoSeparadores", [](Configuracao& c) { c.EmailDest = QStringLiteral(" ; , "); }, true, A::Email, "EmailDest", DestNenhum},
        CasoValidacao{"DestinatarioIncompletoAntesDaLista", [](Configuracao& c) { c.EmailDest = QStringLiteral("Diretoria"); c.EmailSMTP.clear(); }, true, A::Email, "EmailSMTP", IncE},
        // The encryption as the transport reads it: any case, empty is Automatico.
        CasoValidacao{"CriptografiaExigirEmMinusculas", [](Configuracao& c) { c.EmailTLS = QStringLiteral("exigir"); }, false, {}, {}, ""},
        CasoValidacao{"CriptografiaVaziaEAutomatica", [](Configuracao& c) { c.EmailTLS.clear(); }, false, {}, {}, ""},
        CasoValidacao{"CriptografiaNenhum", [](Configuracao& c) { c.EmailTLS = QStringLiteral("Nenhum"); }, false, {}, {}, ""},
        CasoValidacao{"CriptografiaDesconhecida", [](Configuracao& c) { c.EmailTLS = QStringLiteral("Sim"); }, true, A::Email, "EmailTLS", TlsSim},
        CasoValidacao{"CriptografiaDesconhecidaMesmoSemEmail", [](Configuracao& c) { c.EmailDest.clear(); c.EmailTLS = QStringLiteral("Sim"); }, true, A::Email, "EmailTLS", TlsSim},
        CasoValidacao{"UrlComEspaco", [](Configuracao& c) { c.AvisoURL = QStringLiteral("https://hc ping.com/x"); }, true, A::Avisos, "AvisoURL", Url}),
    [](const ::testing::TestParamInfo<CasoValidacao>& i) { return std::string(i.param.nome); });

}  // namespace
