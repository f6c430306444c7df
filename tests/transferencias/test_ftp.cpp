// Upload of the archive to a real FTP server (pyftpdlib on loopback).
#include "apoio/Arquivos.h"
#include "apoio/Processos.h"
#include "apoio/Texto.h"
#include "apoio/Servidores.h"
#include "destinos/ftp/CertificadoFtps.h"
#include "arquivos/NomeArquivo.h"
#include "retencao/Retencao.h"
#include "destinos/ftp/ContaFtp.h"
#include "destinos/ftp/EnvioFtp.h"

#include <QDir>
#include <QProcess>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
const QString Nome = QStringLiteral("DADOS-09-12-2024-0300.bkp.zip");
const QString Usuario = QStringLiteral("copias");
const QByteArray Senha = SenhaSftp;  // the FTP peers take it too

// The upload's result as the run log line shows it, leading "; " included.
QString Status(const ResultadoTransferencia& r)
{
    return QStringLiteral("; ") + TextoDaCopia(QStringLiteral("FTP"), r);
}

// An upload followed by the server folder's retention, as the FTP destination
// does it.
ResultadoTransferencia EnviaERetem(const PedidoFtp& p, const RegraRetencao& regra)
{
    ContaFtp pasta(p);
    return RetemAposEnvio(EnviaFtp(p), pasta, regra);
}

// Bytes that a text-mode transfer would damage: CR, LF, CR LF, NUL, high bytes.
QByteArray Arquivo(qint64 tamanho)
{
    QByteArray b(tamanho, '\0');
    QRandomGenerator gerador(7);
    gerador.fillRange(reinterpret_cast<quint32*>(b.data()), tamanho / 4);
    b.replace(0, 8, QByteArray("\r\n\n\r\0\xff.\r", 8));
    return b;
}

class EnvioFtpTeste : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString raiz;
    QString local;
    QByteArray conteudo = Arquivo(3 * 1024 * 1024 + 7);

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        raiz = PastaTeste(dir, QStringLiteral("servidor"));
        QDir().mkpath(raiz + QStringLiteral("/copias/diarias"));
        local = PastaTeste(dir, QStringLiteral("local")) + QLatin1Char('/') + Nome;
        ASSERT_TRUE(GravaArquivo(local, conteudo));
    }

    QStringList ArgumentosServidor(const QStringList& extra = {}) const
    {
        return QStringList{QStringLiteral("--raiz"), raiz, QStringLiteral("--usuario"), Usuario,
                           QStringLiteral("--senha"), QString::fromLatin1(Senha)}
            + extra;
    }

    PedidoFtp Pedido(int porta) const
    {
        PedidoFtp p;
        p.host = QStringLiteral("127.0.0.1");
        p.porta = porta;
        p.usuario = Usuario;
        p.senha = Senha;
        p.arquivo = local;
        p.tempos = {5, 5};
        return p;
    }
};

struct CasoEnvio {
    const char* caso;
    bool ativo;
    const char* pasta;    // FTPDir
    const char* destino;  // where the file lands, under the server root
    const char* cwd;      // the one change of folder the server sees; "" for none
};

void PrintTo(const CasoEnvio& c, std::ostream* os)
{
    *os << c.caso;
}

class EnvioFtpEntrega : public EnvioFtpTeste, public ::testing::WithParamInterface<CasoEnvio> {};

TEST_P(EnvioFtpEntrega, ArquivoIgualNoServidor)
{
    const CasoEnvio& c = GetParam();
    const QString destino = raiz + QLatin1Char('/') + QLatin1String(c.destino) + QLatin1Char('/') + Nome;
    // A longer file of the same name is replaced, not appended to.
    ASSERT_TRUE(GravaArquivo(destino, QByteArray(5 * 1024 * 1024, 'x')));
    ServidorTeste servidor(QStringLiteral("ftp.py"), ArgumentosServidor());
    ASSERT_TRUE(servidor.ok()) << servidor.Erros().toStdString();

    PedidoFtp p = Pedido(servidor.porta());
    p.ativo = c.ativo;
    p.pasta = QString::fromUtf8(c.pasta);
    QList<QPair<qint64, qint64>> passos;
    p.progresso = [&passos](qint64 enviado, qint64 total) { passos.append({enviado, total}); };

    EXPECT_EQ(Status(EnviaFtp(p)), QStringLiteral("; FTP OK"));
    const QString comandos = servidor.Erros();
    EXPECT_TRUE(comandos.contains(QStringLiteral("COMANDO TYPE I"))) << comandos.toStdString();
    const QRegularExpression ativo(QStringLiteral("COMANDO E?PRT ")), passivo(QStringLiteral("COMANDO E?PSV"));
    EXPECT_EQ(comandos.contains(ativo), c.ativo) << comandos.toStdString();
    EXPECT_EQ(comandos.contains(passivo), !c.ativo) << comandos.toStdString();
    // Stored under a temporary name, given its own only once its size was checked.
    const QString temporario = NomeParcial(Nome);
    const qsizetype stor = comandos.indexOf(QStringLiteral("COMANDO STOR ") + temporario + QLatin1Char('\n'));
    const qsizetype rnfr = comandos.indexOf(QStringLiteral("COMANDO RNFR ") + temporario);
    const qsizetype rnto = comandos.indexOf(QStringLiteral("COMANDO RNTO ") + Nome);
    EXPECT_GE(stor, 0) << comandos.toStdString();
    EXPECT_GT(rnfr, stor) << comandos.toStdString();
    EXPECT_GT(rnto, rnfr) << comandos.toStdString();
    EXPECT_FALSE(QFile::exists(QFileInfo(destino).path() + QLatin1Char('/') + temporario));
    const QStringList cwds = comandos.split(QLatin1Char('\n')).filter(QStringLiteral("COMANDO CWD"));
    const QStringList esperados = *c.cwd ? QStringList{QStringLiteral("COMANDO CWD ") + QLatin1String(c.cwd)}
                                         : QStringList{};
    EXPECT_EQ(cwds, esperados);
    EXPECT_TRUE(LeArquivo(destino) == conteudo) << c.caso;
    EXPECT_EQ(LeArquivo(local), conteudo) << "the local archive stays";

    const qint64 tamanho = conteudo.size();
    ASSERT_GE(passos.size(), 2);
    EXPECT_EQ(passos.first(), qMakePair(qint64(0), tamanho));
    EXPECT_EQ(passos.last(), qMakePair(tamanho, tamanho));
    for (qsizetype i = 1; i < passos.size(); ++i) {
        EXPECT_GT(passos[i].first, passos[i - 1].first);
        EXPECT_EQ(passos[i].second, tamanho);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EnvioFtpEntrega,
    ::testing::Values(CasoEnvio{"passive, into a folder", false, "copias", "copias", "copias"},
                      CasoEnvio{"active, into a folder", true, "copias", "copias", "copias"},
                      CasoEnvio{"passive, log-in folder", false, "", ".", ""},
                      CasoEnvio{"active, log-in folder", true, "", ".", ""},
                      CasoEnvio{"absolute folder two levels down", false, "/copias/diarias", "copias/diarias",
                                "/copias/diarias"},
                      CasoEnvio{"folder with a trailing separator", true, "copias/", "copias", "copias/"}),
    [](const auto& info) { return std::to_string(info.index); });

// Faults: each gives "; FTP: " + a text that says what happened, and leaves the
// local archive as it was.
struct CasoFalha {
    const char* caso;
    const char* script;  // the peer: "ftp.py", "mudo.py" or "" (nothing listens)
    QStringList extraServidor;
    std::function<void(PedidoFtp&)> ajusta;
    std::function<QString(const QString& raiz, qint64 tamanho)> esperado;  // the whole status, '*' standing for any text
    bool semConexaoDeDados = false;  // the server takes STOR but never opens the data connection
};

void PrintTo(const CasoFalha& c, std::ostream* os)
{
    *os << c.caso;
}

class EnvioFtpFalha : public EnvioFtpTeste, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(EnvioFtpFalha, TextoClaroNadaPerdido)
{
    const CasoFalha& c = GetParam();
    std::unique_ptr<ServidorTeste> servidor;
    int porta = PortaRecusada();
    if (*c.script) {
        servidor = std::make_unique<ServidorTeste>(QString::fromLatin1(c.script), c.script == std::string("ftp.py")
                                                       ? ArgumentosServidor(c.extraServidor)
                                                       : QStringList{});
        ASSERT_TRUE(servidor->ok());
        porta = servidor->porta();
    }
    PedidoFtp p = Pedido(porta);
    p.pasta = QStringLiteral("copias");
    // Short limits for the silent server; pyftpdlib answers a wrong password only
    // after a 3-second penalty.
    p.tempos = *c.script == 'm' ? TemposLimite{1, 2} : TemposLimite{6, 6};
    c.ajusta(p);

    QElapsedTimer relogio;
    relogio.start();
    const QString status = Status(EnviaFtp(p));
    EXPECT_TRUE(SegueMolde(status, c.esperado(raiz, conteudo.size()))) << c.caso << ": " << status.toStdString();
    EXPECT_LT(relogio.elapsed(), 20000) << "the time-outs end a dead server";
    EXPECT_EQ(LeArquivo(local), conteudo);
    // Nothing partial or unchecked is left in the folder, under either name.
    EXPECT_FALSE(QFile::exists(raiz + QStringLiteral("/copias/") + Nome)) << c.caso;
    // A server that took STOR but never opened the data connection leaves the
    // session unable to delete its (empty) temporary file: never the final name.
    if (!c.semConexaoDeDados) {
        EXPECT_FALSE(QFile::exists(raiz + QStringLiteral("/copias/") + NomeParcial(Nome))) << c.caso;
    } else {
        EXPECT_EQ(QFileInfo(raiz + QStringLiteral("/copias/") + NomeParcial(Nome)).size(), 0) << c.caso;
    }
    // Neither the user name nor the password goes out before TLS when it is asked for.
    if (servidor && p.protocolo == ProtocoloFtp::Ftps) {
        const QString comandos = servidor->Erros();
        EXPECT_FALSE(comandos.contains(QStringLiteral("COMANDO USER"))) << comandos.toStdString();
        EXPECT_FALSE(comandos.contains(QStringLiteral("COMANDO PASS"))) << comandos.toStdString();
    }
}

QString Texto(const char* t)
{
    return QString::fromUtf8(t);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EnvioFtpFalha,
    ::testing::Values(
        CasoFalha{"wrong password: the server's reply", "ftp.py", {},
                  [](PedidoFtp& p) { p.senha = "errada"; },
                  [](const QString&, qint64) { return Texto("; FTP: Authentication failed."); }},
        CasoFalha{"folder that cannot be made: the server's reply", "ftp.py", {},
                  [](PedidoFtp& p) { p.pasta = QStringLiteral("nao/existe"); },
                  [](const QString&, qint64) { return Texto("; FTP: No such file or directory."); }},
        CasoFalha{"connection refused", "", {}, [](PedidoFtp&) {},
                  [](const QString&, qint64) {
                      return Texto("; FTP: não foi possível conectar ao servidor 127.0.0.1, porta *: a conexão foi recusada "
                                   "(nada atende nessa porta, ou um firewall recusou) [Failed to connect to 127.0.0.1 port *]");
                  }},
        CasoFalha{"server that never answers", "mudo.py", {}, [](PedidoFtp&) {},
                  [](const QString&, qint64) {
                      return Texto("; FTP: o servidor 127.0.0.1, porta *, não respondeu dentro do tempo de espera "
                                   "[Operation timed out after *]");
                  }},
        CasoFalha{"stored file cut short", "ftp.py", {QStringLiteral("--corta"), QStringLiteral("1")},
                  [](PedidoFtp&) {},
                  [](const QString&, qint64 n) {
                      return QStringLiteral("; FTP: o servidor guardou %1 de %2 bytes do arquivo").arg(n - 1).arg(n);
                  }},
        CasoFalha{"stored file cut short, server without SIZE: the listing says it", "ftp.py",
                  {QStringLiteral("--corta"), QStringLiteral("1"), QStringLiteral("--sem-size")}, [](PedidoFtp&) {},
                  [](const QString&, qint64 n) {
                      return QStringLiteral("; FTP: o servidor guardou %1 de %2 bytes do arquivo").arg(n - 1).arg(n);
                  }},
        CasoFalha{"server that gives the size no way", "ftp.py",
                  {QStringLiteral("--sem-size"), QStringLiteral("--sem-lista")}, [](PedidoFtp&) {},
                  [](const QString&, qint64) {
                      return Texto("; FTP: o tamanho do arquivo no servidor não pôde ser conferido: *");
                  }},
        CasoFalha{"FTPS against a server without TLS", "ftp.py", {},
                  [](PedidoFtp& p) { p.protocolo = ProtocoloFtp::Ftps; },
                  [](const QString&, qint64) { return Texto("; FTP: o servidor não oferece TLS (FTPS); nada foi enviado*"); }},
        CasoFalha{"archive missing", "ftp.py", {},
                  [](PedidoFtp& p) { p.arquivo += QStringLiteral(".nao"); },
                  [](const QString&, qint64) { return Texto("; FTP: não foi possível abrir o arquivo *"); }},
        // The failure that ended the session, not the refusal libcurl went past.
        CasoFalha{"EPSV refused, PASV never answered", "ftp.py",
                  {QStringLiteral("--sem-epsv"), QStringLiteral("--pasv-mudo")},
                  [](PedidoFtp& p) { p.tempos = {2, 2}; },
                  [](const QString&, qint64) {
                      return Texto("; FTP: o servidor 127.0.0.1, porta *, não respondeu dentro do tempo de espera "
                                   "[server response timeout]");
                  }},
        CasoFalha{"active mode, the server never connects back", "ftp.py", {QStringLiteral("--port-mudo")},
                  [](PedidoFtp& p) {
                      p.ativo = true;
                      p.tempos = {2, 2};
                  },
                  [](const QString&, qint64) {
                      return Texto("; FTP: o servidor não abriu a tempo a conexão de dados do modo ativo (um firewall no "
                                   "caminho?) [FTP: Accepting server connect has timed out]");
                  },
                  true},
        CasoFalha{"server name that cannot be one", "", {},
                  [](PedidoFtp& p) { p.host = QStringLiteral("ftp://127.0.0.1"); },
                  [](const QString&, qint64) { return Texto("; FTP: servidor ou porta inválidos: \"ftp://127.0.0.1\"*"); }}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(EnvioFtpTeste, ServidorSemSizeConfereNaListagem)
{
    ServidorTeste servidor(QStringLiteral("ftp.py"), ArgumentosServidor({QStringLiteral("--sem-size")}));
    ASSERT_TRUE(servidor.ok());
    EXPECT_EQ(Status(EnviaFtp(Pedido(servidor.porta()))), QStringLiteral("; FTP OK")) << servidor.Erros().toStdString();
    EXPECT_TRUE(LeArquivo(raiz + QLatin1Char('/') + Nome) == conteudo);
    EXPECT_TRUE(servidor.Erros().contains(QStringLiteral("COMANDO MLSD")));
}

// A folder that may be written but not listed (a drop box): with every archive
// kept, the upload is all that was asked and the status says nothing more; with
// FTPCopias the pruning that could not be done is told.
TEST_F(EnvioFtpTeste, PastaSemListagem)
{
    const struct {
        int copias;
        const char* esperado;  // the status starts with it
    } casos[] = {
        {0, "; FTP OK"},
        {2, "; FTP OK; poda remota: a pasta não pôde ser listada: "},
    };
    for (const auto& c : casos) {
        ServidorTeste servidor(QStringLiteral("ftp.py"),
                               ArgumentosServidor({QStringLiteral("--sem-lista"), QStringLiteral("--sem-nomes")}));
        ASSERT_TRUE(servidor.ok());
        PedidoFtp p = Pedido(servidor.porta());
        const QString status = Status(EnviaERetem(p, {QStringLiteral("DADOS"), c.copias, Nome}));
        if (c.copias == 0) {
            EXPECT_EQ(status, QString::fromUtf8(c.esperado));
        }
        else {
            EXPECT_TRUE(status.startsWith(QString::fromUtf8(c.esperado))) << status.toStdString();
        }
        EXPECT_TRUE(LeArquivo(raiz + QLatin1Char('/') + Nome) == conteudo) << c.copias;
    }
}

TEST_F(EnvioFtpTeste, PastaQueFaltaEhCriada)
{
    ServidorTeste servidor(QStringLiteral("ftp.py"), ArgumentosServidor());
    ASSERT_TRUE(servidor.ok());
    PedidoFtp p = Pedido(servidor.porta());
    p.pasta = QStringLiteral("copias/nova");
    EXPECT_EQ(Status(EnviaFtp(p)), QStringLiteral("; FTP OK"));
    EXPECT_TRUE(LeArquivo(raiz + QStringLiteral("/copias/nova/") + Nome) == conteudo);
}

TEST_F(EnvioFtpTeste, RecusaDoComandoStorTrazARespostaDoServidor)
{
    // A folder of that name where the file should go: the server refuses STOR.
    QDir().mkpath(raiz + QStringLiteral("/copias/") + NomeParcial(Nome));
    ServidorTeste servidor(QStringLiteral("ftp.py"), ArgumentosServidor());
    ASSERT_TRUE(servidor.ok());
    PedidoFtp p = Pedido(servidor.porta());
    p.pasta = QStringLiteral("copias");
    // The refusal's own words, not the farewell that follows it.
    EXPECT_EQ(Status(EnviaFtp(p)), QStringLiteral("; FTP: Is a directory."));
    EXPECT_EQ(LeArquivo(local), conteudo);
}

// A server that refuses the upload while it is still coming in (out of space) and
// drops the data connection: its reply is the status, not the broken connection.
TEST_F(EnvioFtpTeste, RecusaNoMeioDoEnvioTrazARespostaDoServidor)
{
    // Larger than what the loopback buffers hold, so the client is still writing
    // when the connection is dropped.
    conteudo = Arquivo(24 * 1024 * 1024);
    ASSERT_TRUE(GravaArquivo(local, conteudo));
    for (const bool ativo : {false, true}) {
        ServidorTeste servidor(QStringLiteral("ftp.py"),
                               ArgumentosServidor({QStringLiteral("--limite-dados"), QStringLiteral("100000")}));
        ASSERT_TRUE(servidor.ok());
        PedidoFtp p = Pedido(servidor.porta());
        p.ativo = ativo;
        EXPECT_EQ(Status(EnviaFtp(p)), QStringLiteral("; FTP: Limite de espaço excedido.")) << ativo;
        EXPECT_TRUE(LeArquivo(local) == conteudo);
    }
}

// One peer per protocol, for the cases every protocol must pass: pyftpdlib
// (plain, or TLS required on both connections) and OpenSSH's sshd.
struct ParProtocolo {
    const char* nome;
    ProtocoloFtp protocolo;
};

void PrintTo(const ParProtocolo& p, std::ostream* os)
{
    *os << p.nome;
}

// Makes an ed25519 key pair at `arquivo` (and .pub); its SHA256 fingerprint as
// ssh-keygen shows it.
QString CriaChaveSsh(const QString& arquivo, const QString& frase = {})
{
    Executa(QStringLiteral("ssh-keygen"),
            {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"), frase,
             QStringLiteral("-f"), arquivo});
    QByteArray saida;
    if (Executa(QStringLiteral("ssh-keygen"), {QStringLiteral("-lf"), arquivo + QStringLiteral(".pub")}, &saida) != 0)
        return {};
    return QString::fromUtf8(saida).section(QLatin1Char(' '), 1, 1);
}

void Entrega(const QString& pasta, const QString& usuario)
{
    Executa(QStringLiteral("chown"), {QStringLiteral("-R"), usuario + QLatin1Char(':'), pasta});
}

class EnvioProtocolo : public EnvioFtpTeste, public ::testing::WithParamInterface<ParProtocolo> {
protected:
    std::unique_ptr<ServidorTeste> servidor;
    QString pastaServidor;  // where FTPDir is, on this machine
    QString pastaConta;     // SFTP: the test's folder in the account's home, removed after
    QString chaveServidor;  // SFTP: the host key file sshd uses
    QString impressaoServidor;

    void TearDown() override
    {
        servidor.reset();
        if (!pastaConta.isEmpty())
            QDir(pastaConta).removeRecursively();
    }

    // Starts the peer; the request logs in and sends into FTPDir "copias" (SFTP:
    // a folder under the log-in folder). False after a skip.
    bool Inicia(PedidoFtp* p)
    {
        const ProtocoloFtp protocolo = GetParam().protocolo;
        if (protocolo == ProtocoloFtp::Sftp) {
            const QString casa = ContaSftp();
            if (casa.isEmpty()) {
                ADD_FAILURE() << "the SFTP tests need root to make their account";
                return false;
            }
            const QString sub = QStringLiteral("teste-") + QString::number(QRandomGenerator::global()->generate64(), 36);
            pastaConta = casa + QLatin1Char('/') + sub;
            pastaServidor = pastaConta + QStringLiteral("/copias");
            QDir().mkpath(pastaServidor);
            Entrega(pastaConta, QLatin1String(UsuarioSftp));
            if (chaveServidor.isEmpty()) {
                chaveServidor = PastaTeste(dir, QStringLiteral("sshd")) + QStringLiteral("/chave");
                impressaoServidor = CriaChaveSsh(chaveServidor);
            }
            servidor = std::make_unique<ServidorTeste>(
                QStringLiteral("sftp.py"),
                QStringList{QStringLiteral("--pasta"), QFileInfo(chaveServidor).path(), QStringLiteral("--usuario"),
                            QLatin1String(UsuarioSftp), QStringLiteral("--chave-servidor"), chaveServidor,
                            QStringLiteral("--chaves-autorizadas"), pastaConta + QStringLiteral("/authorized_keys")});
            *p = Pedido(servidor->porta());
            p->usuario = QLatin1String(UsuarioSftp);
            p->pasta = sub + QStringLiteral("/copias");
        }
        else {
            QStringList extra;
            if (protocolo == ProtocoloFtp::Ftps) {
                QString certificado, chave;
                EXPECT_TRUE(CriaCertificado(PastaTeste(dir, QStringLiteral("tls")), &certificado, &chave));
                extra << QStringLiteral("--tls") << certificado << chave;
            }
            servidor = std::make_unique<ServidorTeste>(QStringLiteral("ftp.py"), ArgumentosServidor(extra));
            pastaServidor = raiz + QStringLiteral("/copias");
            *p = Pedido(servidor->porta());
            p->pasta = QStringLiteral("copias");
        }
        EXPECT_TRUE(servidor->ok()) << servidor->Erros().toStdString();
        p->protocolo = protocolo;
        return servidor->ok();
    }

    // The peer's account owns what the test puts in its folder.
    void EntregaAConta()
    {
        if (!pastaConta.isEmpty())
            Entrega(pastaConta, QLatin1String(UsuarioSftp));
    }
};

TEST_P(EnvioProtocolo, ArquivoIgualNoServidorSoComSeuNome)
{
    PedidoFtp p;
    if (!Inicia(&p))
        return;
    QStringList fixadas;
    p.aoFixarChave = [&fixadas](const QString& impressao) { fixadas << impressao; };
    QList<QPair<qint64, qint64>> passos;
    p.progresso = [&passos](qint64 enviado, qint64 total) { passos.append({enviado, total}); };

    EXPECT_EQ(Status(EnviaFtp(p)), QStringLiteral("; FTP OK"));
    EXPECT_TRUE(LeArquivo(pastaServidor + QLatin1Char('/') + Nome) == conteudo);
    EXPECT_EQ(QDir(pastaServidor).entryList(QDir::Files), QStringList{Nome});
    ASSERT_FALSE(passos.isEmpty());
    EXPECT_EQ(passos.last(), qMakePair(conteudo.size(), conteudo.size()));
    if (GetParam().protocolo == ProtocoloFtp::Sftp) {
        EXPECT_EQ(fixadas, QStringList{impressaoServidor}) << "the server's key, as ssh-keygen shows it";
    }
    else {
        EXPECT_TRUE(fixadas.isEmpty());
    }
    if (GetParam().protocolo == ProtocoloFtp::Ftps) {
        const QString comandos = servidor->Erros();
        const qsizetype auth = comandos.indexOf(QStringLiteral("COMANDO AUTH TLS"));
        EXPECT_GE(auth, 0) << comandos.toStdString();
        EXPECT_LT(auth, comandos.indexOf(QStringLiteral("COMANDO USER"))) << "TLS before the user name";
        EXPECT_TRUE(comandos.contains(QStringLiteral("COMANDO PROT P"))) << "the data connection too";
    }
}

// What a verified upload leaves in the folder: with FTPCopias, only the newest
// archives of this database; whatever FTPCopias says, none of the partial
// uploads its earlier killed runs left. Names are compared with case, as the
// servers compare them: dados is another database than DADOS.
TEST_P(EnvioProtocolo, PodaSoAsCopiasMaisAntigasDoBanco)
{
    // Oldest by the date in the name, not by the name: 31-12-2023 is older than
    // 01-06-2024.
    const QStringList doBanco{QStringLiteral("DADOS-31-12-2023-2300.bkp.zip"), QStringLiteral("DADOS-15-03-2024-1200.bkp.zip"),
                              QStringLiteral("DADOS-01-06-2024-0100.bkp.zip")};
    // Earlier runs of this database killed mid-upload.
    const QStringList parciaisVelhas{QStringLiteral("DADOS-01-12-2024-0300.bkp.zip.parcial"),
                                     QStringLiteral("DADOS-09-12-2024-0200.bkp.zip.parcial")};
    // Someone else's, or a run that started after this one and may be writing.
    const QStringList outros{QStringLiteral("OUTRO-01-01-2020-0000.bkp.zip"), QStringLiteral("DADOS-01-01-2020-0000.zip"),
                             QStringLiteral("DADOS-01-01-2020-0000.bkp.zip.txt"), QStringLiteral("notas.txt"),
                             QStringLiteral("DADOS2-01-01-2020-0000.bkp.zip"), QStringLiteral("dados-01-01-2020-0100.bkp.zip"),
                             QStringLiteral("Dados-02-01-2020-0100.bkp.zip"), QStringLiteral("dados-01-12-2024-0300.bkp.zip.parcial"),
                             QStringLiteral("OUTRO-01-12-2024-0300.bkp.zip.parcial"),
                             QStringLiteral("DADOS-01-12-2024-0300.bkp.zip.parcial.txt"),
                             QStringLiteral("DADOS-10-12-2024-0300.bkp.zip.parcial"),
                             // Figures that name no moment: nobody's archive, and never
                             // the newest that pushes a real one out.
                             QStringLiteral("DADOS-31-02-2030-0000.bkp.zip")};
    const struct {
        int copias;
        QStringList ficamDoBanco;
    } casos[] = {
        {2, {QStringLiteral("DADOS-01-06-2024-0100.bkp.zip")}},
        {0, doBanco},
    };
    for (const auto& c : casos) {
        PedidoFtp p;
        if (!Inicia(&p))
            return;
        for (const QString& n : QDir(pastaServidor).entryList(QDir::Files))
            QFile::remove(pastaServidor + QLatin1Char('/') + n);
        for (const QString& n : doBanco + parciaisVelhas + outros)
            ASSERT_TRUE(GravaArquivo(pastaServidor + QLatin1Char('/') + n, n.toUtf8()));
        EntregaAConta();

        EXPECT_EQ(Status(EnviaERetem(p, {QStringLiteral("DADOS"), c.copias, Nome})), QStringLiteral("; FTP OK")) << c.copias;
        QStringList esperados = outros + c.ficamDoBanco + QStringList{Nome};
        esperados.sort();
        QStringList ficaram = QDir(pastaServidor).entryList(QDir::Files);
        ficaram.sort();
        EXPECT_EQ(ficaram, esperados) << c.copias;
        TearDown();
    }
}

TEST_P(EnvioProtocolo, PodaQueFalhaNaoDesfazOEnvio)
{
    PedidoFtp p;
    if (!Inicia(&p))
        return;
    // A folder with an archive's name cannot be deleted as a file.
    const QString teimoso = QStringLiteral("DADOS-01-01-2020-0000.bkp.zip");
    ASSERT_TRUE(QDir().mkpath(pastaServidor + QLatin1Char('/') + teimoso + QStringLiteral("/dentro")));
    EntregaAConta();

    const QString status = Status(EnviaERetem(p, {QStringLiteral("DADOS"), 1, Nome}));
    EXPECT_TRUE(status.startsWith(QStringLiteral("; FTP OK; poda remota: não foi possível apagar ") + teimoso + QStringLiteral(": ")))
        << status.toStdString();
    EXPECT_TRUE(LeArquivo(pastaServidor + QLatin1Char('/') + Nome) == conteudo);
    EXPECT_TRUE(QFileInfo(pastaServidor + QLatin1Char('/') + teimoso).isDir());
}

INSTANTIATE_TEST_SUITE_P(Protocolos, EnvioProtocolo,
                         ::testing::Values(ParProtocolo{"FTP", ProtocoloFtp::Ftp}, ParProtocolo{"FTPS", ProtocoloFtp::Ftps},
                                           ParProtocolo{"SFTP", ProtocoloFtp::Sftp}),
                         [](const auto& info) { return std::string(info.param.nome); });

class EnvioSftpConta : public EnvioProtocolo {};

TEST_P(EnvioSftpConta, EntraComChavePrivada)
{
    PedidoFtp p;
    if (!Inicia(&p))
        return;
    const QString chave = PastaTeste(dir, QStringLiteral("cliente")) + QStringLiteral("/id");
    ASSERT_FALSE(CriaChaveSsh(chave).isEmpty());
    ASSERT_TRUE(QFile::copy(chave + QStringLiteral(".pub"), pastaConta + QStringLiteral("/authorized_keys")));
    EntregaAConta();
    p.chave = chave;
    p.senha.clear();  // the key has no passphrase; no password goes out
    EXPECT_EQ(Status(EnviaFtp(p)), QStringLiteral("; FTP OK"));
    EXPECT_TRUE(LeArquivo(pastaServidor + QLatin1Char('/') + Nome) == conteudo);
}

TEST_P(EnvioSftpConta, SenhaErradaRecusada)
{
    PedidoFtp p;
    if (!Inicia(&p))
        return;
    p.senha = "errada";
    const QString status = Status(EnviaFtp(p));
    EXPECT_TRUE(status.startsWith(QStringLiteral("; FTP: "))) << status.toStdString();
    EXPECT_TRUE(QDir(pastaServidor).isEmpty());
}

TEST_P(EnvioSftpConta, OutraChaveDoServidorNadaEnvia)
{
    PedidoFtp p;
    if (!Inicia(&p))
        return;
    const QString fixada = impressaoServidor;
    // The same address now answers with another key.
    servidor.reset();
    QDir(QFileInfo(chaveServidor).path()).removeRecursively();
    chaveServidor.clear();
    QDir(pastaConta).removeRecursively();
    if (!Inicia(&p))
        return;
    ASSERT_NE(impressaoServidor, fixada);
    p.chaveServidor = fixada;
    bool refixou = false;
    p.aoFixarChave = [&refixou](const QString&) { refixou = true; };

    const QString status = Status(EnviaFtp(p));
    EXPECT_EQ(status, QStringLiteral("; FTP: a chave do servidor SFTP mudou (o servidor mostrou %1, a guardada em FTPHostKey é %2); "
                                     "nada foi enviado. Se a troca é legítima, apague FTPHostKey para aceitar a nova chave")
                          .arg(impressaoServidor, fixada));
    EXPECT_FALSE(refixou) << "the pinned key stays";
    EXPECT_TRUE(QDir(pastaServidor).isEmpty()) << "nothing uploaded, not even a part";
    EXPECT_FALSE(servidor->Erros().contains(QStringLiteral("Accepted"))) << "no log-in attempted";

    // The pinned key itself still gets in.
    p.chaveServidor = impressaoServidor;
    EXPECT_EQ(Status(EnviaFtp(p)), QStringLiteral("; FTP OK"));
}

// What went wrong with an SFTP upload, in its own words: a server that is not
// there is not a changed host key, and each of the faults that libcurl reports
// as "Authentication failure" or "Error in the SSH layer" is named.
struct CasoSftp {
    const char* caso;
    // Sets the fault up: on the request, the account's folder, the server.
    std::function<void(PedidoFtp& p, const QString& pastaServidor, const QString& pastaLocal,
                       std::unique_ptr<ServidorTeste>& servidor, std::unique_ptr<ServidorTeste>& extra)>
        prepara;
    const char* esperado;  // the whole status; '*' stands for the test's own folder or libcurl's words
};

TEST_P(EnvioSftpConta, FalhasDizemACausa)
{
    const CasoSftp casos[] = {
        {"server down, key pinned",
         [](PedidoFtp& p, const QString&, const QString&, std::unique_ptr<ServidorTeste>& servidor, std::unique_ptr<ServidorTeste>&) {
             servidor.reset();
             // sshd ends with its parent, a moment later.
             QDeadlineTimer prazo(10000);
             while (!prazo.hasExpired()) {
                 QTcpSocket s;
                 s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(p.porta));
                 if (!s.waitForConnected(1000))
                     break;
                 QThread::msleep(50);
             }
         },
         "; FTP: não foi possível conectar ao servidor 127.0.0.1, porta *: a conexão foi recusada (nada atende nessa "
         "porta, ou um firewall recusou) [Failed to connect to 127.0.0.1 port *]"},
        {"port closed, key pinned",
         [](PedidoFtp& p, const QString&, const QString&, std::unique_ptr<ServidorTeste>&, std::unique_ptr<ServidorTeste>&) {
             p.porta = PortaRecusada();
         },
         "; FTP: não foi possível conectar ao servidor 127.0.0.1, porta *: a conexão foi recusada (nada atende nessa "
         "porta, ou um firewall recusou) [Failed to connect to 127.0.0.1 port *]"},
        {"key file missing",
         [](PedidoFtp& p, const QString&, const QString& local, std::unique_ptr<ServidorTeste>&, std::unique_ptr<ServidorTeste>&) {
             p.chave = local + QStringLiteral("/nao-existe");
         },
         "; FTP: o arquivo da chave privada /*/cliente/nao-existe (FTPChave) não existe"},
        {"wrong passphrase",
         [](PedidoFtp& p, const QString& conta, const QString& local, std::unique_ptr<ServidorTeste>&, std::unique_ptr<ServidorTeste>&) {
             p.chave = local + QStringLiteral("/id_frase");
             CriaChaveSsh(p.chave, QStringLiteral("frase certa"));
             QFile::copy(p.chave + QStringLiteral(".pub"), conta + QStringLiteral("/../authorized_keys"));
             p.senha = "frase errada";
         },
         "; FTP: a chave privada /*/cliente/id_frase não pôde ser aberta: a frase da chave (FTPPass) está errada ou falta, "
         "ou o arquivo não é uma chave privada reconhecida [Authentication failure]"},
        {"key the server does not know",
         [](PedidoFtp& p, const QString&, const QString& local, std::unique_ptr<ServidorTeste>&, std::unique_ptr<ServidorTeste>&) {
             p.chave = local + QStringLiteral("/id_estranha");
             CriaChaveSsh(p.chave);
             p.senha.clear();
         },
         "; FTP: o servidor SFTP recusou a chave privada /*/cliente/id_estranha para o usuário \"vaultrun-sftp\" "
         "[Authentication failure]"},
        {"wrong password",
         [](PedidoFtp& p, const QString&, const QString&, std::unique_ptr<ServidorTeste>&, std::unique_ptr<ServidorTeste>&) {
             p.senha = "errada";
         },
         "; FTP: o servidor SFTP recusou o usuário \"vaultrun-sftp\" ou a senha [Authentication failure]"},
        // The file being written lands on a device that is always full.
        {"remote disk full",
         [](PedidoFtp&, const QString& pasta, const QString&, std::unique_ptr<ServidorTeste>&, std::unique_ptr<ServidorTeste>&) {
             QFile::link(QStringLiteral("/dev/full"), pasta + QLatin1Char('/') + NomeParcial(Nome));
         },
         "; FTP: o servidor SFTP recusou gravar os dados do arquivo no meio do envio: o disco ou a cota da conta no "
         "servidor está cheio [Error in the SSH layer]"},
        {"connection cut mid-upload",
         [](PedidoFtp& p, const QString&, const QString&, std::unique_ptr<ServidorTeste>&, std::unique_ptr<ServidorTeste>& extra) {
             extra = std::make_unique<ServidorTeste>(
                 QStringLiteral("corte.py"), QStringList{QStringLiteral("--destino"), QString::number(p.porta),
                                                         QStringLiteral("--apos"), QString::number(1024 * 1024)});
             p.porta = extra->porta();
         },
         // libcurl's words depend on whether it was sending or reading when the line dropped.
         "; FTP: a conexão com o servidor SFTP caiu no meio do envio do arquivo [*]"},
    };
    for (const CasoSftp& c : casos) {
        PedidoFtp p;
        if (!Inicia(&p))
            return;
        p.chaveServidor = impressaoServidor;
        std::unique_ptr<ServidorTeste> extra;
        c.prepara(p, pastaServidor, PastaTeste(dir, QStringLiteral("cliente")), servidor, extra);
        EntregaAConta();
        bool refixou = false;
        p.aoFixarChave = [&refixou](const QString&) { refixou = true; };
        const QString status = Status(EnviaFtp(p));
        EXPECT_TRUE(SegueMolde(status, QString::fromUtf8(c.esperado))) << c.caso << ": " << status.toStdString();
        EXPECT_FALSE(status.contains(QStringLiteral("mudou"))) << c.caso << ": " << status.toStdString();
        EXPECT_FALSE(refixou) << c.caso;
        EXPECT_FALSE(QFileInfo::exists(pastaServidor + QLatin1Char('/') + Nome)) << c.caso;
        EXPECT_EQ(LeArquivo(local), conteudo) << c.caso;
        TearDown();
    }
}

INSTANTIATE_TEST_SUITE_P(Protocolos, EnvioSftpConta, ::testing::Values(ParProtocolo{"SFTP", ProtocoloFtp::Sftp}),
                         [](const auto& info) { return std::string(info.param.nome); });

// FTPS and who the server is. Three certificates for 127.0.0.1: two self-signed
// (A, the one pinned; B, an impostor's) and one signed by an authority of the
// test's own, trusted only where the case says so.
enum class Certificado { A, B, Assinado };

struct CasoCertificado {
    const char* caso;
    Certificado mostrado;
    bool confiaNaAutoridade;  // SSL_CERT_FILE names the test's authority
    const char* host;
    bool fixadoA;  // FTPCertificado holds A's fingerprint; empty otherwise
    enum { Entra, FixaA, Recusado } esperado;
};

void PrintTo(const CasoCertificado& c, std::ostream* os)
{
    *os << c.caso;
}

class EnvioFtpsCertificado : public EnvioFtpTeste, public ::testing::WithParamInterface<CasoCertificado> {
protected:
    struct Par {
        QString certificado, chave, impressao;
    };
    static inline QTemporaryDir* pastaCertificados = nullptr;
    static inline QString autoridade;
    static inline Par a, b, assinado;

    static void SetUpTestSuite()
    {
        pastaCertificados = new QTemporaryDir;
        const QString base = pastaCertificados->path();
        QDir().mkpath(base + QStringLiteral("/a"));
        QDir().mkpath(base + QStringLiteral("/b"));
        ASSERT_TRUE(CriaCertificado(base + QStringLiteral("/a"), &a.certificado, &a.chave));
        ASSERT_TRUE(CriaCertificado(base + QStringLiteral("/b"), &b.certificado, &b.chave));
        ASSERT_TRUE(CriaCertificadoAssinado(base, &autoridade, &assinado.certificado, &assinado.chave));
        for (Par* p : {&a, &b, &assinado})
            p->impressao = ImpressaoCertificadoOpenssl(p->certificado);
    }
    static void TearDownTestSuite()
    {
        delete pastaCertificados;
        pastaCertificados = nullptr;
    }
};

TEST_P(EnvioFtpsCertificado, SoOFixadoOuOGarantidoRecebeASenha)
{
    const CasoCertificado& c = GetParam();
    ASSERT_FALSE(a.impressao.isEmpty());
    ASSERT_NE(a.impressao, b.impressao);
    const Par& mostrado = c.mostrado == Certificado::A ? a : c.mostrado == Certificado::B ? b : assinado;
    ServidorTeste servidor(QStringLiteral("ftp.py"),
                           ArgumentosServidor({QStringLiteral("--tls"), mostrado.certificado, mostrado.chave}));
    ASSERT_TRUE(servidor.ok()) << servidor.Erros().toStdString();
    // Only the test's authority is known: a system authority cannot vouch for
    // a certificate made here, so without it the signed one is as good as
    // self-signed.
    Variavel autoridades("SSL_CERT_FILE", c.confiaNaAutoridade ? autoridade.toLocal8Bit() : QByteArray("/nao-existe"));
    Variavel pastaAutoridades("SSL_CERT_DIR", QByteArray("/nao-existe"));

    PedidoFtp p = Pedido(servidor.porta());
    p.protocolo = ProtocoloFtp::Ftps;
    p.host = QLatin1String(c.host);
    p.pasta = QStringLiteral("copias");
    p.certificadoServidor = c.fixadoA ? a.impressao : QString();
    QStringList fixados;
    p.aoFixarCertificado = [&fixados](const QString& impressao) { fixados << impressao; };

    const QString status = Status(EnviaFtp(p));
    const QString comandos = servidor.Erros();
    switch (c.esperado) {
    case CasoCertificado::Entra:
    case CasoCertificado::FixaA:
        EXPECT_EQ(status, QStringLiteral("; FTP OK")) << comandos.toStdString();
        EXPECT_TRUE(LeArquivo(raiz + QStringLiteral("/copias/") + Nome) == conteudo);
        EXPECT_EQ(fixados, c.esperado == CasoCertificado::FixaA ? QStringList{a.impressao} : QStringList{});
        break;
    case CasoCertificado::Recusado:
        EXPECT_EQ(status, QStringLiteral("; FTP: o certificado do servidor FTPS mudou e nenhuma autoridade reconhecida o "
                                         "garante (o servidor mostrou %1, o guardado em FTPCertificado é %2); nada foi "
                                         "enviado, nem o usuário e a senha. Se a troca é legítima, apague FTPCertificado "
                                         "para aceitar o novo certificado")
                              .arg(mostrado.impressao, a.impressao));
        EXPECT_TRUE(comandos.contains(QStringLiteral("COMANDO AUTH TLS"))) << comandos.toStdString();
        EXPECT_FALSE(comandos.contains(QStringLiteral("COMANDO USER"))) << comandos.toStdString();
        EXPECT_FALSE(comandos.contains(QStringLiteral("COMANDO PASS"))) << comandos.toStdString();
        EXPECT_TRUE(fixados.isEmpty()) << "the pinned certificate stays";
        EXPECT_TRUE(QDir(raiz + QStringLiteral("/copias")).entryList(QDir::Files).isEmpty());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EnvioFtpsCertificado,
    ::testing::Values(
        CasoCertificado{"first use pins the certificate", Certificado::A, false, "127.0.0.1", false, CasoCertificado::FixaA},
        CasoCertificado{"the pinned certificate gets in", Certificado::A, false, "127.0.0.1", true, CasoCertificado::Entra},
        CasoCertificado{"another self-signed one is refused before the log-in", Certificado::B, false, "127.0.0.1", true,
                        CasoCertificado::Recusado},
        CasoCertificado{"vouched for by a trusted authority: no pin needed, none made", Certificado::Assinado, true,
                        "127.0.0.1", true, CasoCertificado::Entra},
        CasoCertificado{"vouched for, nothing pinned: nothing pinned after", Certificado::Assinado, true, "127.0.0.1", false,
                        CasoCertificado::Entra},
        CasoCertificado{"signed by an authority nobody trusts: as self-signed", Certificado::Assinado, false, "127.0.0.1",
                        true, CasoCertificado::Recusado},
        // Vouched for, but for another name than the one typed in the settings.
        CasoCertificado{"vouched for another name: refused", Certificado::Assinado, true, "localhost", true,
                        CasoCertificado::Recusado}),
    [](const auto& info) { return std::to_string(info.index); });
}
