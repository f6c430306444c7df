// The backup e-mail: composed as a stream, sent through a real SMTP server
// (aiosmtpd on loopback) and read back with Python's email package.
#include "apoio/Arquivos.h"
#include "apoio/Texto.h"
#include "apoio/Servidores.h"
#include "destinos/email/CabecalhosEmail.h"
#include "destinos/email/ComposicaoEmail.h"
#include "destinos/email/EnvioEmail.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// The send's result as the run log line shows it, leading "; " included.
QString Status(const ResultadoTransferencia& r)
{
    return QStringLiteral("; ") + TextoDaCopia(QStringLiteral("Email"), r);
}

// The archive's file name, checked exactly against both the name and the filename parameters of
// the attachment part.
const QString Nome = QStringLiteral("DADOS-09-12-2024-0300.bkp.zip");
// Usuario is used as the default sender address in Pedido and as the login the server accepts.
// Every authenticated envelope's usuario field is compared with it.
const QString Usuario = QStringLiteral("backup@empresa.com.br");
// The password contains a space and a colon. It reaches the server as Latin-1 text through --senha
// and the client as bytes, so a login succeeds only if those bytes arrive unchanged.
const QByteArray Senha = "se nha:1";
// The preamble the reader must find. It is compared after SemCr, so each line break here matches a
// CRLF in the message.
const QString Preambulo = QStringLiteral("Esta mensagem está no formato MIME. Caso seu sistema de email não\n"
                                         "reconheça este formato, alguns itens podem não estar legíveis.");

// Deterministic bytes: the same size and seed always give the same content, so a failing size
// reproduces. bounded(256) yields 0 to 255, so every byte value can occur.
QByteArray Aleatorio(qint64 tamanho, quint32 semente)
{
    QByteArray b(tamanho, '\0');
    QRandomGenerator gerador(semente);
    for (char& c : b)
        c = static_cast<char>(gerador.bounded(256));
    return b;
}

// The argument is taken by value and every CR is removed, so "a\r\nb" compares as "a\nb". This
// lets CRLF text from the reader match literals written with LF.
QString SemCr(QString t)
{
    return t.remove(QLatin1Char('\r'));
}

// The headers every message carries, as Python's email reads them: a Date that
// parses to about now, a Message-ID on the sender's domain and this program as
// X-Mailer.
void ConfereCabecalhosDeEnvio(const QJsonObject& m, const char* remetente)
{
    // data_texto is the raw Date header. The pattern requires English day and month names, a day
    // of one or two digits, and a four-digit numeric zone such as -0300.
    const QString texto = m[QStringLiteral("data_texto")].toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d{1,2} )"
                                                  R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} )"
                                                  R"(\d\d:\d\d:\d\d [+-]\d{4}$)"))
                    .match(texto)
                    .hasMatch())
        << texto.toStdString();
    // data is the reader's parsed form of the same header. qAbs lets the clock differ either way,
    // and 300 seconds leaves room for a slow run.
    const QDateTime data = QDateTime::fromString(m[QStringLiteral("data")].toString(), Qt::ISODate);
    ASSERT_TRUE(data.isValid()) << "Date unreadable: " << texto.toStdString();
    EXPECT_LE(qAbs(data.secsTo(QDateTime::currentDateTimeUtc())), 300) << texto.toStdString();
    const QString id = m[QStringLiteral("id")].toString();
    const QString dominio = QString::fromUtf8(remetente).section(QLatin1Char('@'), 1);
    // The domain is escaped so its dots match only literal dots in the Message-ID.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<[A-Za-z0-9.]+@") + QRegularExpression::escape(dominio)
                                   + QStringLiteral(">$"))
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    const QString mailer = m[QStringLiteral("mailer")].toString();
    // Only the program name and a major.minor prefix are required, so later version parts may
    // follow.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Vaultrun \d+\.\d+)")).match(mailer).hasMatch())
        << mailer.toStdString();
}

// Each test gets its own temporary directory, holding the server's mailbox folder and a freshly
// written archive.
class EmailTeste : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString caixa;  // where the server keeps what it accepted
    // The full path of the archive written in SetUp; requests attach it through Pedido.
    QString local;
    // 300 × 1024 = 307200 is a multiple of 3, so the extra byte leaves one byte in the last base64
    // group, forcing "==" padding.
    QByteArray conteudo = Aleatorio(300 * 1024 + 1, 11);

    void SetUp() override
    {
        // An ASSERT in SetUp stops the test body from running on a missing temporary directory.
        ASSERT_TRUE(dir.isValid());
        caixa = PastaTeste(dir, QStringLiteral("caixa"));
        // The archive lives in its own folder, so local ends in Nome and the attachment name comes
        // from it.
        local = PastaTeste(dir, QStringLiteral("local")) + QLatin1Char('/') + Nome;
        // Later tests compare the file with conteudo to prove a send never alters the archive.
        ASSERT_TRUE(GravaArquivo(local, conteudo));
    }

    // Builds the script's command line. The mailbox is always given, credentials only when
    // autentica is set, and a certificate made in the temporary directory only when tls is set.
    // EXPECT is used because gtest ASSERTs need a void function.
    QStringList ArgumentosServidor(bool autentica, bool tls, const QStringList& extra = {}) const
    {
        QStringList a{QStringLiteral("--pasta"), caixa};
        if (autentica)
            a << QStringLiteral("--usuario") << Usuario << QStringLiteral("--senha") << QString::fromLatin1(Senha);
        if (tls) {
            QString certificado, chave;
            EXPECT_TRUE(CriaCertificado(dir.path(), &certificado, &chave));
            a << QStringLiteral("--certificado") << certificado << QStringLiteral("--chave") << chave;
        }
        // Extra options go last, after the standard ones.
        return a + extra;
    }

    // A request that succeeds against a default authenticated server; each test changes only the
    // fields its case is about.
    PedidoEmail Pedido(int porta) const
    {
        PedidoEmail p;
        p.servidor = QStringLiteral("127.0.0.1");
        p.porta = porta;
        p.usuario = Usuario;
        p.senha = Senha;
        // The sender equals Usuario, so the Message-ID domain checked later is empresa.com.br.
        p.remetente = QStringLiteral("backup@empresa.com.br");
        p.destinatario = QStringLiteral("suporte@cliente.com.br");
        p.assunto = QStringLiteral("Backup DADOS");
        p.arquivo = local;
        p.tempos = {5, 5};
        return p;
    }

    // Only .eml files count, so the server's .json envelope files never make a refused send look
    // delivered.
    QStringList Recebidas() const { return QDir(caixa).entryList({QStringLiteral("*.eml")}); }
};

// One delivery case: what is configured (subject, EmailFrom, EmailDest, login, TLS) and what the
// reader must report for From, To and the envelope. An empty name means the header carries a bare
// address.
struct CasoEmail {
    const char* caso;
    const char* assunto;
    const char* remetente;     // EmailFrom
    const char* destinatario;  // EmailDest as configured
    const char* nomeDe;        // what a mail reader shows
    const char* enderecoDe;
    const char* nomePara;
    const char* enderecoPara;
    bool autentica;
    bool tls;
};

// gtest prints this description instead of the struct's raw bytes when a parameterized case fails.
void PrintTo(const CasoEmail& c, std::ostream* os)
{
    *os << c.caso;
}

// The fixture combined with CasoEmail parameters, so each case gets a new mailbox and archive.
class EmailEntrega : public EmailTeste, public ::testing::WithParamInterface<CasoEmail> {};

TEST_P(EmailEntrega, MensagemLidaPorOutroLeitor)
{
    const CasoEmail& c = GetParam();
    // One server per case, configured for the case's login and TLS.
    ServidorTeste servidor(QStringLiteral("smtp.py"), ArgumentosServidor(c.autentica, c.tls));
    ASSERT_TRUE(servidor.ok()) << servidor.Erros().toStdString();
    PedidoEmail p = Pedido(servidor.porta());
    p.assunto = QString::fromUtf8(c.assunto);
    p.remetente = QString::fromUtf8(c.remetente);
    p.destinatario = QString::fromUtf8(c.destinatario);
    p.autentica = c.autentica;
    // Records every progress call in order, checked at the end against the message's total size.
    QList<QPair<qint64, qint64>> passos;
    p.progresso = [&passos](qint64 enviado, qint64 total) { passos.append({enviado, total}); };

    // ASSERT, so nothing below reads 0.eml or 0.json after a failed send; the server's error
    // output is shown.
    ASSERT_EQ(Status(EnviaEmail(p)), QStringLiteral("; Email OK")) << servidor.Erros().toStdString();
    ASSERT_EQ(Recebidas(), QStringList{QStringLiteral("0.eml")});

    // The envelope: bare addresses, over TLS when offered, logged in as configured.
    const QJsonObject envelope = QJsonDocument::fromJson(LeArquivo(caixa + QStringLiteral("/0.json"))).object();
    // The envelope sender is always the bare address, even when EmailFrom carries a display name.
    EXPECT_EQ(envelope[QStringLiteral("de")].toString(), QString::fromUtf8(c.enderecoDe));
    // Exactly one RCPT recipient, bare, even when EmailDest has a quoted name.
    EXPECT_EQ(envelope[QStringLiteral("para")].toArray(), QJsonArray{QString::fromUtf8(c.enderecoPara)});
    EXPECT_EQ(envelope[QStringLiteral("tls")].toBool(), c.tls);
    // Without a login the server records a null usuario; with one, the configured user.
    if (c.autentica)
        EXPECT_EQ(envelope[QStringLiteral("usuario")].toString(), Usuario);
    else
        EXPECT_TRUE(envelope[QStringLiteral("usuario")].isNull());

    // LeEmail writes the decoded attachment to this path so its bytes can be compared with the
    // archive.
    const QString anexo = dir.path() + QStringLiteral("/anexo");
    const QJsonObject m = LeEmail(caixa + QStringLiteral("/0.eml"), anexo);
    ASSERT_FALSE(m.isEmpty());
    // An empty defeitos list means Python's parser raised no complaint about the message
    // structure.
    EXPECT_EQ(m[QStringLiteral("defeitos")].toArray(), QJsonArray{});
    EXPECT_EQ(m[QStringLiteral("de")][QStringLiteral("nome")].toString(), QString::fromUtf8(c.nomeDe));
    EXPECT_EQ(m[QStringLiteral("de")][QStringLiteral("endereco")].toString(), QString::fromUtf8(c.enderecoDe));
    EXPECT_EQ(m[QStringLiteral("para")][QStringLiteral("nome")].toString(), QString::fromUtf8(c.nomePara));
    EXPECT_EQ(m[QStringLiteral("para")][QStringLiteral("endereco")].toString(), QString::fromUtf8(c.enderecoPara));
    EXPECT_EQ(m[QStringLiteral("assunto")].toString(), p.assunto);
    // The bare sender address is passed, so the expected Message-ID domain is the one after its
    // '@'.
    ConfereCabecalhosDeEnvio(m, c.enderecoDe);
    EXPECT_EQ(m[QStringLiteral("versao")].toString(), QStringLiteral("1.0"));
    EXPECT_EQ(m[QStringLiteral("tipo")].toString(), QStringLiteral("multipart/mixed"));
    // Nothing the stage does not set: no Cc or Bcc.
    QStringList cabecalhos;
    // Header names are lowercased before the search, so "CC" or "Bcc" in any case would fail the
    // check.
    for (const auto& v : m[QStringLiteral("cabecalhos")].toArray())
        cabecalhos << v.toString().toLower();
    for (const char* ausente : {"cc", "bcc"})
        EXPECT_FALSE(cabecalhos.contains(QLatin1String(ausente))) << ausente;
    // The preamble is compared without CRs, against the constant written with LF.
    EXPECT_EQ(SemCr(m[QStringLiteral("preambulo")].toString()), Preambulo);

    const QJsonArray partes = m[QStringLiteral("partes")].toArray();
    // Exactly two parts: the text part first, then the attachment.
    ASSERT_EQ(partes.size(), 2);
    const QJsonObject texto = partes[0].toObject();
    EXPECT_EQ(texto[QStringLiteral("tipo")].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(texto[QStringLiteral("charset")].toString().toLower(), QStringLiteral("utf-8"));
    // The body is the subject as one line. In the "." case this proves dot-stuffing, because an
    // unstuffed lone dot would end DATA early.
    EXPECT_EQ(SemCr(texto[QStringLiteral("texto")].toString()), p.assunto + QLatin1Char('\n')) << "one line";
    const QJsonObject arquivo = partes[1].toObject();
    // The zip part must be base64 with an attachment disposition, and its name and filename must
    // both equal Nome.
    EXPECT_EQ(arquivo[QStringLiteral("tipo")].toString(), QStringLiteral("application/x-zip-compressed"));
    EXPECT_EQ(arquivo[QStringLiteral("nome")].toString(), Nome);
    EXPECT_EQ(arquivo[QStringLiteral("codificacao")].toString(), QStringLiteral("base64"));
    EXPECT_EQ(arquivo[QStringLiteral("disposicao")].toString(), QStringLiteral("attachment"));
    EXPECT_EQ(arquivo[QStringLiteral("arquivo")].toString(), Nome);
    // The size parameter is the archive's exact byte count, "307201" for the fixture's content.
    EXPECT_EQ(arquivo[QStringLiteral("tamanho")].toString(), QString::number(conteudo.size()));
    EXPECT_TRUE(LeArquivo(anexo) == conteudo) << "the attachment decodes to the archive";

    // The first call reports 0 sent, and every call shares the same total. Base64 alone makes
    // 307201 bytes into 409604 characters, so total must exceed 307201 × 4 / 3 = 409601. The last
    // call reports the total fully sent.
    ASSERT_GE(passos.size(), 2);
    const qint64 total = passos.first().second;
    EXPECT_EQ(passos.first().first, 0);
    EXPECT_GT(total, conteudo.size() * 4 / 3);
    EXPECT_EQ(passos.last(), qMakePair(total, total));
}

// Test names use the case index because the descriptions contain spaces and accents. PrintTo still
// shows the description on failure. In the comma case the reader's name keeps its comma while the
// quotes are dropped.
INSTANTIATE_TEST_SUITE_P(
    Casos, EmailEntrega,
    ::testing::Values(
        CasoEmail{"display name in double quotes, authenticated", "Backup DADOS 09/12/2024 03:00",
                  "backup@empresa.com.br", "\"Suporte TI\" <suporte@cliente.com.br>", "", "backup@empresa.com.br",
                  "Suporte TI", "suporte@cliente.com.br", true, false},
        CasoEmail{"accented subject and names", "Cópia de segurança concluída — João",
                  "Sérgio Araújo <sergio@empresa.com.br>", "\"Ângela Conceição\" <angela@cliente.com.br>",
                  "Sérgio Araújo", "sergio@empresa.com.br", "Ângela Conceição", "angela@cliente.com.br", true, false},
        CasoEmail{"accented sender name in double quotes: the quotes are not part of the name", "Backup DADOS",
                  "\"Sérgio Araújo\" <sergio@empresa.com.br>", "suporte@cliente.com.br", "Sérgio Araújo",
                  "sergio@empresa.com.br", "", "suporte@cliente.com.br", true, false},
        CasoEmail{"recipient name with a comma, its quotes removed: still one address", "Backup DADOS",
                  "\"Backup, Servidor 2\" <backup@empresa.com.br>", "\"Suporte, TI\" <suporte@cliente.com.br>",
                  "Backup, Servidor 2", "backup@empresa.com.br", "Suporte, TI", "suporte@cliente.com.br", true,
                  false},
        CasoEmail{"long accented subject folded over lines",
                  "Relatório da cópia de segurança do banco DADOS da empresa Ação & Companhia Ltda — 09/12/2024 "
                  "03:00:00 — concluída sem erros",
                  "backup@empresa.com.br", "suporte@cliente.com.br", "", "backup@empresa.com.br", "",
                  "suporte@cliente.com.br", true, false},
        CasoEmail{"a lone dot as the text line (dot-stuffing)", ".", "backup@empresa.com.br",
                  "suporte@cliente.com.br", "", "backup@empresa.com.br", "", "suporte@cliente.com.br", true, false},
        CasoEmail{"STARTTLS offered: used before AUTH", "Backup com TLS", "backup@empresa.com.br",
                  "\"Suporte\" <suporte@cliente.com.br>", "", "backup@empresa.com.br", "Suporte",
                  "suporte@cliente.com.br", true, true},
        CasoEmail{"no authentication", "Backup sem senha", "backup@empresa.com.br", "suporte@cliente.com.br", "",
                  "backup@empresa.com.br", "", "suporte@cliente.com.br", false, false}),
    [](const auto& info) { return std::to_string(info.index); });

// Every refusal or failure gives "; Email: " + what happened, never "; Email OK",
// and nothing reaches the mailbox.
struct CasoFalha {
    const char* caso;
    const char* script;  // "smtp.py", "mudo.py" or "" (nothing listens)
    QStringList extraServidor;
    // Changes the default request just enough to provoke the failure named in caso.
    std::function<void(PedidoEmail&)> ajusta;
    const char* esperado;  // the whole status, '*' standing for any text
};

// gtest prints the failure case's description instead of its bytes.
void PrintTo(const CasoFalha& c, std::ostream* os)
{
    *os << c.caso;
}

class EmailFalha : public EmailTeste, public ::testing::WithParamInterface<CasoFalha> {};

// Each failing send must give its own status, stay within the time limit, deliver nothing and
// leave the archive as written.
TEST_P(EmailFalha, TextoDoServidorOuDaFalha)
{
    const CasoFalha& c = GetParam();
    std::unique_ptr<ServidorTeste> servidor;
    // The default is a port from PortaRecusada. With no script nothing is started, and the client
    // connects to this port.
    int porta = PortaRecusada();
    // An empty script name means no server at all.
    if (*c.script) {
        // Only smtp.py takes the mailbox and login arguments; mudo.py is started with none.
        const bool smtp = c.script == std::string("smtp.py");
        servidor = std::make_unique<ServidorTeste>(
            QString::fromLatin1(c.script), smtp ? ArgumentosServidor(true, false, c.extraServidor) : QStringList{});
        ASSERT_TRUE(servidor->ok());
        porta = servidor->porta();
    }
    PedidoEmail p = Pedido(porta);
    // Short waits, so the cases with a silent server end well within the 20-second bound checked
    // below.
    p.tempos = {1, 2};
    // The case's change is applied last, over the default port and waits.
    c.ajusta(p);

    QElapsedTimer relogio;
    relogio.start();
    const QString status = Status(EnviaEmail(p));
    // SegueMolde compares the whole status with '*' standing for any text, so variable port
    // numbers and curl timings still match.
    EXPECT_TRUE(SegueMolde(status, QString::fromUtf8(c.esperado))) << status.toStdString();
    EXPECT_LT(relogio.elapsed(), 20000) << "the time-outs end a dead server";
    // A refusal delivers nothing, including in the cases that are refused before any connection.
    EXPECT_EQ(Recebidas(), QStringList{});
    EXPECT_EQ(LeArquivo(local), conteudo);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EmailFalha,
    ::testing::Values(
        CasoFalha{"authentication refused", "smtp.py", {}, [](PedidoEmail& p) { p.senha = "errada"; },
                  "; Email: 5.7.8 Authentication credentials invalid"},
        CasoFalha{"recipient refused: named with the server's words", "smtp.py",
                  {QStringLiteral("--recusa"), QStringLiteral("suporte@cliente.com.br")},
                  [](PedidoEmail& p) { p.destinatario = QStringLiteral("\"Suporte\" <suporte@cliente.com.br>"); },
                  "; Email: o servidor recusou suporte@cliente.com.br (5.1.1 Caixa postal inexistente)"},
        // A list with an entry that is no address: nobody gets a message that
        // someone named was meant to get too.
        CasoFalha{"an entry of the list that is not an address", "smtp.py", {},
                  [](PedidoEmail& p) { p.destinatario = QStringLiteral("suporte@cliente.com.br; Diretoria, dono@cliente.com.br"); },
                  "; Email: \"Diretoria\" não é um endereço de email (EmailDest) e nada foi enviado: "
                  "corrija-o nas configurações"},
        CasoFalha{"a name whose quotes never close", "smtp.py", {},
                  [](PedidoEmail& p) { p.destinatario = QStringLiteral("\"Silva, Ana <ana@cliente.com.br>, b@cliente.com.br"); },
                  "; Email: \"\"Silva, Ana <ana@cliente.com.br>, b@cliente.com.br\" não é um endereço de email "
                  "(EmailDest) e nada foi enviado: corrija-o nas configurações"},
        CasoFalha{"only separators", "smtp.py", {}, [](PedidoEmail& p) { p.destinatario = QStringLiteral(" ;, "); },
                  "; Email: nenhum destinatário informado (EmailDest)"},
        CasoFalha{"unknown encryption setting", "smtp.py", {}, [](PedidoEmail& p) { p.tls = QStringLiteral("Sim"); },
                  "; Email: criptografia \"Sim\" desconhecida (EmailTLS: use Automatico, Exigir ou Nenhum) e nada "
                  "foi enviado"},
        CasoFalha{"sender refused: the server wants authentication", "smtp.py", {},
                  [](PedidoEmail& p) { p.autentica = false; }, "; Email: 5.7.0 Authentication required"},
        CasoFalha{"connection refused", "", {}, [](PedidoEmail&) {},
                  "; Email: não foi possível conectar ao servidor 127.0.0.1, porta *: a conexão foi recusada (nada atende "
                  "nessa porta, ou um firewall recusou) [Failed to connect to 127.0.0.1 port *]"},
        CasoFalha{"server that never answers", "mudo.py", {}, [](PedidoEmail&) {},
                  "; Email: o servidor 127.0.0.1, porta *, não respondeu dentro do tempo de espera "
                  "[Operation timed out after *]"},
        CasoFalha{"archive missing", "smtp.py", {}, [](PedidoEmail& p) { p.arquivo += QStringLiteral(".nao"); },
                  "; Email: não foi possível abrir o arquivo *"},
        CasoFalha{"port that leaves nothing in its low 16 bits", "", {}, [](PedidoEmail& p) { p.porta = 65536; },
                  "; Email: servidor ou porta inválidos: \"127.0.0.1\", porta 0"},
        // Control characters would reach the commands and headers as they are
        // (a CR ends an SMTP line for many servers): refused, nothing sent.
        CasoFalha{"bare CR in the recipient", "smtp.py", {},
                  [](PedidoEmail& p) { p.destinatario = QStringLiteral("suporte@cliente.com.br\rDATA"); },
                  "; Email: o destinatário (EmailDest) contém um caractere de controle "
                  "(CR, posição 23) e nada foi enviado: corrija-o nas configurações"},
        CasoFalha{"line break in the sender", "smtp.py", {},
                  [](PedidoEmail& p) { p.remetente = QStringLiteral("Backup <backup@empresa.com.br>\nBcc: x@y.z"); },
                  "; Email: o remetente (EmailFrom) contém um caractere de controle "
                  "(LF, posição 31) e nada foi enviado: corrija-o nas configurações"},
        CasoFalha{"CR LF in the subject", "smtp.py", {},
                  [](PedidoEmail& p) { p.assunto = QStringLiteral("Backup\r\n.\r\nQUIT"); },
                  "; Email: o assunto (EmailAssu) contém um caractere de controle "
                  "(CR, posição 7) e nada foi enviado: corrija-o nas configurações"},
        CasoFalha{"escape character in the subject", "smtp.py", {},
                  [](PedidoEmail& p) { p.assunto = QStringLiteral("Backup \x1b[2J"); },
                  "; Email: o assunto (EmailAssu) contém um caractere de controle "
                  "(U+001B, posição 8) e nada foi enviado: corrija-o nas configurações"},
        // The failure is the one that ended the session, not a refusal libcurl
        // went past (EHLO refused, then HELO never answered).
        CasoFalha{"EHLO refused, HELO never answered", "smtp.py",
                  {QStringLiteral("--recusa-ehlo"), QStringLiteral("--helo-mudo")}, [](PedidoEmail&) {},
                  "; Email: o servidor 127.0.0.1, porta *, não respondeu dentro do tempo de espera "
                  "[Operation timed out after *]"}),
    [](const auto& info) { return std::to_string(info.index); });

// A login with whatever mechanism the server offers, the strongest first; the
// mechanism used is the one the server recorded.
TEST_F(EmailTeste, EntraComOMecanismoQueOServidorOferece)
{
    // Each row gives the mechanisms the server offers and the one the client must pick. Where
    // several are offered, the expected choice is CRAM-MD5 over PLAIN over LOGIN.
    const struct {
        const char* oferecidos;
        const char* usado;
    } casos[] = {{"PLAIN", "PLAIN"}, {"LOGIN", "LOGIN"}, {"CRAM-MD5", "CRAM-MD5"}, {"LOGIN,PLAIN", "PLAIN"},
                 {"LOGIN,PLAIN,CRAM-MD5", "CRAM-MD5"}};
    for (const auto& c : casos) {
        // The mailbox is emptied each round, so the 0.json read below belongs to this round's
        // server.
        for (const QString& f : QDir(caixa).entryList(QDir::Files))
            QFile::remove(caixa + QLatin1Char('/') + f);
        // The server is declared inside the loop, so each round gets a new one offering only its
        // listed mechanisms.
        ServidorTeste servidor(QStringLiteral("smtp.py"), ArgumentosServidor(true, false)
                                                              << QStringLiteral("--mecanismos")
                                                              << QLatin1String(c.oferecidos));
        ASSERT_TRUE(servidor.ok()) << servidor.Erros().toStdString();
        ASSERT_EQ(Status(EnviaEmail(Pedido(servidor.porta()))), QStringLiteral("; Email OK")) << c.oferecidos;
        const QJsonObject envelope = QJsonDocument::fromJson(LeArquivo(caixa + QStringLiteral("/0.json"))).object();
        EXPECT_EQ(envelope[QStringLiteral("usuario")].toString(), Usuario) << c.oferecidos;
        // The mechanism comes from the server's own record, not from anything the client reports.
        EXPECT_EQ(envelope[QStringLiteral("mecanismo")].toString(), QLatin1String(c.usado)) << c.oferecidos;
    }
}

// A server that refuses the message while it is still coming in (a size limit)
// and drops the connection: its reply is the status, not the broken connection.
TEST_F(EmailTeste, RecusaNoMeioDosDadosTrazARespostaDoServidor)
{
    // Larger than what the loopback buffers hold, so the client is still writing
    // when the connection is dropped.
    conteudo = Aleatorio(24 * 1024 * 1024, 5);
    // The larger content is written over the fixture's archive, and SetUp's 307201 bytes are
    // discarded.
    ASSERT_TRUE(GravaArquivo(local, conteudo));
    // The server accepts at most 10000 bytes of message data, far below the 24 MiB being sent.
    ServidorTeste servidor(QStringLiteral("smtp.py"), ArgumentosServidor(true, false)
                                                          << QStringLiteral("--limite-dados")
                                                          << QStringLiteral("10000"));
    ASSERT_TRUE(servidor.ok()) << servidor.Erros().toStdString();
    // The expected status is the server's refusal text, exactly.
    EXPECT_EQ(Status(EnviaEmail(Pedido(servidor.porta()))),
              QStringLiteral("; Email: 5.3.4 Mensagem maior que o limite de 10000 bytes"));
    EXPECT_EQ(Recebidas(), QStringList{});
    // Even with a broken connection, the archive must keep every byte.
    EXPECT_TRUE(LeArquivo(local) == conteudo);
}

// Port 465 is TLS from the first byte; a configured 65536 + 465 means the same
// port. Needs the fixed port free (skipped where another program holds it).
TEST_F(EmailTeste, Porta465ComTlsDesdeOInicio)
{
    QString certificado, chave;
    ASSERT_TRUE(CriaCertificado(dir.path(), &certificado, &chave));
    // The server listens on 465 with TLS from the first byte. The certificate is passed directly
    // because ArgumentosServidor was asked for no STARTTLS setup.
    ServidorTeste servidor(QStringLiteral("smtp.py"),
                           ArgumentosServidor(true, false)
                               << QStringLiteral("--porta") << QStringLiteral("465") << QStringLiteral("--tls-direto")
                               << QStringLiteral("--certificado") << certificado << QStringLiteral("--chave") << chave);
    // Binding the fixed port can fail when another program holds it; the test is then skipped, not
    // failed.
    if (!servidor.ok())
        GTEST_SKIP() << "port 465 is not free here: " << servidor.Erros().toStdString();
    PedidoEmail p = Pedido(465);
    // 65536 + 465 = 66001, whose low 16 bits are 465, so the client must treat it as port 465 and
    // start TLS at once.
    p.porta = 65536 + 465;
    ASSERT_EQ(Status(EnviaEmail(p)), QStringLiteral("; Email OK")) << servidor.Erros().toStdString();
    const QJsonObject envelope = QJsonDocument::fromJson(LeArquivo(caixa + QStringLiteral("/0.json"))).object();
    // The envelope records a TLS session, with no STARTTLS offered.
    EXPECT_TRUE(envelope[QStringLiteral("tls")].toBool());
}

// The composer alone: the size announced up front is the size produced, for
// archives around every base64 line and block edge; the stream parses back.
TEST_F(EmailTeste, TamanhoAnunciadoIgualAoProduzido)
{
    // 57 bytes make one 76-character base64 line, and 57 × 8192 = 466944. The sizes cover empty
    // input, each remainder of 3, one line and one past it, and one block and its neighbours.
    const qint64 bloco = 57 * 8192;
    for (const qint64 tamanho : {qint64(0), qint64(1), qint64(2), qint64(3), qint64(57), qint64(58), bloco - 1,
                                 bloco, bloco + 1, 2 * bloco + 5}) {
        // The size doubles as the seed, so every size gets distinct content.
        const QByteArray bytes = Aleatorio(tamanho, static_cast<quint32>(tamanho));
        ASSERT_TRUE(GravaArquivo(local, bytes));
        // The composer alone, with no SMTP: sender, recipient, subject, archive path and an empty
        // last member.
        ComposicaoEmail m({QStringLiteral("a@b.c"), QStringLiteral("d@e.f"), QStringLiteral("Assunto"), local, {}});
        // An empty string from Abre means the file opened and the size is known.
        ASSERT_EQ(m.Abre(), QString());
        QByteArray mensagem;
        char pedaco[7919];  // a size that matches no edge
        qint64 n;
        // Le returns 0 at the end and a negative value on error, so n == 0 after the loop proves a
        // clean end.
        while ((n = m.Le(pedaco, sizeof pedaco)) > 0)
            mensagem.append(pedaco, n);
        EXPECT_EQ(n, 0);
        // Tamanho, computed before reading, must equal the bytes actually produced; the size is
        // shown on failure.
        EXPECT_EQ(mensagem.size(), m.Tamanho()) << tamanho;

        const QString eml = dir.path() + QStringLiteral("/m.eml"), anexo = dir.path() + QStringLiteral("/anexo");
        ASSERT_TRUE(GravaArquivo(eml, mensagem));
        const QJsonObject lido = LeEmail(eml, anexo);
        EXPECT_EQ(lido[QStringLiteral("defeitos")].toArray(), QJsonArray{}) << tamanho;
        // The boundary Python finds in the Content-Type must be the one the composer reports.
        EXPECT_EQ(lido[QStringLiteral("limite")].toString().toLatin1(), m.Limite());
        EXPECT_TRUE(LeArquivo(anexo) == bytes) << tamanho;
    }
}

TEST_F(EmailTeste, ArquivoAlemDe4GiBTemTamanhoDe64Bits)
{
    // 2^32 + 1 = 4294967297, one past what 32 bits can hold.
    const qint64 tamanho = (qint64(1) << 32) + 1;
    {
        QFile f(local);
        // f closes at the end of the block, so the composer sees the full size.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(tamanho));  // sparse: no disk used
    }
    ComposicaoEmail m({QStringLiteral("a@b.c"), QStringLiteral("d@e.f"), QStringLiteral("Assunto"), local, {}});
    ASSERT_EQ(m.Abre(), QString());
    // 4294967297 / 3 × 4 = 5726623060 in integer arithmetic; the message must be larger, so its
    // size did not wrap.
    EXPECT_GT(m.Tamanho(), tamanho / 3 * 4);
    QByteArray inicio(64 * 1024, '\0');
    // Only the first 64 KiB is read, enough to reach the part headers, and the buffer is trimmed
    // to what Le returned.
    inicio.resize(m.Le(inicio.data(), inicio.size()));
    // The size parameter must carry the full 64-bit value, not a truncated one.
    EXPECT_TRUE(inicio.contains("size=4294967297\r\n"));
    // The file is all zero bytes, which encode as 'A'. The attachment body must start right after
    // the blank line ending the part headers.
    EXPECT_TRUE(inicio.contains("\r\n\r\nAAAAAAAA"));
}

// Abre fixes the size up front, so a file that shrinks afterwards must end the read with an error,
// not a short message.
TEST_F(EmailTeste, ArquivoQueEncolheDuranteOEnvioParaComErro)
{
    ComposicaoEmail m({QStringLiteral("a@b.c"), QStringLiteral("d@e.f"), QStringLiteral("Assunto"), local, {}});
    ASSERT_EQ(m.Abre(), QString());
    // The file is cut to 307201 / 2 = 153600 bytes after the size was fixed.
    ASSERT_TRUE(QFile::resize(local, conteudo.size() / 2));
    QByteArray pedaco(64 * 1024, '\0');
    qint64 n;
    while ((n = m.Le(pedaco.data(), pedaco.size())) > 0) {
    }
    // Le returns -1 instead of 0, and Erro says the file became smaller.
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(m.Erro().contains(QStringLiteral("ficou menor"))) << m.Erro().toStdString();
}

// Every address of the list gets the message: one RCPT TO each, and To names
// them all as written, names with commas and semicolons kept whole.
TEST_F(EmailTeste, CadaDestinatarioDaListaRecebe)
{
    // One expected mailbox: display name (empty when none) and bare address.
    struct Caixa {
        const char* nome;
        const char* endereco;
    };
    // Each row pairs an EmailDest text with the mailboxes it must produce, in the order written.
    const struct {
        const char* caso;
        const char* configurado;
        std::vector<Caixa> esperadas;
    } casos[] = {
        {"a name and a bare address, comma", "Suporte <suporte@empresa.local>, dono@empresa.local",
         {{"Suporte", "suporte@empresa.local"}, {"", "dono@empresa.local"}}},
        {"semicolon", "suporte@empresa.local; dono@empresa.local",
         {{"", "suporte@empresa.local"}, {"", "dono@empresa.local"}}},
        {"quoted name with a comma, both separators", "\"Silva, Ana\" <ana@x.com.br>, b@y.com.br; C <c@z.com.br>",
         {{"Silva, Ana", "ana@x.com.br"}, {"", "b@y.com.br"}, {"C", "c@z.com.br"}}},
        {"quoted name with a semicolon, accented name", "\"Ops; Noite\" <ops@y.com.br>;\"Ângela Conceição\" <angela@x.com.br>",
         {{"Ops; Noite", "ops@y.com.br"}, {"Ângela Conceição", "angela@x.com.br"}}},
        {"blanks and stray separators name nobody", " a@x.com.br ;; , b@y.com.br , ",
         {{"", "a@x.com.br"}, {"", "b@y.com.br"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The mailbox is emptied so this round's single message is again 0.eml.
        for (const QString& f : QDir(caixa).entryList(QDir::Files))
            QFile::remove(caixa + QLatin1Char('/') + f);
        ServidorTeste servidor(QStringLiteral("smtp.py"), ArgumentosServidor(true, false));
        ASSERT_TRUE(servidor.ok()) << servidor.Erros().toStdString();
        PedidoEmail p = Pedido(servidor.porta());
        p.destinatario = QString::fromUtf8(c.configurado);
        // The archive path is cleared, and the send must still succeed and deliver one message.
        p.arquivo.clear();
        ASSERT_EQ(Status(EnviaEmail(p)), QStringLiteral("; Email OK"));
        ASSERT_EQ(Recebidas(), QStringList{QStringLiteral("0.eml")});

        // The expected envelope lists bare addresses in order, and To lists them with their names.
        QJsonArray envelope, para;
        for (const Caixa& e : c.esperadas) {
            envelope << QString::fromUtf8(e.endereco);
            para << QJsonObject{{QStringLiteral("nome"), QString::fromUtf8(e.nome)},
                                {QStringLiteral("endereco"), QString::fromUtf8(e.endereco)}};
        }
        const QJsonObject env = QJsonDocument::fromJson(LeArquivo(caixa + QStringLiteral("/0.json"))).object();
        EXPECT_EQ(env[QStringLiteral("para")].toArray(), envelope);
        const QJsonObject m = LeEmail(caixa + QStringLiteral("/0.eml"), dir.path() + QStringLiteral("/anexo"));
        EXPECT_EQ(m[QStringLiteral("todos")].toArray(), para);
        EXPECT_EQ(m[QStringLiteral("defeitos")].toArray(), QJsonArray{});
    }
}

// A recipient the server refuses is named in the status, with the server's
// words, and the others still get the message.
TEST_F(EmailTeste, DestinatarioRecusadoNaoImpedeOsOutros)
{
    // The server refuses RCPT for this one address only.
    ServidorTeste servidor(QStringLiteral("smtp.py"), ArgumentosServidor(true, false)
                                                          << QStringLiteral("--recusa")
                                                          << QStringLiteral("saiu@cliente.com.br"));
    ASSERT_TRUE(servidor.ok()) << servidor.Erros().toStdString();
    PedidoEmail p = Pedido(servidor.porta());
    // Three recipients joined by both separators, one with a quoted name containing a comma.
    p.destinatario = QStringLiteral("Suporte <suporte@cliente.com.br>; \"Saiu, Fulano\" <saiu@cliente.com.br>, dono@cliente.com.br");
    // The status names the refused address with the server's reply, then the accepted ones in
    // configured order.
    EXPECT_EQ(Status(EnviaEmail(p)), QStringLiteral("; Email: o servidor recusou saiu@cliente.com.br (5.1.1 Caixa postal "
                                            "inexistente), a mensagem foi aceita para suporte@cliente.com.br e "
                                            "dono@cliente.com.br"));
    ASSERT_EQ(Recebidas(), QStringList{QStringLiteral("0.eml")});
    const QJsonObject env = QJsonDocument::fromJson(LeArquivo(caixa + QStringLiteral("/0.json"))).object();
    // Only the accepted addresses reach the envelope.
    EXPECT_EQ(env[QStringLiteral("para")].toArray(),
              (QJsonArray{QStringLiteral("suporte@cliente.com.br"), QStringLiteral("dono@cliente.com.br")}));
    const QJsonObject m = LeEmail(caixa + QStringLiteral("/0.eml"), dir.path() + QStringLiteral("/anexo"));
    // The To header still names all three, including the refused one.
    EXPECT_EQ(m[QStringLiteral("todos")].toArray().size(), 3);
    EXPECT_TRUE(LeArquivo(dir.path() + QStringLiteral("/anexo")) == conteudo);
}

// EmailTLS against servers with and without STARTTLS. The server records every
// command it receives: with Exigir and no STARTTLS, no AUTH and no MAIL ever
// reach it, and the status says why.
TEST_F(EmailTeste, CriptografiaConformeEmailTLS)
{
    // Each row gives an EmailTLS value, whether the server offers STARTTLS and requires login, the
    // expected status, and which SMTP verbs must or must not reach the server.
    const struct {
        const char* caso;
        const char* tls;     // EmailTLS
        bool starttls;       // the server offers (and requires) STARTTLS
        bool autentica;
        const char* status;  // exact, or a prefix ending in '*'
        QStringList enviados;     // commands that must reach the server
        QStringList naoEnviados;  // commands that must not
        bool loginSemCriptografia;
    } casos[] = {
        {"automatic, no STARTTLS: in clear, and said so", "Automatico", false, true, "; Email OK",
         {"EHLO", "AUTH", "MAIL", "DATA"}, {"STARTTLS"}, true},
        {"automatic, STARTTLS offered: used before AUTH", "automatico", true, true, "; Email OK",
         {"STARTTLS", "AUTH", "DATA"}, {}, false},
        {"empty is automatic", "", false, false, "; Email OK", {"MAIL", "DATA"}, {"STARTTLS", "AUTH"}, false},
        {"required, no STARTTLS: nothing sent, the password kept", "Exigir", false, true,
         "; Email: o servidor não oferece criptografia (STARTTLS) e a senha não foi enviada (EmailTLS=Exigir)",
         {"EHLO"}, {"AUTH", "MAIL", "RCPT", "DATA"}, false},
        {"required without login, no STARTTLS: nothing sent", " EXIGIR ", false, false,
         "; Email: o servidor não oferece criptografia (STARTTLS) e nada foi enviado (EmailTLS=Exigir)", {"EHLO"},
         {"MAIL", "RCPT", "DATA"}, false},
        {"required, STARTTLS offered", "Exigir", true, true, "; Email OK", {"STARTTLS", "AUTH", "DATA"}, {}, false},
        {"none: no STARTTLS even when the server requires it", "Nenhum", true, true, "; Email: *", {"EHLO"},
         {"STARTTLS", "DATA"}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const QString& f : QDir(caixa).entryList(QDir::Files))
            QFile::remove(caixa + QLatin1Char('/') + f);
        // The command log is removed each round so verbs from an earlier round cannot satisfy this
        // one.
        const QString comandos = dir.path() + QStringLiteral("/comandos.txt");
        QFile::remove(comandos);
        // The tls flag of ArgumentosServidor gives the server a certificate, which here means it
        // offers STARTTLS.
        ServidorTeste servidor(QStringLiteral("smtp.py"), ArgumentosServidor(c.autentica, c.starttls)
                                                              << QStringLiteral("--comandos") << comandos);
        ASSERT_TRUE(servidor.ok()) << servidor.Erros().toStdString();
        PedidoEmail p = Pedido(servidor.porta());
        p.tls = QString::fromUtf8(c.tls);
        p.autentica = c.autentica;
        p.arquivo.clear();
        // The detailed call also reports whether a login happened over an unencrypted connection.
        const ResultadoEnvioEmail r = EnviaEmailComDetalhes(p);
        const QString esperado = QString::fromUtf8(c.status);
        // A status ending in '*' is a prefix, and the full status must also differ from "; Email
        // OK".
        if (esperado.endsWith(QLatin1Char('*')))
            EXPECT_TRUE(Status(r.resultado).startsWith(esperado.chopped(1)) && Status(r.resultado) != QStringLiteral("; Email OK"))
                << Status(r.resultado).toStdString();
        else
            EXPECT_EQ(Status(r.resultado), esperado);
        EXPECT_EQ(r.loginSemCriptografia, c.loginSemCriptografia);
        // Exactly one delivered message on success, none on any other status.
        EXPECT_EQ(Recebidas().size(), Status(r.resultado) == QStringLiteral("; Email OK") ? 1 : 0);

        QStringList verbos;
        // The first word of each logged line is its verb, so "MAIL FROM:<...>" counts as MAIL.
        for (const QByteArray& linha : LeArquivo(comandos).split('\n'))
            if (!linha.isEmpty())
                verbos << QString::fromLatin1(linha.split(' ').first());
        for (const QString& v : c.enviados)
            EXPECT_TRUE(verbos.contains(v)) << v.toStdString() << " in " << verbos.join(' ').toStdString();
        for (const QString& v : c.naoEnviados)
            EXPECT_FALSE(verbos.contains(v)) << v.toStdString() << " in " << verbos.join(' ').toStdString();
        // On success, the envelope's TLS flag must match whether STARTTLS was offered.
        if (Status(r.resultado) == QStringLiteral("; Email OK")) {
            const QJsonObject env = QJsonDocument::fromJson(LeArquivo(caixa + QStringLiteral("/0.json"))).object();
            EXPECT_EQ(env[QStringLiteral("tls")].toBool(), c.starttls);
        }
    }
}

// No TLS at all means none on 465 either: plain SMTP on that port.
TEST_F(EmailTeste, NenhumNaPorta465ESemTls)
{
    // Plain SMTP on 465: no --tls-direto, so the server speaks in the clear there.
    ServidorTeste servidor(QStringLiteral("smtp.py"), ArgumentosServidor(true, false)
                                                          << QStringLiteral("--porta") << QStringLiteral("465"));
    if (!servidor.ok())
        GTEST_SKIP() << "port 465 is not free here: " << servidor.Erros().toStdString();
    PedidoEmail p = Pedido(465);
    // With Nenhum the client must not start TLS on 465, unlike the default in
    // Porta465ComTlsDesdeOInicio.
    p.tls = QStringLiteral("Nenhum");
    ASSERT_EQ(Status(EnviaEmail(p)), QStringLiteral("; Email OK")) << servidor.Erros().toStdString();
    const QJsonObject env = QJsonDocument::fromJson(LeArquivo(caixa + QStringLiteral("/0.json"))).object();
    // The server records no TLS for the session.
    EXPECT_FALSE(env[QStringLiteral("tls")].toBool());
}

// The Date header in English with a numeric zone, whatever language the program
// runs in.
TEST(CabecalhosEmail, DataEmInglesComDesvioNumerico)
{
    // The current default locale is saved and restored at the end; failed EXPECTs do not return
    // early, so the restore always runs.
    const QLocale antes;
    // Brazilian Portuguese is made the default, so a locale-dependent format would give Portuguese
    // day and month names.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Zones become sign plus hours and minutes: -3 h is -0300, +5 h 30 min is +0530, -9 h 30 min
    // is -0930. Days carry no leading zero, as in "1 Jan".
    const struct {
        QDateTime quando;
        const char* esperado;
    } casos[] = {
        {QDateTime(QDate(2026, 12, 13), QTime(3, 10, 24), Qt::OffsetFromUTC, -3 * 3600), "Sun, 13 Dec 2026 03:10:24 -0300"},
        {QDateTime(QDate(2024, 1, 1), QTime(0, 0, 5), Qt::UTC), "Mon, 1 Jan 2024 00:00:05 +0000"},
        {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::OffsetFromUTC, 5 * 3600 + 1800), "Thu, 29 Feb 2024 23:59:59 +0530"},
        {QDateTime(QDate(2025, 5, 7), QTime(12, 0, 0), Qt::OffsetFromUTC, -(9 * 3600 + 30 * 60)), "Wed, 7 May 2025 12:00:00 -0930"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DataEmail(c.quando), QByteArray(c.esperado));
    QLocale::setDefault(antes);
}

// Message-IDs never repeat, on the sender's domain, or this machine's name when
// the sender's address has no domain fit for the header.
TEST(CabecalhosEmail, IdentificadorUnicoNoDominioDoRemetente)
{
    // 2000 IDs for the same sender must all differ, checked by the set's final size.
    QSet<QByteArray> vistos;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray id = IdentificadorMensagem(QStringLiteral("backup@empresa.com.br"));
        EXPECT_TRUE(id.startsWith('<') && id.endsWith("@empresa.com.br>")) << id.constData();
        vistos.insert(id);
    }
    EXPECT_EQ(vistos.size(), 2000);
    // Senders with no '@', an empty domain, a non-ASCII domain and an address literal. Each must
    // fall back to a domain of letters, digits, dots and hyphens.
    for (const char* remetente : {"backup", "backup@", "backup@ação.com.br", "backup@[127.0.0.1]"}) {
        const QByteArray id = IdentificadorMensagem(QString::fromUtf8(remetente));
        // Before the '@', the ID must be lowercase letters or digits, a dot, and hexadecimal
        // digits.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^<[a-z0-9]+\\.[0-9a-f]+@[A-Za-z0-9.-]+>$"))
                        .match(QString::fromLatin1(id))
                        .hasMatch())
            << remetente << ": " << id.constData();
        // Neither the accented domain nor the bracketed literal may leak into the header.
        EXPECT_FALSE(id.contains("ação") || id.contains('[')) << id.constData();
    }
}
}
