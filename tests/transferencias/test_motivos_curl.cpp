// libcurl's failures reach the operator as a Portuguese sentence with libcurl's
// own words after it in brackets: real failures of real transfers (a refused
// port, a name that does not exist, a server that never speaks, TLS that fails,
// an HTTP error), through the transports a run uses.
#include "apoio/Arquivos.h"
#include "apoio/Servidores.h"
#include "apoio/TextoDaFalha.h"
#include "transferencias/AvisoHttp.h"
#include "destinos/ftp/ContaFtp.h"
#include "destinos/email/EnvioEmail.h"
#include "destinos/ftp/EnvioFtp.h"
#include "destinos/s3/RequisicaoS3.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A name that no resolver may ever answer for (RFC 6761).
const QString SemNome = QStringLiteral("vaultrun-teste.invalid");
// The servers below that answer at all answer at once: a second is time enough.
const TemposLimite Curtos{1, 1};

class MotivosCurl : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString arquivo;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        arquivo = dir.filePath(QStringLiteral("DADOS-09-12-2024-0300.bkp.zip"));
        ASSERT_TRUE(GravaArquivo(arquivo, QByteArray(4096, 'x')));
    }

    QString Ftp(const QString& host, int porta, ProtocoloFtp protocolo = ProtocoloFtp::Ftp) const
    {
        PedidoFtp p;
        p.host = host;
        p.porta = porta;
        p.usuario = QStringLiteral("copias");
        p.senha = "senha";
        p.arquivo = arquivo;
        p.tempos = Curtos;
        p.protocolo = protocolo;
        return TextoDaFalha(EnviaFtp(p));
    }

    QString Busca(const QString& host, int porta) const
    {
        PedidoFtp p;
        p.host = host;
        p.porta = porta;
        p.usuario = QStringLiteral("copias");
        p.senha = "senha";
        p.tempos = Curtos;
        return TextoDaFalha(ContaFtp(p).busca({QStringLiteral("DADOS-09-12-2024-0300.bkp.zip"), 10, {}},
                                              dir.filePath(QStringLiteral("buscado")), {}));
    }

    static QString S3(const QString& url)
    {
        PedidoS3 conta;
        conta.url = url;
        conta.bucket = QStringLiteral("copias");
        conta.chave = QStringLiteral("CHAVE");
        conta.segredo = "segredo";
        conta.tempos = Curtos;
        return MotivoS3(conta, ExecutaS3(conta, {})).texto();
    }

    static QString Email(int porta)
    {
        PedidoEmail p;
        p.servidor = QStringLiteral("127.0.0.1");
        p.porta = porta;
        p.usuario = QStringLiteral("copias");
        p.senha = "senha";
        p.tls = QStringLiteral("Automatico");
        p.remetente = QStringLiteral("copias@exemplo.com");
        p.destinatario = QStringLiteral("ti@exemplo.com");
        p.assunto = QStringLiteral("Backup");
        p.tempos = Curtos;
        return TextoDaFalha(EnviaEmail(p));
    }

    static QString Ping(const QString& url) { return TextoDaFalha(EnviaPing(url, "corpo", {1, 1})); }
};

// The sentence comes first, and libcurl's words close the reason in brackets.
void ConfereMotivo(const char* caso, const QString& motivo, const QString& frase, const QString& original)
{
    SCOPED_TRACE(caso);
    ASSERT_TRUE(motivo.startsWith(frase + QStringLiteral(" ["))) << motivo.toStdString();
    ASSERT_TRUE(motivo.endsWith(QLatin1Char(']'))) << motivo.toStdString();
    const QString dito = motivo.sliced(frase.size() + 2).chopped(1);
    EXPECT_TRUE(dito.contains(original, Qt::CaseInsensitive)) << motivo.toStdString();
}

// Nothing listens on the port: every transport says so, with the address and
// port the settings gave (from the request, not from libcurl's text).
TEST_F(MotivosCurl, PortaRecusadaDizServidorEPorta)
{
    const int porta = PortaRecusada();
    const QString frase = QStringLiteral("não foi possível conectar ao servidor 127.0.0.1, porta %1: a conexão foi recusada "
                                         "(nada atende nessa porta, ou um firewall recusou)")
                              .arg(porta);
    const QString original = QStringLiteral("Failed to connect to 127.0.0.1 port %1").arg(porta);
    const struct {
        const char* caso;
        QString motivo;
    } casos[] = {
        {"FTP", Ftp(QStringLiteral("127.0.0.1"), porta)},
        {"FTPS", Ftp(QStringLiteral("127.0.0.1"), porta, ProtocoloFtp::Ftps)},
        {"SFTP", Ftp(QStringLiteral("127.0.0.1"), porta, ProtocoloFtp::Sftp)},
        {"fetch over FTP", Busca(QStringLiteral("127.0.0.1"), porta)},
        {"S3", S3(QStringLiteral("http://127.0.0.1:%1").arg(porta))},
        {"e-mail", Email(porta)},
        {"monitor", Ping(QStringLiteral("http://127.0.0.1:%1/ping").arg(porta))},
    };
    for (const auto& c : casos)
        ConfereMotivo(c.caso, c.motivo, frase, original);
}

// A server name that does not exist, named as it was typed.
TEST_F(MotivosCurl, NomeQueNaoExisteDizONome)
{
    const QString frase = QStringLiteral("não foi possível encontrar o servidor %1: o nome não existe ou o DNS não respondeu")
                              .arg(SemNome);
    const struct {
        const char* caso;
        QString motivo;
    } casos[] = {
        {"FTP", Ftp(SemNome, 21)},
        {"SFTP", Ftp(SemNome, 22, ProtocoloFtp::Sftp)},
        {"S3", S3(QStringLiteral("https://%1").arg(SemNome))},
    };
    for (const auto& c : casos)
        ConfereMotivo(c.caso, c.motivo, frase, SemNome);
}

// A server that takes the connection and never says a word: the session's own
// time-out (shortened here) ends it, and the sentence says it was the time.
TEST_F(MotivosCurl, ServidorMudoEsgotaOTempo)
{
    ServidorTeste mudo(QStringLiteral("mudo.py"), {});
    ASSERT_TRUE(mudo.ok());
    const QString frase = QStringLiteral("o servidor 127.0.0.1, porta %1, não respondeu dentro do tempo de espera")
                              .arg(mudo.porta());
    const struct {
        const char* caso;
        QString motivo;
    } casos[] = {
        {"FTP", Ftp(QStringLiteral("127.0.0.1"), mudo.porta())},
        {"monitor", Ping(QStringLiteral("http://127.0.0.1:%1/ping").arg(mudo.porta()))},
    };
    for (const auto& c : casos)
        ConfereMotivo(c.caso, c.motivo, frase, QStringLiteral("time"));
}

// TLS that fails: an HTTPS request to a server that does not speak TLS at all
// (OpenSSL's words), and to one whose certificate nobody vouches for.
TEST_F(MotivosCurl, ConexaoSeguraQueFalha)
{
    ServidorTeste semTls(QStringLiteral("monitor.py"), {QStringLiteral("--arquivo"), dir.filePath(QStringLiteral("pedidos"))});
    ASSERT_TRUE(semTls.ok());
    QString certificado, chave;
    ASSERT_TRUE(CriaCertificado(dir.path(), &certificado, &chave));
    ServidorTeste proprio(QStringLiteral("smtp.py"),
                          {QStringLiteral("--pasta"), dir.path(), QStringLiteral("--certificado"), certificado,
                           QStringLiteral("--chave"), chave, QStringLiteral("--tls-direto")});
    ASSERT_TRUE(proprio.ok());

    ConfereMotivo("a plain HTTP server", Ping(QStringLiteral("https://127.0.0.1:%1/ping").arg(semTls.porta())),
                  QStringLiteral("a conexão segura (TLS) com o servidor 127.0.0.1, porta %1, falhou (o servidor fala TLS "
                                 "nessa porta?)")
                      .arg(semTls.porta()),
                  QStringLiteral("SSL"));
    ConfereMotivo("S3 at a plain HTTP server", S3(QStringLiteral("https://127.0.0.1:%1").arg(semTls.porta())),
                  QStringLiteral("a conexão segura (TLS) com o servidor 127.0.0.1, porta %1, falhou (o servidor fala TLS "
                                 "nessa porta?)")
                      .arg(semTls.porta()),
                  QStringLiteral("SSL"));
    ConfereMotivo("a self-signed certificate", Ping(QStringLiteral("https://127.0.0.1:%1/ping").arg(proprio.porta())),
                  QStringLiteral("o certificado do servidor 127.0.0.1 não foi reconhecido como válido (autoridade "
                                 "desconhecida, certificado vencido ou emitido para outro nome)"),
                  QStringLiteral("SSL certificate problem: self-signed certificate"));
}

// An HTTP answer that is an error: its status in the sentence.
TEST_F(MotivosCurl, RespostaHttpDeErroDizOCodigo)
{
    ServidorTeste monitor(QStringLiteral("monitor.py"), {QStringLiteral("--arquivo"), dir.filePath(QStringLiteral("pedidos")),
                                                         QStringLiteral("--codigo"), QStringLiteral("404")});
    ASSERT_TRUE(monitor.ok());
    ConfereMotivo("404", Ping(QStringLiteral("http://127.0.0.1:%1/ping").arg(monitor.porta())),
                  QStringLiteral("o servidor respondeu com o erro HTTP 404"), QStringLiteral("404"));
}

// A server that is not SSH where SFTP was asked for: libssh2's words, through
// libcurl, after the sentence that says what that means.
TEST_F(MotivosCurl, SftpNumServidorQueNaoESsh)
{
    ServidorTeste http(QStringLiteral("monitor.py"), {QStringLiteral("--arquivo"), dir.filePath(QStringLiteral("pedidos"))});
    ASSERT_TRUE(http.ok());
    ConfereMotivo("HTTP server", Ftp(QStringLiteral("127.0.0.1"), http.porta(), ProtocoloFtp::Sftp),
                  QStringLiteral("o servidor não abriu uma sessão SSH (nenhuma chave de servidor foi mostrada; é um "
                                 "servidor SFTP nessa porta?)"),
                  QStringLiteral("ssh"));
}

// A server's own reply is its words, passed on as they came, never taken for
// libcurl's: no sentence is put over an FTP refusal, and a frame of this
// program's keeps the reply and its code as the original.
TEST_F(MotivosCurl, RespostaDoServidorFicaComoVeio)
{
    const QString raiz = PastaTeste(dir, QStringLiteral("servidor"));
    ServidorTeste ftp(QStringLiteral("ftp.py"), {QStringLiteral("--raiz"), raiz, QStringLiteral("--usuario"),
                                                 QStringLiteral("copias"), QStringLiteral("--senha"), QStringLiteral("senha")});
    ASSERT_TRUE(ftp.ok());
    const QString motivo = Busca(QStringLiteral("127.0.0.1"), ftp.porta());
    EXPECT_TRUE(motivo.startsWith(QStringLiteral("o arquivo não existe no servidor [550 "))) << motivo.toStdString();
    EXPECT_TRUE(motivo.endsWith(QLatin1Char(']'))) << motivo.toStdString();

    PedidoFtp p;
    p.host = QStringLiteral("127.0.0.1");
    p.porta = ftp.porta();
    p.usuario = QStringLiteral("copias");
    p.senha = "errada";
    p.arquivo = arquivo;
    p.tempos = Curtos;
    // The server's own reply, as it said it, with no sentence of ours over it.
    const ResultadoTransferencia r = EnviaFtp(p);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.falha().original, QStringLiteral("Authentication failed."));
    EXPECT_EQ(r.falha().frase, QString());
}

}  // namespace

// A failure told as a step of something larger ("o arquivo enviado não pôde
// receber seu nome: ...") reads as it always read in the run log line, and keeps
// libcurl's or the server's words apart wherever a sentence of ours goes
// before them; its kind survives the prefix.
TEST(MotivoPrecedido, TextoFicaComoEraEPalavrasFicamAParte)
{
    const QString prefixo = QStringLiteral("o arquivo enviado não pôde receber seu nome: ");
    const struct {
        const char* caso;
        Falha falha;
        Falha esperada;
    } casos[] = {
        {"sentence and libcurl's words",
         {QStringLiteral("o servidor parou de responder"), QStringLiteral("Operation timed out"), {}, TipoFalha::Comum},
         {prefixo + QStringLiteral("o servidor parou de responder"), QStringLiteral("Operation timed out"), {}, TipoFalha::Comum}},
        {"the server's bare reply",
         {{}, QStringLiteral("550 Permission denied."), {}, TipoFalha::Comum},
         {prefixo + QStringLiteral("550 Permission denied."), {}, {}, TipoFalha::Comum}},
        {"a sentence alone, its kind kept",
         {QStringLiteral("bloqueado até 01/01/2030"), {}, {}, TipoFalha::Bloqueado},
         {prefixo + QStringLiteral("bloqueado até 01/01/2030"), {}, {}, TipoFalha::Bloqueado}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const Falha precedida = Precedida(prefixo, c.falha);
        EXPECT_EQ(precedida, c.esperada);
        EXPECT_EQ(precedida.texto(), prefixo + c.falha.texto());
    }
}
