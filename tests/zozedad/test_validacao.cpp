// The settings window's checks, without any window. The ports are read by
// the runner's own rule (tests/configuracao/test_porta.cpp); here, what the checks
// make of it.
#include "apoio/Texto.h"
#include "core/Validacao.h"
#include "destinos/DeclaracoesDestinos.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// A program file this machine surely has: the test itself.
QString ProgramaExecutavel() { return QCoreApplication::applicationFilePath(); }

// Complete settings, e-mail and FTP included: every check passes. The server is
// this machine (the default Host), so the gbak path must name a program here.
Configuracao Completa()
{
    // Starting from a default-constructed Configuracao leaves every field not set below at its
    // default, and the rows rely on those defaults passing. The empty Host counts as this machine,
    // as ValidacaoServidor shows. EmailAute behaves as on, since clearing only EmailPass is
    // refused. An empty FTPProt reads as FTP.
    Configuracao c;
    // The test binary's own path exists and can be executed, so the gbak check passes on any
    // machine without a real gbak; GbakInexistente shows that a path that does not exist is
    // refused.
    c.GBAK = ProgramaExecutavel();
    // The database path need not exist: Completa passes with it wherever the test runs, and only
    // an empty or all-blank value is refused (OrigemVazia, OrigemSoComBrancos).
    c.Origem = QStringLiteral("/dados/BASE.FDB");
    // Every e-mail field is filled so that clearing exactly one of them yields exactly one
    // refusal, on that field's key.
    c.Email.EmailSMTP = QStringLiteral("smtp.x");
    c.Email.EmailUser = QStringLiteral("u");
    c.Email.EmailPass = "p";
    // 587 is a decimal inside 1..65535; the port rule also reads " 587 " and "0x24B" (2*256 + 4*16
    // + 11 = 587) as the same port, but not "$24B".
    c.Email.EmailPort = QStringLiteral("587");
    c.Email.EmailFrom = QStringLiteral("a@x");
    // A single plain address passes the recipient rule; the row with a list shows "," and ";" both
    // split entries.
    c.Email.EmailDest = QStringLiteral("b@x");
    c.Email.EmailAssu = QStringLiteral("assunto");
    // A non-empty FTPHost is what makes the other FTP fields count: SemServidorNadaDeFTPConta
    // clears host, port and folder and still passes.
    c.Ftp.FTPHost = QStringLiteral("ftp.x");
    c.Ftp.FTPUser = QStringLiteral("u");
    c.Ftp.FTPPass = "p";
    c.Ftp.FTPPort = QStringLiteral("21");
    // Any non-empty text counts as a folder, even a lone blank (BrancosContamComoConteudo).
    c.Ftp.FTPDir = QStringLiteral("/d");
    return c;
}

// The object storage account filled in, with `url` as its address.
void ComS3(Configuracao& c, const char* url)
{
    // Filling all four fields completes the account, so S3Completo passes and each S3 row fails
    // only on what it changes. Rows pass only the address, so the bucket rule is hit only where a
    // row overrides S3Bucket afterwards. "copias" is lowercase with no "/", which the bucket rule
    // accepts.
    c.S3.S3URL = QString::fromUtf8(url);
    c.S3.S3Bucket = QStringLiteral("copias");
    c.S3.S3Chave = QStringLiteral("AKIAEXEMPLO");
    c.S3.S3Segredo = "segredo";
}

// One row of the parameterised table: a name for reports, a change applied to Completa(), and what
// ValidaConfiguracao must then return.
struct CasoValidacao {
    const char* nome;
    // Receives the complete settings by reference and changes only what the row is about.
    std::function<void(Configuracao&)> altera;
    // false means no failure is expected; aba, campo and mensagem are then never read, which is
    // why passing rows fill them with {}, {} and "".
    bool falha;
    // The tab the window opens for the failure; compared with the A:: values below.
    AbaConfiguracao aba;
    const char* campo;  // the key of the field the user is sent to
    // The exact text expected. nullptr means the text ends in a path known only at run time, and
    // only a prefix chosen by tab is compared.
    const char* mensagem;
};

// gtest finds PrintTo by argument-dependent lookup when it prints a parameter; printing the row's
// name keeps reports readable instead of raw bytes of the std::function inside.
void PrintTo(const CasoValidacao& caso, std::ostream* os) { *os << caso.nome; }

// An empty fixture: each row carries all it needs, and TestWithParam supplies GetParam() for it.
class Validacao : public ::testing::TestWithParam<CasoValidacao> {};

// Checks that the first refusal in the window's order is the one the row names, with its tab,
// field key and message.
TEST_P(Validacao, PrimeiraFalhaNaOrdem)
{
    const CasoValidacao& caso = GetParam();
    // Each row starts from settings with nothing to refuse, so the row's change is the only cause
    // of any failure, and when it changes two fields the one reported shows which is checked
    // first.
    Configuracao c = Completa();
    caso.altera(c);
    // Only the first refusal comes back; the ValidaChave test below shows it is the head of
    // FalhasDaConfiguracao's list.
    const std::optional<FalhaValidacao> falha = ValidaConfiguracao(c);
    // ASSERT ends the test on a mismatch, so falha-> below is never read from an empty optional.
    ASSERT_EQ(falha.has_value(), caso.falha);
    // A passing row has nothing more to compare.
    if (!caso.falha)
        return;
    EXPECT_EQ(falha->aba, caso.aba);
    // chave is a C string, so EXPECT_STREQ compares the text rather than the pointers.
    EXPECT_STREQ(falha->chave, caso.campo);
    // With no expected text, a Detalhes refusal here is always one of the gbak rows (a folder or
    // an unexecutable file, whose path ends the message). Any other tab is the FTP key file,
    // missing or a folder.
    if (caso.mensagem)
        EXPECT_EQ(falha->mensagem, QString::fromUtf8(caso.mensagem));
    else if (falha->aba == AbaConfiguracao::Detalhes)
        EXPECT_TRUE(falha->mensagem.startsWith(QStringLiteral("Detalhes: o utilitário gbak não foi encontrado ou não é executável: ")))
            << falha->mensagem.toStdString();
    else
        EXPECT_TRUE(falha->mensagem.startsWith(QStringLiteral("FTP: arquivo da chave privada"))) << falha->mensagem.toStdString();
}

// A key's own rules (Zozedad --definir) see only what its value gets wrong,
// whatever the other keys hold: a new file is filled one key at a time, in any
// order. The whole check still finds what the keys lack from one another, each
// missing field on its own line.
TEST(ValidaChave, SoOQueOValorErra)
{
    // Each row names the key handed to ValidaChave; where a rule refuses, the FalhaValidacao names
    // that same key in every row here.
    const struct {
        const char* caso;
        const char* chave;
        std::function<void(Configuracao&)> muda;  // of a file not written yet: no gbak, no database
        const char* falha;  // the key's own rule that refuses it; nullptr: accepted
    } casos[] = {
        {"gbak inexistente: depende de Host", "GBAK", [](Configuracao& c) { c.GBAK = QStringLiteral("/nao/gbak"); }, nullptr},
        {"gbak vazio: depende de Host", "GBAK", [](Configuracao& c) { c.GBAK.clear(); }, nullptr},
        {"servidor local sem gbak", "Host", [](Configuracao& c) { c.Host = QStringLiteral("localhost:"); }, nullptr},
        {"banco num arquivo novo", "Origem", [](Configuracao& c) { c.Origem = QStringLiteral("/dados/B.FDB"); }, nullptr},
        {"banco só com brancos", "Origem", [](Configuracao& c) { c.Origem = QStringLiteral("  "); }, "Origem"},
        {"cópias negativas", "Copias", [](Configuracao& c) { c.Copias = -1; }, "Copias"},
        {"destinatário sem servidor", "EmailDest", [](Configuracao& c) { c.Email.EmailDest = QStringLiteral("b@x"); }, nullptr},
        {"destinatário que não é endereço", "EmailDest", [](Configuracao& c) { c.Email.EmailDest = QStringLiteral("Diretoria"); },
         "EmailDest"},
        {"porta de email vazia", "EmailPort", [](Configuracao& c) { c.Email.EmailPort.clear(); }, nullptr},
        {"porta de email que não é número", "EmailPort", [](Configuracao& c) { c.Email.EmailPort = QStringLiteral("smtp"); },
         "EmailPort"},
        {"servidor FTP sem usuário", "FTPHost", [](Configuracao& c) { c.Ftp.FTPHost = QStringLiteral("ftp.x"); }, nullptr},
        {"protocolo desconhecido", "FTPProt", [](Configuracao& c) { c.Ftp.FTPProt = QStringLiteral("SCP"); }, "FTPProt"},
        {"bucket sem chaves", "S3Bucket", [](Configuracao& c) { c.S3.S3Bucket = QStringLiteral("copias"); }, nullptr},
        {"bucket com barra", "S3Bucket", [](Configuracao& c) { c.S3.S3Bucket = QStringLiteral("a/b"); }, "S3Bucket"},
        {"endereço com caminho", "S3URL", [](Configuracao& c) { c.S3.S3URL = QStringLiteral("https://h/copias"); }, "S3URL"},
        {"endereço com porta fora da faixa", "S3URL", [](Configuracao& c) { c.S3.S3URL = QStringLiteral("https://h:0"); }, "S3URL"},
        {"chave de acesso sem bucket", "S3Chave", [](Configuracao& c) { c.S3.S3Chave = QStringLiteral("AKIA"); }, nullptr},
    };
    // A row can pass ValidaChave even though the whole check would refuse the file. In "gbak
    // vazio", GBAK is empty, yet whether gbak is needed depends on Host, not on the GBAK value
    // itself. In "bucket sem chaves", the missing keys are other keys' lack.
    for (const auto& c : casos) {
        // A fresh default object for each row, so no row's change leaks into the next.
        Configuracao novo;
        c.muda(novo);
        // The key is passed as a Latin-1 view of the row's literal, the same spelling the file
        // uses.
        const std::optional<FalhaValidacao> falha = ValidaChave(novo, QLatin1StringView(c.chave));
        // On a mismatch the report shows the case and, when there is one, the refusal text, so an
        // unexpected refusal explains itself.
        ASSERT_EQ(falha.has_value(), c.falha != nullptr) << c.caso << ": " << (falha ? falha->mensagem.toStdString() : "");
        if (falha) {
            EXPECT_STREQ(falha->chave, c.falha) << c.caso;
        }
    }

    // Setting only S3Bucket and EmailDest turns on the object storage and e-mail requirements. FTP
    // stays off because FTPHost is empty, and no FTP key appears in the list.
    Configuracao novo;
    novo.S3.S3Bucket = QStringLiteral("copias");
    novo.Email.EmailDest = QStringLiteral("b@x");
    QStringList chaves;
    // FalhasDaConfiguracao returns every refusal, not just the first, each with its key.
    for (const FalhaValidacao& f : FalhasDaConfiguracao(novo))
        chaves << QLatin1String(f.chave);
    // Detalhes comes first, with GBAK before Origem. The e-mail fields that are still empty follow
    // in window order, EmailPass included because authentication stays on. The object storage keys
    // come last: address, access key and secret, with the bucket already given.
    EXPECT_EQ(chaves, (QStringList{"GBAK", "Origem", "EmailSMTP", "EmailUser", "EmailPass", "EmailFrom", "EmailAssu", "S3URL",
                                   "S3Chave", "S3Segredo"}));
    // The single check agrees with the head of the list: GBAK, since the default Host is this
    // machine and GBAK is empty.
    EXPECT_STREQ(ValidaConfiguracao(novo)->chave, "GBAK") << "the window shows the first";
}

// The gbak path names a program of this machine only when the server prefix
// does: each way of naming this machine has its gbak checked, and each other
// server does not.
TEST(ValidacaoServidor, GbakConferidoSoNesteComputador)
{
    // The name is read at run time, so the rows that name this host by its name, in upper case or
    // with a port, hold on whatever machine runs the test.
    const QString maquina = QHostInfo::localHostName();
    // With an empty name, the name-based rows would reduce to ":" and "-backup:" and would no
    // longer name this machine, so the test stops here.
    ASSERT_FALSE(maquina.isEmpty());
    const struct {
        QString host;
        // true when the prefix must be taken as this machine and its gbak path checked.
        bool local;
    } casos[] = {
        {QString(), true},
        {QStringLiteral("localhost:"), true},
        {QStringLiteral("LocalHost:"), true},
        {QStringLiteral("localhost/3051:"), true},
        {QStringLiteral("127.0.0.1:"), true},
        {QStringLiteral("127.0.1.1/3050:"), true},
        {QStringLiteral("[::1]:"), true},
        {QStringLiteral("\\\\localhost\\:"), true},
        {maquina + QLatin1Char(':'), true},
        {maquina.toUpper() + QStringLiteral("/3050:"), true},
        {QStringLiteral("servidor:"), false},
        {QStringLiteral("servidor/3050:"), false},
        {QStringLiteral("10.0.0.5:"), false},
        {QStringLiteral("\\\\servidor/3050\\:"), false},
        {QStringLiteral("localhost2:"), false},
        {maquina + QStringLiteral("-backup:"), false},
    };
    // Each row starts complete and then points gbak at a path that does not exist. A refusal
    // therefore appears exactly when the prefix is read as this machine. "localhost2:" and the
    // name followed by "-backup" stay remote, so the whole server name is compared, not a prefix
    // of it. Letter case and a "/port" after the name do not matter.
    for (const auto& caso : casos) {
        Configuracao c = Completa();
        c.Host = caso.host;
        c.GBAK = QStringLiteral("/nao/existe/gbak");
        const std::optional<FalhaValidacao> falha = ValidaConfiguracao(c);
        // A remote server leaves nothing to refuse, because everything else in Completa passes;
        // the host is streamed so the failing row is named.
        EXPECT_EQ(falha.has_value(), caso.local) << caso.host.toStdString();
        if (falha) {
            // A local server must be refused on GBAK, the field the window then selects.
            EXPECT_STREQ(falha->chave, "GBAK") << caso.host.toStdString();
        }
    }
}

// The window's tabs by their pages' object names: its own and the destinations'.
namespace A {
// Detalhes and Avisos are named values of AbaConfiguracao itself. The other three are built from
// the object names of the destinations' pages, and the tab in each refusal must compare equal to
// one of them.
constexpr AbaConfiguracao Detalhes = AbaConfiguracao::Detalhes;
constexpr AbaConfiguracao Avisos = AbaConfiguracao::Avisos;
constexpr AbaConfiguracao Email{"abaEmail"};
constexpr AbaConfiguracao FTP{"abaFTP"};
constexpr AbaConfiguracao Nuvem{"abaNuvem"};
}  // namespace A
// A file any test can read, and names that are no readable file.
const QString ArquivoLegivel = QStringLiteral(VAULTRUN_TESTS_DIR "/zozedad/test_validacao.cpp");
// A folder that exists but is neither a program nor a key file, so GbakQueEPasta and
// ChaveQueEPasta are refused with its path at the end of the text.
const QString Pasta = QStringLiteral(VAULTRUN_TESTS_DIR "/zozedad");
// Expected texts shared by several rows; each must match the checks' wording exactly, accents
// included, because the rows compare whole strings after UTF-8 decoding.
const char* const PortaE = "Email: número de porta inválido.";
const char* const PortaF = "FTP: número de porta inválido.";
// Both range texts cover 0, 70000, a negative port and one past 32 bits, so a number that parses
// but cannot be a port gets this text rather than the "invalid number" one.
const char* const FaixaE = "Email: a porta deve estar entre 1 e 65535.";
const char* const FaixaF = "FTP: a porta deve estar entre 1 e 65535.";
// The e-mail and FTP "incomplete" texts do not name the field; the key in the refusal is what
// points the window at it.
const char* const IncE = "Email: configurações incompletas.";
const char* const IncF = "FTP: configurações incompletas.";
// The refused value is quoted in the text, so the text changes with it: this one fits only the
// "SCP" rows.
const char* const ProtF = "FTP: protocolo \"SCP\" desconhecido (use FTP, FTPS ou SFTP).";
const char* const CopiasF = "FTP: cópias a manter no servidor não pode ser negativo.";
const char* const DestDiretoria = "Email: \"Diretoria\" não é um endereço de email (separe os destinatários com vírgula ou ponto e vírgula).";
const char* const DestSilva = "Email: \"Silva\" não é um endereço de email (separe os destinatários com vírgula ou ponto e vírgula).";
const char* const DestSemDominio = "Email: \"Suporte <suporte@>\" não é um endereço de email (separe os destinatários com vírgula ou ponto e vírgula).";
const char* const DestEspaco = "Email: \"ana silva@x.com\" não é um endereço de email (separe os destinatários com vírgula ou ponto e vírgula).";
// Used when the list holds only separators and blanks, as in " ; , ".
const char* const DestNenhum = "Email: nenhum endereço de destinatário informado.";
// The accepted words are listed in the text; letter case does not matter when reading them
// (CriptografiaExigirEmMinusculas).
const char* const TlsSim = "Email: criptografia \"Sim\" desconhecida (use Automatico, Exigir ou Nenhum).";
const char* const Url = "Avisos: a URL de monitoramento deve começar com http:// ou https:// e nomear um servidor.";
const char* const SemGbak = "Detalhes: o utilitário gbak não está informado.";
const char* const SemBanco = "Detalhes: o banco de dados não está informado.";
// Zero is accepted and keeps every archive (CopiasZeroMantemTodas); only negatives are refused.
const char* const CopiasD = "Detalhes: cópias a manter não pode ser negativo.";
// Zero is allowed and, per the text itself, means never to check.
const char* const ProvaNegativa =
    "Detalhes: os dias entre as provas das cópias externas (ProvaRemota) não podem ser negativos; 0: nunca provar.";

// The last argument names each instance after its row. gtest then needs each nome to be unique and
// made only of letters, digits and underscores, or the suite is rejected.
INSTANTIATE_TEST_SUITE_P(
    Casos, Validacao,
    ::testing::Values(
        CasoValidacao{"Completa", [](Configuracao&) {}, false, {}, {}, ""},
        // Detalhes: the database, the gbak program of this machine, the archives kept.
        CasoValidacao{"OrigemVazia", [](Configuracao& c) { c.Origem.clear(); }, true, A::Detalhes, "Origem", SemBanco},
        CasoValidacao{"OrigemSoComBrancos", [](Configuracao& c) { c.Origem = QStringLiteral("   "); }, true, A::Detalhes, "Origem", SemBanco},
        CasoValidacao{"GbakVazio", [](Configuracao& c) { c.GBAK.clear(); }, true, A::Detalhes, "GBAK", SemGbak},
        CasoValidacao{"GbakInexistente", [](Configuracao& c) { c.GBAK = QStringLiteral("/nao/existe/gbak"); }, true, A::Detalhes, "GBAK",
                      "Detalhes: o utilitário gbak não foi encontrado ou não é executável: /nao/existe/gbak"},
        CasoValidacao{"GbakQueEPasta", [](Configuracao& c) { c.GBAK = Pasta; }, true, A::Detalhes, "GBAK", nullptr},
        CasoValidacao{"GbakSemPermissaoDeExecucao", [](Configuracao& c) { c.GBAK = ArquivoLegivel; }, true, A::Detalhes, "GBAK", nullptr},
        CasoValidacao{"GbakAntesDaOrigem", [](Configuracao& c) { c.GBAK.clear(); c.Origem.clear(); }, true, A::Detalhes, "GBAK", SemGbak},
        CasoValidacao{"DetalhesAntesDoEmail", [](Configuracao& c) { c.Origem.clear(); c.Email.EmailPort = QStringLiteral("x"); }, true, A::Detalhes, "Origem", SemBanco},
        // On another server the path is not this machine's to check; the database still is needed.
        CasoValidacao{"GbakInexistenteComOutroServidor", [](Configuracao& c) { c.Host = QStringLiteral("servidor/3050:"); c.GBAK = QStringLiteral("/nao/existe/gbak"); }, false, {}, {}, ""},
        CasoValidacao{"GbakVazioComOutroServidor", [](Configuracao& c) { c.Host = QStringLiteral("10.0.0.5:"); c.GBAK.clear(); }, false, {}, {}, ""},
        CasoValidacao{"OrigemVaziaComOutroServidor", [](Configuracao& c) { c.Host = QStringLiteral("servidor:"); c.Origem.clear(); }, true, A::Detalhes, "Origem", SemBanco},
        CasoValidacao{"CopiasNegativas", [](Configuracao& c) { c.Copias = -1; }, true, A::Detalhes, "Copias", CopiasD},
        CasoValidacao{"CopiasZeroMantemTodas", [](Configuracao& c) { c.Copias = 0; }, false, {}, {}, ""},
        CasoValidacao{"DiariosNegativos", [](Configuracao& c) { c.ManterDiarios = -1; }, true, A::Detalhes, "ManterDiarios",
                      "Detalhes: manter um por dia, nos últimos dias não pode ser negativo."},
        CasoValidacao{"SemanaisNegativos", [](Configuracao& c) { c.ManterSemanais = -3; }, true, A::Detalhes, "ManterSemanais",
                      "Detalhes: manter um por semana, nas últimas semanas não pode ser negativo."},
        CasoValidacao{"MensaisNegativos", [](Configuracao& c) { c.ManterMensais = -12; }, true, A::Detalhes, "ManterMensais",
                      "Detalhes: manter um por mês, nos últimos meses não pode ser negativo."},
        CasoValidacao{"CalendarioZeroOuMaisAceito",
                      [](Configuracao& c) { c.ManterDiarios = 0; c.ManterSemanais = 8; c.ManterMensais = 12; }, false, {}, {}, ""},
        // Each field is judged on its own, in the window's order.
        CasoValidacao{"CopiasAntesDoCalendario", [](Configuracao& c) { c.Copias = -1; c.ManterMensais = -1; }, true, A::Detalhes,
                      "Copias", CopiasD},
        CasoValidacao{"CopiasAntesRestauracaoNegativas", [](Configuracao& c) { c.CopiasAntesRestauracao = -1; }, true,
                      A::Detalhes, "CopiasAntesRestauracao", "Detalhes: cópias da base antes de restaurar não pode ser negativo."},
        CasoValidacao{"CopiasAntesRestauracaoZeroMantemTodas", [](Configuracao& c) { c.CopiasAntesRestauracao = 0; }, false, {}, {}, ""},
        CasoValidacao{"ProvaRemotaNegativa", [](Configuracao& c) { c.ProvaRemota = -1; }, true, A::Detalhes, "ProvaRemota", ProvaNegativa},
        CasoValidacao{"ProvaRemotaZeroNuncaProva", [](Configuracao& c) { c.ProvaRemota = 0; }, false, {}, {}, ""},
        // The recovery points: an interval a calendar keeps, then hours kept.
        CasoValidacao{"IncrementalForaDoRelogioAntesDeManterPontos", [](Configuracao& c) { c.Incremental = 90; c.ManterPontos = -1; },
                      true, A::Detalhes, "Incremental",
                      "Detalhes: Pontos de recuperação a cada 90 minutos não cabem no relógio: use 0 (desligado) ou 5, 6, 10, "
                      "12, 15, 20, 30, 60, 120, 180, 240, 360, 480, 720 ou 1440 minutos."},
        CasoValidacao{"ManterPontosNegativo", [](Configuracao& c) { c.ManterPontos = -1; }, true, A::Detalhes, "ManterPontos",
                      "Detalhes: as horas em que os pontos de recuperação são mantidos (ManterPontos) não podem ser "
                      "negativas; 0: manter todos."},
        // An interval longer than the hours kept is odd, not wrong: the man page says what is sensible.
        CasoValidacao{"PontosDiariosMantidosParaSempre", [](Configuracao& c) { c.Incremental = 1440; c.ManterPontos = 0; },
                      false, {}, {}, ""},
        CasoValidacao{"IntervaloMaiorQueOsPontosMantidos", [](Configuracao& c) { c.Incremental = 720; c.ManterPontos = 6; },
                      false, {}, {}, ""},
        CasoValidacao{"PortaEmailVaziaAntesDeIncompleta", [](Configuracao& c) { c.Email.EmailPort.clear(); }, true, A::Email, "EmailPort", PortaE},
        CasoValidacao{"PortaEmailEmBrancoNaoEAPadrao", [](Configuracao& c) { c.Email.EmailPort = QStringLiteral(" "); }, true, A::Email, "EmailPort", PortaE},
        CasoValidacao{"PortaEmailTexto", [](Configuracao& c) { c.Email.EmailPort = QStringLiteral("smtp"); }, true, A::Email, "EmailPort", PortaE},
        // Only what the runner reads as the same port passes.
        CasoValidacao{"PortaEmailComBrancosComoOArquivoLe", [](Configuracao& c) { c.Email.EmailPort = QStringLiteral(" 587 "); }, false, {}, {}, ""},
        CasoValidacao{"PortaEmailHexadecimalDoArquivo", [](Configuracao& c) { c.Email.EmailPort = QStringLiteral("0x24B"); }, false, {}, {}, ""},
        CasoValidacao{"PortaEmailComCifraoORunnerNaoLe", [](Configuracao& c) { c.Email.EmailPort = QStringLiteral("$24B"); }, true, A::Email, "EmailPort", PortaE},
        CasoValidacao{"PortaFTPComXORunnerNaoLe", [](Configuracao& c) { c.Ftp.FTPPort = QStringLiteral("x15"); }, true, A::FTP, "FTPPort", PortaF},
        CasoValidacao{"PortaEmail70000ForaDaFaixa", [](Configuracao& c) { c.Email.EmailPort = QStringLiteral("70000"); }, true, A::Email, "EmailPort", FaixaE},
        CasoValidacao{"PortaEmailZeroForaDaFaixa", [](Configuracao& c) { c.Email.EmailPort = QStringLiteral("0"); }, true, A::Email, "EmailPort", FaixaE},
        CasoValidacao{"PortaFTPAlemDe32Bits", [](Configuracao& c) { c.Ftp.FTPPort = QStringLiteral("99999999999"); }, true, A::FTP, "FTPPort", FaixaF},
        CasoValidacao{"PortaFTPNegativa", [](Configuracao& c) { c.Ftp.FTPPort = QStringLiteral("-21"); }, true, A::FTP, "FTPPort", FaixaF},
        CasoValidacao{"PortaEmailAntesDaFTP", [](Configuracao& c) { c.Email.EmailPort = QStringLiteral("x"); c.Ftp.FTPPort = QStringLiteral("y"); }, true, A::Email, "EmailPort", PortaE},
        CasoValidacao{"PortaFTPAntesDeEmailIncompleto", [](Configuracao& c) { c.Ftp.FTPPort = QStringLiteral("y"); c.Email.EmailSMTP.clear(); }, true, A::FTP, "FTPPort", PortaF},
        CasoValidacao{"SemDestinatarioNadaDeEmailConta", [](Configuracao& c) { c.Email.EmailDest.clear(); c.Email.EmailPort.clear(); c.Email.EmailSMTP.clear(); }, false, {}, {}, ""},
        CasoValidacao{"SemServidorNadaDeFTPConta", [](Configuracao& c) { c.Ftp.FTPHost.clear(); c.Ftp.FTPPort.clear(); c.Ftp.FTPDir.clear(); }, false, {}, {}, ""},
        // What a port box holds must name a port, the destination in use or not.
        CasoValidacao{"PortaEmailTextoMesmoSemDestinatario", [](Configuracao& c) { c.Email.EmailDest.clear(); c.Email.EmailPort = QStringLiteral("x"); }, true, A::Email, "EmailPort", PortaE},
        CasoValidacao{"PortaFTPForaDaFaixaMesmoSemServidor", [](Configuracao& c) { c.Ftp.FTPHost.clear(); c.Ftp.FTPPort = QStringLiteral("0"); }, true, A::FTP, "FTPPort", FaixaF},
        CasoValidacao{"EmailSemSMTP", [](Configuracao& c) { c.Email.EmailSMTP.clear(); }, true, A::Email, "EmailSMTP", IncE},
        CasoValidacao{"EmailSemUsuario", [](Configuracao& c) { c.Email.EmailUser.clear(); }, true, A::Email, "EmailUser", IncE},
        CasoValidacao{"EmailSemSenhaComAutenticacao", [](Configuracao& c) { c.Email.EmailPass.clear(); }, true, A::Email, "EmailPass", IncE},
        // A server that asks for no authentication needs no account.
        CasoValidacao{"EmailSemAutenticacaoDispensaUsuarioESenha", [](Configuracao& c) { c.Email.EmailAute = false; c.Email.EmailUser.clear(); c.Email.EmailPass.clear(); }, false, {}, {}, ""},
        CasoValidacao{"EmailSemAutenticacaoAindaPedeRemetente", [](Configuracao& c) { c.Email.EmailAute = false; c.Email.EmailUser.clear(); c.Email.EmailFrom.clear(); }, true, A::Email, "EmailFrom", IncE},
        CasoValidacao{"EmailSemRemetente", [](Configuracao& c) { c.Email.EmailFrom.clear(); }, true, A::Email, "EmailFrom", IncE},
        CasoValidacao{"EmailSemAssunto", [](Configuracao& c) { c.Email.EmailAssu.clear(); }, true, A::Email, "EmailAssu", IncE},
        // The first field missing in the window's order.
        CasoValidacao{"EmailPrimeiroQueFalta", [](Configuracao& c) { c.Email.EmailAssu.clear(); c.Email.EmailPass.clear(); }, true, A::Email, "EmailPass", IncE},
        CasoValidacao{"EmailIncompletoAntesDeFTPIncompleto", [](Configuracao& c) { c.Email.EmailAssu.clear(); c.Ftp.FTPDir.clear(); }, true, A::Email, "EmailAssu", IncE},
        CasoValidacao{"BrancosContamComoConteudo", [](Configuracao& c) { c.Email.EmailSMTP = QStringLiteral(" "); c.Ftp.FTPDir = QStringLiteral(" "); }, false, {}, {}, ""},
        CasoValidacao{"FTPSemUsuario", [](Configuracao& c) { c.Ftp.FTPUser.clear(); }, true, A::FTP, "FTPUser", IncF},
        CasoValidacao{"FTPSemSenha", [](Configuracao& c) { c.Ftp.FTPPass.clear(); }, true, A::FTP, "FTPPass", IncF},
        CasoValidacao{"FTPSemPasta", [](Configuracao& c) { c.Ftp.FTPDir.clear(); }, true, A::FTP, "FTPDir", IncF},
        CasoValidacao{"FTPPrimeiroQueFalta", [](Configuracao& c) { c.Ftp.FTPDir.clear(); c.Ftp.FTPPass.clear(); }, true, A::FTP, "FTPPass", IncF},
        // The protocol as the runner reads it: any case, empty is FTP.
        CasoValidacao{"ProtocoloDesconhecido", [](Configuracao& c) { c.Ftp.FTPProt = QStringLiteral("SCP"); }, true, A::FTP, "FTPProt", ProtF},
        CasoValidacao{"ProtocoloDesconhecidoMesmoSemFTP", [](Configuracao& c) { c.Ftp.FTPHost.clear(); c.Ftp.FTPProt = QStringLiteral("SCP"); }, true, A::FTP, "FTPProt", ProtF},
        CasoValidacao{"ProtocoloEmMinusculas", [](Configuracao& c) { c.Ftp.FTPProt = QStringLiteral("sftp"); }, false, {}, {}, ""},
        CasoValidacao{"ProtocoloVazioEFTP", [](Configuracao& c) { c.Ftp.FTPProt.clear(); }, false, {}, {}, ""},
        CasoValidacao{"ProtocoloAntesDeFTPIncompleto", [](Configuracao& c) { c.Ftp.FTPProt = QStringLiteral("SCP"); c.Ftp.FTPUser.clear(); }, true, A::FTP, "FTPProt", ProtF},
        // SFTP logs in with its key file instead of the password; FTP and FTPS cannot.
        CasoValidacao{"SFTPComChaveSemSenha", [](Configuracao& c) { c.Ftp.FTPProt = QStringLiteral("SFTP"); c.Ftp.FTPChave = ArquivoLegivel; c.Ftp.FTPPass.clear(); }, false, {}, {}, ""},
        CasoValidacao{"SFTPSemChaveNemSenha", [](Configuracao& c) { c.Ftp.FTPProt = QStringLiteral("SFTP"); c.Ftp.FTPPass.clear(); }, true, A::FTP, "FTPPass", IncF},
        CasoValidacao{"FTPSComChaveSemSenha", [](Configuracao& c) { c.Ftp.FTPProt = QStringLiteral("FTPS"); c.Ftp.FTPChave = ArquivoLegivel; c.Ftp.FTPPass.clear(); }, true, A::FTP, "FTPPass", IncF},
        CasoValidacao{"ChaveInexistente", [](Configuracao& c) { c.Ftp.FTPProt = QStringLiteral("SFTP"); c.Ftp.FTPChave = ArquivoLegivel + QStringLiteral(".nao"); }, true, A::FTP, "FTPChave", nullptr},
        CasoValidacao{"ChaveQueEPasta", [](Configuracao& c) { c.Ftp.FTPProt = QStringLiteral("SFTP"); c.Ftp.FTPChave = Pasta; }, true, A::FTP, "FTPChave", nullptr},
        CasoValidacao{"CopiasNoServidorNegativas", [](Configuracao& c) { c.Ftp.FTPCopias = -1; }, true, A::FTP, "FTPCopias", CopiasF},
        CasoValidacao{"CopiasNoServidorZeroMantemTodas", [](Configuracao& c) { c.Ftp.FTPCopias = 0; }, false, {}, {}, ""},
        CasoValidacao{"CopiasNoBucketNegativas", [](Configuracao& c) { c.S3.S3Copias = -1; }, true, A::Nuvem, "S3Copias", "S3: cópias a manter no bucket não pode ser negativo."},
        CasoValidacao{"UrlHttps", [](Configuracao& c) { c.AvisoURL = QStringLiteral("https://hc-ping.com/5f0e2b6a-1c1d-4e6f-9a3b-2b7c8d9e0f11"); }, false, {}, {}, ""},
        CasoValidacao{"UrlHttpComPorta", [](Configuracao& c) { c.AvisoURL = QStringLiteral("http://monitor.local:8000/ping/abc"); }, false, {}, {}, ""},
        CasoValidacao{"UrlFtp", [](Configuracao& c) { c.AvisoURL = QStringLiteral("ftp://hc-ping.com/x"); }, true, A::Avisos, "AvisoURL", Url},
        CasoValidacao{"UrlSemEsquema", [](Configuracao& c) { c.AvisoURL = QStringLiteral("hc-ping.com/x"); }, true, A::Avisos, "AvisoURL", Url},
        CasoValidacao{"UrlSemServidor", [](Configuracao& c) { c.AvisoURL = QStringLiteral("https://"); }, true, A::Avisos, "AvisoURL", Url},
        // The recipients as the transport reads them: a list by "," or ";", each
        // entry an address; the first that is not one is named.
        CasoValidacao{"DestinatariosEmLista", [](Configuracao& c) { c.Email.EmailDest = QStringLiteral("\"Silva, Ana\" <ana@x.com>, b@y.com; C <c@z.com>,"); }, false, {}, {}, ""},
        CasoValidacao{"DestinatarioQueNaoEEndereco", [](Configuracao& c) { c.Email.EmailDest = QStringLiteral("a@x.com; Diretoria; b@y.com"); }, true, A::Email, "EmailDest", DestDiretoria},
        CasoValidacao{"DestinatarioComNomeSemAspasComVirgula", [](Configuracao& c) { c.Email.EmailDest = QStringLiteral("Silva, Ana <ana@x.com>"); }, true, A::Email, "EmailDest", DestSilva},
        CasoValidacao{"DestinatarioSemDominio", [](Configuracao& c) { c.Email.EmailDest = QStringLiteral("Suporte <suporte@>"); }, true, A::Email, "EmailDest", DestSemDominio},
        CasoValidacao{"DestinatarioComEspaco", [](Configuracao& c) { c.Email.EmailDest = QStringLiteral("ana silva@x.com"); }, true, A::Email, "EmailDest", DestEspaco},
        CasoValidacao{"DestinatarioSoSeparadores", [](Configuracao& c) { c.Email.EmailDest = QStringLiteral(" ; , "); }, true, A::Email, "EmailDest", DestNenhum},
        CasoValidacao{"DestinatarioIncompletoAntesDaLista", [](Configuracao& c) { c.Email.EmailDest = QStringLiteral("Diretoria"); c.Email.EmailSMTP.clear(); }, true, A::Email, "EmailSMTP", IncE},
        // The encryption as the transport reads it: any case, empty is Automatico.
        CasoValidacao{"CriptografiaExigirEmMinusculas", [](Configuracao& c) { c.Email.EmailTLS = QStringLiteral("exigir"); }, false, {}, {}, ""},
        CasoValidacao{"CriptografiaVaziaEAutomatica", [](Configuracao& c) { c.Email.EmailTLS.clear(); }, false, {}, {}, ""},
        CasoValidacao{"CriptografiaNenhum", [](Configuracao& c) { c.Email.EmailTLS = QStringLiteral("Nenhum"); }, false, {}, {}, ""},
        CasoValidacao{"CriptografiaDesconhecida", [](Configuracao& c) { c.Email.EmailTLS = QStringLiteral("Sim"); }, true, A::Email, "EmailTLS", TlsSim},
        CasoValidacao{"CriptografiaDesconhecidaMesmoSemEmail", [](Configuracao& c) { c.Email.EmailDest.clear(); c.Email.EmailTLS = QStringLiteral("Sim"); }, true, A::Email, "EmailTLS", TlsSim},
        CasoValidacao{"UrlComEspaco", [](Configuracao& c) { c.AvisoURL = QStringLiteral("https://hc ping.com/x"); }, true, A::Avisos, "AvisoURL", Url},
        // Object storage: the address is the server alone; a bucket typed into it
        // would be dropped, and is refused with where it goes instead.
        CasoValidacao{"S3Completo", [](Configuracao& c) { ComS3(c, "https://s3.sa-east-1.amazonaws.com/"); }, false, {}, {}, ""},
        CasoValidacao{"S3BucketNoEndereco", [](Configuracao& c) { ComS3(c, "https://s3.sa-east-1.amazonaws.com/copias"); }, true, A::Nuvem,
                      "S3URL", "S3: o endereço \"https://s3.sa-east-1.amazonaws.com/copias\" leva só o servidor (https://servidor[:porta]): "
                               "o nome do bucket vai em \"Bucket\" (S3Bucket) e a pasta em \"Pasta no bucket\" (S3Prefixo)."},
        CasoValidacao{"S3SemEsquema", [](Configuracao& c) { ComS3(c, "s3.sa-east-1.amazonaws.com"); }, true, A::Nuvem, "S3URL",
                      "S3: endereço do serviço inválido: \"s3.sa-east-1.amazonaws.com\" (use https://servidor[:porta])."},
        // The bucket, its folder and the lock by the run's own rule (LimitesS3):
        // a name that reaches another bucket, a folder that leaves its own, a
        // lock no server takes. What the value itself gets wrong comes before
        // an account still incomplete.
        CasoValidacao{"S3BucketQueSobe", [](Configuracao& c) { ComS3(c, "https://s3.sa-east-1.amazonaws.com"); c.S3.S3Bucket = QStringLiteral("../faultb"); },
                      true, A::Nuvem, "S3Bucket",
                      "S3: o nome do bucket \"../faultb\" não pode ter \"/\": a pasta dentro dele vai em \"Pasta no bucket\" (S3Prefixo)."},
        CasoValidacao{"S3BucketComPastaAntesDeIncompleto", [](Configuracao& c) { ComS3(c, "https://s3.sa-east-1.amazonaws.com"); c.S3.S3Bucket = QStringLiteral("faultb/inj"); c.S3.S3Chave.clear(); },
                      true, A::Nuvem, "S3Bucket",
                      "S3: o nome do bucket \"faultb/inj\" não pode ter \"/\": a pasta dentro dele vai em \"Pasta no bucket\" (S3Prefixo)."},
        CasoValidacao{"S3BucketMaiusculo", [](Configuracao& c) { ComS3(c, "https://s3.sa-east-1.amazonaws.com"); c.S3.S3Bucket = QStringLiteral("Copias"); },
                      true, A::Nuvem, "S3Bucket",
                      "S3: o nome do bucket \"Copias\" só pode ter letras minúsculas sem acento, algarismos, \".\" e \"-\" (\"C\" não é aceito)."},
        CasoValidacao{"S3BucketComBrancosEmVolta", [](Configuracao& c) { ComS3(c, "https://s3.sa-east-1.amazonaws.com"); c.S3.S3Bucket = QStringLiteral(" copias-2026 "); },
                      false, {}, {}, ""},
        CasoValidacao{"S3PastaQueSobe", [](Configuracao& c) { ComS3(c, "https://s3.sa-east-1.amazonaws.com"); c.S3.S3Prefixo = QStringLiteral("a/../b"); },
                      true, A::Nuvem, "S3Prefixo",
                      "S3: a pasta no bucket \"a/../b\" não pode ter \".\" nem \"..\" entre barras: eles levariam as cópias para fora da pasta."},
        CasoValidacao{"S3BloqueioDeCemAnos", [](Configuracao& c) { ComS3(c, "https://s3.sa-east-1.amazonaws.com"); c.S3.S3Bloqueio = 36500; }, false, {}, {}, ""},
        CasoValidacao{"S3BloqueioAlemDeCemAnos", [](Configuracao& c) { ComS3(c, "https://s3.sa-east-1.amazonaws.com"); c.S3.S3Bloqueio = 2147483647; },
                      true, A::Nuvem, "S3Bloqueio",
                      "S3: os dias de bloqueio devem estar entre 0 e 36500 (100 anos); 2147483647 não é aceito."},
        CasoValidacao{"S3BloqueioNegativoMesmoSemBucket", [](Configuracao& c) { c.S3.S3Bloqueio = -1; }, true, A::Nuvem, "S3Bloqueio",
                      "S3: os dias de bloqueio devem estar entre 0 e 36500 (100 anos); -1 não é aceito."}),
    [](const ::testing::TestParamInfo<CasoValidacao>& i) { return std::string(i.param.nome); });

}  // namespace

// Each destination's declaration is whole: its fields and its test button stand on
// one tab, and whatever its checks refuse sends the user to one of its own fields
// on that tab, so the window can show the field the message is about.
TEST(DeclaracoesDestinos, CadaDestinoApontaParaOsSeusCampos)
{
    // Settings each of which one destination's checks refuse.
    const std::function<void(Configuracao&)> erros[] = {
        [](Configuracao& c) { c.Email.EmailDest = QStringLiteral("a@b.c"); c.Email.EmailPort = QStringLiteral("x"); },
        [](Configuracao& c) { c.Email.EmailDest = QStringLiteral("a@b.c"); c.Email.EmailPort = QStringLiteral("25"); },
        [](Configuracao& c) { c.Email.EmailTLS = QStringLiteral("Talvez"); },
        [](Configuracao& c) { c.Ftp.FTPHost = QStringLiteral("h"); c.Ftp.FTPPort = QString(); },
        [](Configuracao& c) { c.Ftp.FTPHost = QStringLiteral("h"); c.Ftp.FTPPort = QStringLiteral("21"); },
        [](Configuracao& c) { c.Ftp.FTPProt = QStringLiteral("Gopher"); },
        [](Configuracao& c) { c.Ftp.FTPChave = QStringLiteral("/nao/existe/chave"); },
        [](Configuracao& c) { c.Ftp.FTPCopias = -1; },
        [](Configuracao& c) { c.S3.S3Bucket = QStringLiteral("b"); c.S3.S3URL = QStringLiteral("https://h:70000"); },
        [](Configuracao& c) { c.S3.S3Bucket = QStringLiteral("b"); c.S3.S3URL = QStringLiteral("https://h"); },
        [](Configuracao& c) { c.S3.S3Bloqueio = -1; },
    };
    // One counter per declaration, counting every refusal it gives across all the settings in
    // erros.
    std::vector<int> recusas(DeclaracoesDosDestinos().size());
    // d indexes both recusas and the declarations, so DeclaracoesDosDestinos() must return the
    // same list in the same order on every call.
    for (size_t d = 0; d < DeclaracoesDosDestinos().size(); ++d) {
        const DeclaracaoDestino& destino = DeclaracoesDosDestinos()[d];
        // The fields the window shows for this destination; every refusal's key must be one of
        // them.
        const std::span<const CampoJanela> campos = destino.campos();
        // An empty field list would leave no tab to compare, and front() on an empty span is
        // undefined; the ASSERT ends the test first.
        ASSERT_FALSE(campos.empty());
        // The first field's tab is taken as the destination's tab; every other field and the test
        // button must stand on it.
        const AbaConfiguracao aba = campos.front().aba;
        for (const CampoJanela& campo : campos)
            EXPECT_EQ(campo.aba, aba) << campo.chave;
        // The button's tab must match too, so the button appears beside the fields it tests.
        EXPECT_EQ(destino.teste().aba, aba) << destino.teste().nome;
        for (const auto& erro : erros) {
            // Each setting is applied to a fresh default Configuracao, not to Completa, so a
            // destination refuses only what that one setting turns on or gets wrong in its value.
            Configuracao c;
            erro(c);
            ColetaFalhas falhas;
            // The port is judged before the rest, the same order the full check follows
            // (PortaEmailVaziaAntesDeIncompleta), and both add to the same collector.
            destino.validaPorta(c, falhas);
            destino.valida(c, falhas);
            // Every refusal counts, including one from a setting meant for another destination,
            // and each must still point into this destination's own tab and fields.
            for (const FalhaValidacao& falha : falhas.Todas()) {
                ++recusas[d];
                EXPECT_EQ(falha.aba, aba) << falha.chave;
                // The keys are C strings, so they are compared by text with strcmp; a refusal
                // naming another destination's key fails, and the message gives both names.
                EXPECT_TRUE(std::any_of(campos.begin(), campos.end(),
                                        [&](const CampoJanela& l) { return std::strcmp(l.chave, falha.chave) == 0; }))
                    << destino.teste().nome << " names " << falha.chave << ", not one of its fields";
            }
        }
    }
    // Every declaration must refuse at least one row of erros. A destination with no matching row
    // here fails the test, so each one's refusals above are checked at least once.
    for (size_t d = 0; d < recusas.size(); ++d)
        EXPECT_GT(recusas[d], 0) << "no setting above is refused by " << DeclaracoesDosDestinos()[d].teste().nome;
}
