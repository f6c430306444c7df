// The settings tests against the real peers: aiosmtpd for the e-mail account,
// pyftpdlib (plain and TLS) and Debian's sshd for the FTP account, the Firebird
// server and gbak for the database, Python's http.server and real folders for
// the Avisos tab.
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Instalacao.h"
#include "apoio/Processos.h"
#include "apoio/Servidores.h"
#include "configuracao/Configuracao.h"
#include "verificacoes/TestaAvisos.h"
#include "verificacoes/TestaBanco.h"
#include "verificacoes/TestaConexao.h"
#include "destinos/ftp/FixacoesFtp.h"
#include "estado/EstadoExecucao.h"
#include "verificacoes/TestaEmail.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QByteArray SenhaCerta = SenhaSftp;  // every peer takes it
// Room for pyftpdlib's 3-second penalty on a wrong password.
const TemposLimite TemposCurtos{6, 6};

// ---- e-mail ----

const QString UsuarioEmail = QStringLiteral("backup@empresa.com.br");

class TesteEmail : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString caixa;
    Configuracao cfg;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        caixa = PastaTeste(dir, QStringLiteral("caixa"));
        cfg.Email.EmailSMTP = QStringLiteral("127.0.0.1");
        cfg.Email.EmailUser = UsuarioEmail;
        cfg.Email.EmailAute = true;
        cfg.Email.EmailFrom = UsuarioEmail;
        cfg.Email.EmailDest = QStringLiteral("\"Suporte\" <suporte@cliente.com.br>");
        cfg.Email.EmailAssu = QStringLiteral("Backup DADOS");
        cfg.Origem = QStringLiteral("/dados/DADOS.FDB");
    }

    std::unique_ptr<ServidorTeste> Servidor(const QStringList& extra = {})
    {
        return std::make_unique<ServidorTeste>(
            QStringLiteral("smtp.py"), QStringList{QStringLiteral("--pasta"), caixa, QStringLiteral("--usuario"),
                                                   UsuarioEmail, QStringLiteral("--senha"), QString::fromLatin1(SenhaCerta)}
                                           + extra);
    }

    QStringList Mensagens() const { return QDir(caixa).entryList({QStringLiteral("*.eml")}); }
};

// What the answer adds when the login went without encryption.
const QString LoginEmClaro = QStringLiteral(
    " Atenção: o servidor não oferece criptografia (STARTTLS) e a senha foi enviada sem criptografia; para nunca "
    "enviá-la assim, escolha \"Exigir\" em Criptografia.");

// The message arrives at EmailDest as one text part, no attachment, its subject
// starting "Teste".
TEST_F(TesteEmail, MensagemChegaSemAnexo)
{
    const auto servidor = Servidor();
    ASSERT_TRUE(servidor->ok()) << servidor->Erros().toStdString();
    cfg.Email.EmailPort = QString::number(servidor->porta());
    cfg.Email.EmailPass = SenhaCerta;

    for (const auto& [assunto, esperado] : {std::pair{QStringLiteral("Backup DADOS"), QStringLiteral("Teste - Backup DADOS")},
                                           std::pair{QString(), QStringLiteral("Teste do backup DADOS")}}) {
        QDir(caixa).removeRecursively();
        QDir().mkpath(caixa);
        cfg.Email.EmailAssu = assunto;
        const RespostaTeste r = TestaEmail(cfg, TemposCurtos);
        EXPECT_TRUE(r.ok) << r.texto.toStdString();
        EXPECT_EQ(r.texto, QStringLiteral("Email enviado para suporte@cliente.com.br.") + LoginEmClaro);
        ASSERT_EQ(Mensagens(), QStringList{QStringLiteral("0.eml")});
        const QJsonObject m = LeEmail(caixa + QStringLiteral("/0.eml"), dir.filePath(QStringLiteral("anexo")));
        EXPECT_EQ(m[QStringLiteral("assunto")].toString(), esperado);
        EXPECT_EQ(m[QStringLiteral("para")].toObject()[QStringLiteral("endereco")].toString(),
                  QStringLiteral("suporte@cliente.com.br"));
        // One text part alone: no multipart, no attachment.
        EXPECT_EQ(m[QStringLiteral("tipo")].toString(), QStringLiteral("text/plain"));
        EXPECT_TRUE(m[QStringLiteral("partes")].toArray().isEmpty());
        EXPECT_TRUE(m[QStringLiteral("corpo")].toString().contains(QStringLiteral("mensagem de teste enviada pelo Zozedad")));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("anexo"))));
    }
}

// The answer names every recipient, and says when the login went in clear: only
// then, and never with encryption required (nothing is sent at all).
TEST_F(TesteEmail, RespostaNomeiaTodosEDizSeOLoginFoiSemCriptografia)
{
    QString certificado, chave;
    ASSERT_TRUE(CriaCertificado(dir.path(), &certificado, &chave));
    const struct {
        const char* caso;
        bool starttls;
        const char* tls;  // EmailTLS
        bool ok;
        QString texto;
        int recebidas;
    } casos[] = {
        {"in clear: said so", false, "Automatico", true,
         QStringLiteral("Email enviado para suporte@cliente.com.br, ana@cliente.com.br e dono@cliente.com.br.")
             + LoginEmClaro, 1},
        {"STARTTLS: nothing to say", true, "Automatico", true,
         QStringLiteral("Email enviado para suporte@cliente.com.br, ana@cliente.com.br e dono@cliente.com.br."), 1},
        {"encryption required, none offered", false, "Exigir", false,
         QStringLiteral("Falha no teste de email: o servidor não oferece criptografia (STARTTLS) e a senha não foi "
                        "enviada (EmailTLS=Exigir)"), 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(caixa).removeRecursively();
        QDir().mkpath(caixa);
        const auto servidor = Servidor(c.starttls ? QStringList{QStringLiteral("--certificado"), certificado,
                                                                QStringLiteral("--chave"), chave}
                                                  : QStringList{});
        ASSERT_TRUE(servidor->ok()) << servidor->Erros().toStdString();
        cfg.Email.EmailPort = QString::number(servidor->porta());
        cfg.Email.EmailPass = SenhaCerta;
        cfg.Email.EmailTLS = QString::fromUtf8(c.tls);
        cfg.Email.EmailDest = QStringLiteral("\"Suporte\" <suporte@cliente.com.br>; \"Silva, Ana\" <ana@cliente.com.br>, dono@cliente.com.br");
        const RespostaTeste r = TestaEmail(cfg, TemposCurtos);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.texto, c.texto);
        ASSERT_EQ(Mensagens().size(), c.recebidas);
        if (c.recebidas) {
            const QJsonObject envelope = QJsonDocument::fromJson(LeArquivo(caixa + QStringLiteral("/0.json"))).object();
            EXPECT_EQ(envelope[QStringLiteral("para")].toArray(),
                      (QJsonArray{QStringLiteral("suporte@cliente.com.br"), QStringLiteral("ana@cliente.com.br"),
                                  QStringLiteral("dono@cliente.com.br")}));
        }
    }
}

// A refused or silent server answers with its reason, within the time limits,
// and nothing is delivered.
TEST_F(TesteEmail, FalhasDizemOMotivo)
{
    const auto servidor = Servidor();
    ASSERT_TRUE(servidor->ok()) << servidor->Erros().toStdString();
    ServidorTeste mudo(QStringLiteral("mudo.py"), {});
    ASSERT_TRUE(mudo.ok());
    const struct {
        const char* caso;
        int porta;
        QByteArray senha;
        const char* motivo;  // part of the answer
    } casos[] = {
        {"senha errada", servidor->porta(), "errada", "5.7.8 Authentication credentials invalid"},
        {"porta fechada", PortaRecusada(), SenhaCerta, "Couldn't connect"},
        {"servidor mudo", mudo.porta(), SenhaCerta, "server response timeout"},
    };
    for (const auto& c : casos) {
        cfg.Email.EmailPort = QString::number(c.porta);
        cfg.Email.EmailPass = c.senha;
        QElapsedTimer relogio;
        relogio.start();
        // The silent server is ended by the reply limit, shorter than the
        // connection's (equal limits race, and either may name the end).
        const RespostaTeste r = TestaEmail(cfg, {4, 2});
        EXPECT_LT(relogio.elapsed(), 10000) << c.caso;
        EXPECT_FALSE(r.ok) << c.caso;
        EXPECT_TRUE(r.texto.startsWith(QStringLiteral("Falha no teste de email: "))) << r.texto.toStdString();
        EXPECT_TRUE(r.texto.contains(QLatin1String(c.motivo))) << c.caso << ": " << r.texto.toStdString();
        EXPECT_GT(r.texto.size(), 26) << c.caso << ": a reason is given";
    }
    EXPECT_TRUE(Mensagens().isEmpty());
}

// Settings that cannot make a message are answered without a connection.
TEST_F(TesteEmail, ConfiguracaoIncompleta)
{
    Configuracao semServidor = cfg;
    semServidor.Email.EmailSMTP.clear();
    Configuracao semDestino = cfg;
    semDestino.Email.EmailDest = QStringLiteral("  ");
    Configuracao portaRuim = cfg;
    portaRuim.Email.EmailPort = QStringLiteral("70000");
    for (const auto& [c, motivo] : {std::pair{semServidor, "o servidor SMTP não está informado."},
                                    std::pair{semDestino, "o destinatário não está informado."},
                                    std::pair{portaRuim, "Email: a porta deve estar entre 1 e 65535."}}) {
        const RespostaTeste r = TestaEmail(c, TemposCurtos);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.texto, QStringLiteral("Falha no teste de email: ") + QString::fromUtf8(motivo));
    }
}

// ---- FTP, FTPS, SFTP ----

struct PeerFtp {
    const char* protocolo;
    const char* senhaRecusada;  // the server's own words
    // Starts the peer over `raiz`; the folder the account writes to is returned
    // in `pasta` (FTPDir); null when the peer cannot run here.
    std::function<std::unique_ptr<ServidorTeste>(const QString& raiz, QString* pasta)> inicia;
    const char* usuario;
};

void PrintTo(const PeerFtp& p, std::ostream* os)
{
    *os << p.protocolo;
}

std::unique_ptr<ServidorTeste> IniciaFtp(const QString& raiz, QString* pasta, bool tls)
{
    QDir().mkpath(raiz + QStringLiteral("/copias"));
    *pasta = QStringLiteral("copias");
    QStringList argumentos{QStringLiteral("--raiz"), raiz, QStringLiteral("--usuario"), QStringLiteral("copias"),
                           QStringLiteral("--senha"), QString::fromLatin1(SenhaCerta)};
    if (tls) {
        QString certificado, chave;
        CriaCertificado(QFileInfo(raiz).path(), &certificado, &chave);
        argumentos << QStringLiteral("--tls") << certificado << chave;
    }
    return std::make_unique<ServidorTeste>(QStringLiteral("ftp.py"), argumentos);
}

const PeerFtp Peers[] = {
    {"FTP", "Authentication failed.", [](const QString& r, QString* p) { return IniciaFtp(r, p, false); }, "copias"},
    {"FTPS", "Authentication failed.", [](const QString& r, QString* p) { return IniciaFtp(r, p, true); }, "copias"},
    {"SFTP", "Authentication failure",
     [](const QString& raiz, QString* pasta) {
         if (ContaSftp().isEmpty())
             return std::unique_ptr<ServidorTeste>();
         *pasta = raiz + QStringLiteral("/copias");
         QDir().mkpath(*pasta);
         QDir().mkpath(QFileInfo(raiz).path() + QStringLiteral("/sshd"));
         // The account walks down to its folder.
         for (QString acima = raiz; acima != QStringLiteral("/"); acima = QFileInfo(acima).path())
             QFile::setPermissions(acima, QFile::permissions(acima) | QFile::ExeOther);
         Executa(QStringLiteral("chown"), {QLatin1String(UsuarioSftp) + QLatin1Char(':'), *pasta});
         return std::make_unique<ServidorTeste>(
             QStringLiteral("sftp.py"), QStringList{QStringLiteral("--pasta"), QFileInfo(raiz).path() + QStringLiteral("/sshd"),
                                                    QStringLiteral("--usuario"), QLatin1String(UsuarioSftp)});
     },
     UsuarioSftp},
};

class TesteConexao : public ::testing::TestWithParam<PeerFtp> {
protected:
    QTemporaryDir dir;
    QString raiz;
    QString pasta;  // FTPDir
    std::unique_ptr<ServidorTeste> servidor;
    Configuracao cfg;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        raiz = PastaTeste(dir, QStringLiteral("raiz"));
        servidor = GetParam().inicia(raiz, &pasta);
        ASSERT_TRUE(servidor) << "the SFTP peer needs root to make its account";
        ASSERT_TRUE(servidor->ok()) << servidor->Erros().toStdString();
        cfg.Ftp.FTPHost = QStringLiteral("127.0.0.1");
        cfg.Ftp.FTPPort = QString::number(servidor->porta());
        cfg.Ftp.FTPUser = QLatin1String(GetParam().usuario);
        cfg.Ftp.FTPPass = SenhaCerta;
        cfg.Ftp.FTPDir = pasta;
        cfg.Ftp.FTPProt = QLatin1String(GetParam().protocolo);
    }

    // Every entry under the server's root, hidden ones too.
    QStringList NoServidor() const
    {
        QStringList tudo;
        QDirIterator it(raiz, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            tudo << QDir(raiz).relativeFilePath(it.next());
        return tudo;
    }
};

// A working account: ok, the test file went through the folder and is gone.
TEST_P(TesteConexao, ContaCertaNadaFicaNoServidor)
{
    GravaArquivo(raiz + QStringLiteral("/copias/DADOS-01-01-2025-0300.bkp.zip"), "do cliente");
    const QStringList antes = NoServidor();
    const RespostaTeste r = TestaConexao(cfg, TemposCurtos);
    EXPECT_TRUE(r.ok) << r.texto.toStdString();
    EXPECT_TRUE(r.texto.startsWith(QStringLiteral("Conexão %1 OK: ").arg(QLatin1String(GetParam().protocolo))))
        << r.texto.toStdString();
    EXPECT_EQ(NoServidor(), antes);
    EXPECT_EQ(LeArquivo(raiz + QStringLiteral("/copias/DADOS-01-01-2025-0300.bkp.zip")), "do cliente");
}

// Failures carry the server's reason and leave the server as it was: a wrong
// password, a folder that is not there (the test makes none), a dead server.
TEST_P(TesteConexao, FalhasDizemOMotivoENadaDeixam)
{
    const QStringList antes = NoServidor();
    ServidorTeste mudo(QStringLiteral("mudo.py"), {});
    ASSERT_TRUE(mudo.ok());
    const QString falha = QStringLiteral("Falha na conexão %1: ").arg(QLatin1String(GetParam().protocolo));
    // A server that never answers is said so by libcurl's code, whichever of its
    // timers fired (SSH waits on the whole operation, FTP on the server's reply).
    const QString mudez = QStringLiteral("o servidor 127.0.0.1, porta %1, não respondeu dentro do tempo de espera [")
                              .arg(mudo.porta());
    const struct {
        const char* caso;
        std::function<void(Configuracao&)> muda;
        QString motivo;  // part of the answer
        TemposLimite tempos;
    } casos[] = {
        {"senha errada", [](Configuracao& c) { c.Ftp.FTPPass = "errada"; }, QLatin1String(GetParam().senhaRecusada), TemposCurtos},
        {"pasta inexistente", [](Configuracao& c) { c.Ftp.FTPDir += QStringLiteral("/nao-existe"); },
         QStringLiteral("a pasta \"%1/nao-existe\" não pôde ser aberta no servidor: ").arg(pasta), TemposCurtos},
        {"porta fechada", [](Configuracao& c) { c.Ftp.FTPPort = QString::number(PortaRecusada()); },
         QStringLiteral(": a conexão foi recusada (nada atende nessa porta, ou um firewall recusou) [Failed to connect"), {2, 2}},
        // The wait for a reply ends first: with both limits alike, which of
        // libcurl's two timers fires (and so its words) is left to chance.
        {"servidor mudo", [&](Configuracao& c) { c.Ftp.FTPPort = QString::number(mudo.porta()); }, mudez, {4, 2}},
    };
    for (const auto& c : casos) {
        Configuracao errada = cfg;
        c.muda(errada);
        QElapsedTimer relogio;
        relogio.start();
        const RespostaTeste r = TestaConexao(errada, c.tempos);
        EXPECT_LT(relogio.elapsed(), 15000) << c.caso;
        EXPECT_FALSE(r.ok) << c.caso;
        EXPECT_TRUE(r.texto.startsWith(falha)) << r.texto.toStdString();
        EXPECT_TRUE(r.texto.contains(c.motivo)) << c.caso << ": " << r.texto.toStdString();
        EXPECT_GT(r.texto.size(), falha.size() + 5) << c.caso << ": a reason is given";
        EXPECT_EQ(NoServidor(), antes) << c.caso;
    }
}

// A step after the upload fails (or the upload itself is cut off): the answer
// says which, and the file sent is deleted all the same.
TEST(TesteConexaoFtp, FalhaDepoisDoEnvioNadaDeixa)
{
    const struct {
        const char* caso;
        QStringList opcoes;  // of the FTP peer
        const char* motivo;
    } casos[] = {
        {"arquivo guardado menor", {QStringLiteral("--corta"), QStringLiteral("1")}, "o servidor guardou "},
        {"sem SIZE nem listagem", {QStringLiteral("--sem-size"), QStringLiteral("--sem-lista")},
         "o tamanho do arquivo de teste no servidor não pôde ser conferido: "},
        {"limite de espaço", {QStringLiteral("--limite-dados"), QStringLiteral("10")},
         "o arquivo de teste não pôde ser enviado: "},
    };
    for (const auto& c : casos) {
        QTemporaryDir dir;
        const QString raiz = PastaTeste(dir, QStringLiteral("raiz"));
        QDir().mkpath(raiz + QStringLiteral("/copias"));
        ServidorTeste servidor(QStringLiteral("ftp.py"), QStringList{QStringLiteral("--raiz"), raiz, QStringLiteral("--usuario"),
                                                                     QStringLiteral("copias"), QStringLiteral("--senha"),
                                                                     QString::fromLatin1(SenhaCerta)} + c.opcoes);
        ASSERT_TRUE(servidor.ok()) << servidor.Erros().toStdString();
        Configuracao cfg;
        cfg.Ftp.FTPHost = QStringLiteral("127.0.0.1");
        cfg.Ftp.FTPPort = QString::number(servidor.porta());
        cfg.Ftp.FTPUser = QStringLiteral("copias");
        cfg.Ftp.FTPPass = SenhaCerta;
        cfg.Ftp.FTPDir = QStringLiteral("copias");
        const RespostaTeste r = TestaConexao(cfg, TemposCurtos);
        EXPECT_FALSE(r.ok) << c.caso;
        EXPECT_TRUE(r.texto.startsWith(QStringLiteral("Falha na conexão FTP: ") + QString::fromUtf8(c.motivo)))
            << c.caso << ": " << r.texto.toStdString();
        EXPECT_TRUE(servidor.Erros().contains(QStringLiteral("COMANDO STOR "))) << c.caso << ": the upload was tried";
        EXPECT_TRUE(QDir(raiz + QStringLiteral("/copias")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << c.caso;
    }
}

INSTANTIATE_TEST_SUITE_P(Protocolos, TesteConexao, ::testing::ValuesIn(Peers),
                         [](const auto& info) { return std::string(info.param.protocolo); });

// SFTP: the test says the server's key when none is pinned, accepts the pinned
// one and refuses another, and writes none anywhere.
TEST(TesteConexaoSftp, ChaveDoServidor)
{
    QTemporaryDir dir;
    const QString raiz = PastaTeste(dir, QStringLiteral("raiz"));
    QString pasta;
    const auto servidor = Peers[2].inicia(raiz, &pasta);
    ASSERT_TRUE(servidor) << "the SFTP peer needs root to make its account";
    ASSERT_TRUE(servidor->ok()) << servidor->Erros().toStdString();
    Configuracao cfg;
    cfg.Ftp.FTPHost = QStringLiteral("127.0.0.1");
    cfg.Ftp.FTPPort = QString::number(servidor->porta());
    cfg.Ftp.FTPUser = QLatin1String(UsuarioSftp);
    cfg.Ftp.FTPPass = SenhaCerta;
    cfg.Ftp.FTPDir = pasta;
    cfg.Ftp.FTPProt = QStringLiteral("SFTP");

    const RespostaTeste livre = TestaConexao(cfg, TemposCurtos);
    ASSERT_TRUE(livre.ok) << livre.texto.toStdString();
    const auto chave = QRegularExpression(QStringLiteral("Chave do servidor: (SHA256:[A-Za-z0-9+/]{43}) ")).match(livre.texto);
    ASSERT_TRUE(chave.hasMatch()) << livre.texto.toStdString();
    // Nothing was kept: a second run without a pinned key shows the same key,
    // still not kept.
    const RespostaTeste denovo = TestaConexao(cfg, TemposCurtos);
    ASSERT_TRUE(denovo.ok) << denovo.texto.toStdString();
    EXPECT_TRUE(denovo.texto.contains(QStringLiteral("Chave do servidor: %1 (ainda não guardada em FTPHostKey").arg(chave.captured(1))))
        << denovo.texto.toStdString();

    cfg.Ftp.FTPHostKey = chave.captured(1);
    const RespostaTeste fixada = TestaConexao(cfg, TemposCurtos);
    EXPECT_TRUE(fixada.ok) << fixada.texto.toStdString();
    EXPECT_TRUE(fixada.texto.endsWith(QStringLiteral(" A chave do servidor confere com FTPHostKey."))) << fixada.texto.toStdString();

    cfg.Ftp.FTPHostKey = QStringLiteral("SHA256:") + QString(43, QLatin1Char('A'));
    const RespostaTeste outra = TestaConexao(cfg, TemposCurtos);
    EXPECT_FALSE(outra.ok);
    EXPECT_TRUE(outra.texto.contains(QStringLiteral("a chave do servidor SFTP mudou (o servidor mostrou ") + chave.captured(1)))
        << outra.texto.toStdString();

    // Without the operator's pin, the runner's (estado.ini) is checked, and the
    // test writes it no more than CONFIG.ini.
    cfg.Ftp.FTPHostKey.clear();
    const QString config = PastaTeste(dir, QStringLiteral("programa")) + QStringLiteral("/CONFIG.ini");
    const struct {
        QString doBackup;
        bool ok;
        QString trecho;
    } casos[] = {
        {chave.captured(1), true, QStringLiteral(" A chave do servidor confere com a guardada pelo backup (estado.ini).")},
        {QStringLiteral("SHA256:") + QString(43, QLatin1Char('B')), false,
         QStringLiteral("a guardada pelo backup em estado.ini é SHA256:") + QString(43, QLatin1Char('B'))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.trecho.toStdString());
        ASSERT_TRUE(FixacoesGuardadas(config).grava(ServidorDasFixacoes(cfg.Ftp), {c.doBackup, {}}).ok());
        const QByteArray estado = LeArquivo(ArquivoEstado(config));
        const RespostaTeste r = TestaConexao(cfg, TemposCurtos, config);
        EXPECT_EQ(r.ok, c.ok) << r.texto.toStdString();
        EXPECT_TRUE(r.texto.contains(c.trecho)) << r.texto.toStdString();
        EXPECT_EQ(LeArquivo(ArquivoEstado(config)), estado);
    }
}

// FTPS: the test checks the server's certificate as a run does. One no
// authority vouches for is told with its fingerprint when none is pinned (and
// kept nowhere), passes when it is the pinned one and is refused when another is
// pinned; one an authority vouches for needs no pin.
TEST(TesteConexaoFtps, CertificadoDoServidor)
{
    QTemporaryDir dir;
    const QString raiz = PastaTeste(dir, QStringLiteral("raiz"));
    QDir().mkpath(raiz + QStringLiteral("/copias"));
    const QString tls = PastaTeste(dir, QStringLiteral("tls"));
    QString autoridade, assinado, chaveAssinado, proprio, chaveProprio;
    ASSERT_TRUE(CriaCertificadoAssinado(tls, &autoridade, &assinado, &chaveAssinado));
    ASSERT_TRUE(CriaCertificado(tls, &proprio, &chaveProprio));
    const QString impressao = ImpressaoCertificadoOpenssl(proprio);
    ASSERT_FALSE(impressao.isEmpty());
    Variavel autoridades("SSL_CERT_FILE", autoridade.toLocal8Bit());
    Variavel pastaAutoridades("SSL_CERT_DIR", QByteArray("/nao-existe"));

    const auto inicia = [&](const QString& certificado, const QString& chave) {
        return std::make_unique<ServidorTeste>(
            QStringLiteral("ftp.py"), QStringList{QStringLiteral("--raiz"), raiz, QStringLiteral("--usuario"), QStringLiteral("copias"),
                                                  QStringLiteral("--senha"), QString::fromLatin1(SenhaCerta),
                                                  QStringLiteral("--tls"), certificado, chave});
    };
    Configuracao cfg;
    cfg.Ftp.FTPHost = QStringLiteral("127.0.0.1");
    cfg.Ftp.FTPUser = QStringLiteral("copias");
    cfg.Ftp.FTPPass = SenhaCerta;
    cfg.Ftp.FTPDir = QStringLiteral("copias");
    cfg.Ftp.FTPProt = QStringLiteral("FTPS");

    const struct {
        const char* caso;
        bool assinado;       // the server shows the certificate the authority signed
        QString fixado;      // FTPCertificado
        bool ok;
        QString trecho;      // part of the answer
    } casos[] = {
        {"self-signed, nothing pinned: its fingerprint is told", false, {}, true,
         QStringLiteral(" Certificado do servidor: %1 (nenhuma autoridade reconhecida o garante; ainda não guardado em "
                        "FTPCertificado nem pelo backup; o primeiro backup o guardará em estado.ini).")
             .arg(impressao)},
        {"self-signed, pinned", false, impressao, true, QStringLiteral(" O certificado do servidor confere com FTPCertificado.")},
        {"self-signed, another pinned", false, QString(95, QLatin1Char('A')), false,
         QStringLiteral("Falha na conexão FTPS: o certificado do servidor FTPS mudou e nenhuma autoridade reconhecida o garante "
                        "(o servidor mostrou %1, o guardado em FTPCertificado é %2)")
             .arg(impressao, QString(95, QLatin1Char('A')))},
        {"vouched for, another pinned", true, impressao, true,
         QStringLiteral(" O certificado do servidor é garantido por uma autoridade reconhecida para 127.0.0.1.")},
    };
    for (const auto& c : casos) {
        const auto servidor = c.assinado ? inicia(assinado, chaveAssinado) : inicia(proprio, chaveProprio);
        ASSERT_TRUE(servidor->ok()) << servidor->Erros().toStdString();
        cfg.Ftp.FTPPort = QString::number(servidor->porta());
        cfg.Ftp.FTPCertificado = c.fixado;
        const RespostaTeste r = TestaConexao(cfg, TemposCurtos);
        EXPECT_EQ(r.ok, c.ok) << c.caso << ": " << r.texto.toStdString();
        EXPECT_TRUE(r.texto.contains(c.trecho)) << c.caso << ": " << r.texto.toStdString();
        if (!c.ok) {
            EXPECT_FALSE(servidor->Erros().contains(QStringLiteral("COMANDO USER"))) << c.caso;
        }
    }
}

TEST(TesteConexaoConfiguracao, ProtocoloDesconhecidoOuSemServidor)
{
    Configuracao cfg;
    cfg.Ftp.FTPHost = QStringLiteral("127.0.0.1");
    cfg.Ftp.FTPProt = QStringLiteral("SCP");
    RespostaTeste r = TestaConexao(cfg, TemposCurtos);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.texto, QStringLiteral("Falha na conexão FTP: protocolo \"SCP\" desconhecido (use FTP, FTPS ou SFTP)."));
    cfg.Ftp.FTPProt = QStringLiteral("FTPS");
    cfg.Ftp.FTPHost.clear();
    r = TestaConexao(cfg, TemposCurtos);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.texto, QStringLiteral("Falha na conexão FTPS: o servidor não está informado."));
}

// ---- the database ----

class TesteBanco : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString banco;
    Configuracao cfg;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        banco = PastaTeste(dir, QStringLiteral("banco")) + QStringLiteral("/DADOS.FDB");
        CriaBanco(banco, 3);
        cfg.GBAK = QStringLiteral("/usr/bin/gbak");
        cfg.Host = QStringLiteral("localhost:");
        cfg.Origem = banco;
        cfg.SYSDBAPass = "bluefjord";
    }
};

// The right account: ok, with the server's version, and no backup left behind.
TEST_F(TesteBanco, ContaCertaDizAVersao)
{
    QByteArray versao;
    ASSERT_EQ(Executa(QStringLiteral("gbak"), {QStringLiteral("-z")}, &versao), 1);
    const auto m = QRegularExpression(QStringLiteral("gbak version (\\S+)")).match(QString::fromUtf8(versao));
    ASSERT_TRUE(m.hasMatch()) << versao.constData();
    const QStringList antes = QDir(dir.path() + QStringLiteral("/banco")).entryList(QDir::Files);
    const RespostaTeste r = TestaBanco(cfg);
    EXPECT_TRUE(r.ok) << r.texto.toStdString();
    EXPECT_TRUE(r.texto.startsWith(QStringLiteral("Conexão com o banco OK: o gbak leu os metadados de localhost:") + banco))
        << r.texto.toStdString();
    EXPECT_TRUE(r.texto.contains(QStringLiteral(" Versão do servidor: ") + m.captured(1))) << r.texto.toStdString();
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/banco")).entryList(QDir::Files), antes);
}

// gbak's own reason for each refusal.
TEST_F(TesteBanco, FalhasDizemAsPalavrasDoGbak)
{
    const struct {
        const char* caso;
        std::function<void(Configuracao&)> muda;
        const char* motivo;
    } casos[] = {
        {"senha errada", [](Configuracao& c) { c.SYSDBAPass = "errada"; },
         "Your user name and password are not defined"},
        {"banco inexistente", [this](Configuracao& c) { c.Origem = dir.path() + QStringLiteral("/NAO.FDB"); },
         "No such file or directory"},
        {"gbak ausente", [this](Configuracao& c) { c.GBAK = dir.path() + QStringLiteral("/gbak"); },
         "o gbak não foi encontrado em"},
        {"servidor ausente", [](Configuracao& c) { c.Host = QStringLiteral("127.0.0.1/%1:").arg(PortaRecusada()); },
         "Unable to complete network request"},
    };
    for (const auto& c : casos) {
        Configuracao errada = cfg;
        c.muda(errada);
        const RespostaTeste r = TestaBanco(errada, 30);
        EXPECT_FALSE(r.ok) << c.caso;
        EXPECT_TRUE(r.texto.startsWith(QStringLiteral("Falha no acesso ao banco ") + errada.Host + errada.Origem + QStringLiteral(": ")))
            << r.texto.toStdString();
        EXPECT_TRUE(r.texto.contains(QString::fromUtf8(c.motivo))) << c.caso << ": " << r.texto.toStdString();
    }
}

// A gbak that does not end is stopped at the limit (the stand-in, told to take
// its time); the account reached it through the environment only.
TEST_F(TesteBanco, GbakParadoEInterrompido)
{
    const QString argumentos = dir.filePath(QStringLiteral("argumentos"));
    qputenv("GBAK_FALSO", "lento=20");
    qputenv("GBAK_FALSO_ARGS", argumentos.toLocal8Bit());
    cfg.GBAK = GbakFalso();
    QElapsedTimer relogio;
    relogio.start();
    const RespostaTeste r = TestaBanco(cfg, 1);
    qunsetenv("GBAK_FALSO");
    qunsetenv("GBAK_FALSO_ARGS");
    EXPECT_LT(relogio.elapsed(), 10000);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.texto.endsWith(QStringLiteral("o gbak não respondeu em 1 s e foi interrompido."))) << r.texto.toStdString();
    const QStringList linhas = QString::fromLocal8Bit(LeArquivo(argumentos)).split(QLatin1Char('\n'));
    ASSERT_GE(linhas.size(), 6);
    EXPECT_EQ(linhas.mid(0, 5), (QStringList{QStringLiteral("ISC_USER=SYSDBA"), QStringLiteral("ISC_PASSWORD=bluefjord"),
                                            QStringLiteral("-b"), QStringLiteral("-m"), QStringLiteral("localhost:") + banco}));
    EXPECT_TRUE(linhas[5].endsWith(QStringLiteral("/teste.fbk"))) << linhas[5].toStdString();
    EXPECT_FALSE(QFile::exists(linhas[5])) << "the temporary folder is gone";
}

// ---- Avisos: the monitor and the metrics folder ----

class TesteAvisos : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString programa;  // the program folder, with its separator
    QString metricas;
    QString pedidos;   // what the monitor server got, one JSON line each
    Configuracao cfg;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        programa = PastaTeste(dir, QStringLiteral("programa")) + QLatin1Char('/');
        metricas = PastaTeste(dir, QStringLiteral("métricas"));
        pedidos = dir.filePath(QStringLiteral("pedidos"));
        cfg.Origem = QStringLiteral("/dados/BASE.FDB");
    }

    std::unique_ptr<ServidorTeste> Monitor(int codigo = 200) const
    {
        return std::make_unique<ServidorTeste>(QStringLiteral("monitor.py"),
                                               QStringList{QStringLiteral("--arquivo"), pedidos, QStringLiteral("--codigo"),
                                                           QString::number(codigo)});
    }

    QList<QJsonObject> Pedidos() const
    {
        QList<QJsonObject> r;
        for (const QByteArray& l : LeArquivo(pedidos).split('\n'))
            if (!l.isEmpty())
                r << QJsonDocument::fromJson(l).object();
        return r;
    }
};

// Both parts set and working: one POST to the check's "log" endpoint (a final
// '/' in the setting does not double), a trial file written and removed in the
// metrics folder, each part said on its line.
TEST_F(TesteAvisos, MonitorEMetricasFuncionam)
{
    const auto servidor = Monitor();
    ASSERT_TRUE(servidor->ok());
    const QString url = QStringLiteral("http://127.0.0.1:%1/ping/5f1c-9a").arg(servidor->porta());
    cfg.AvisoURL = url + QLatin1Char('/');
    cfg.Metricas = metricas;
    const RespostaTeste r = TestaAvisos(cfg, programa);
    EXPECT_TRUE(r.ok) << r.texto.toStdString();
    EXPECT_EQ(r.texto, QStringLiteral("Monitor OK: teste registrado em %1/log.\n"
                                      "Métricas OK: um arquivo de teste foi gravado e apagado em %2; o backup grava "
                                      "vaultrun_BASE.prom.")
                           .arg(url, metricas + QLatin1Char('/')));
    const QList<QJsonObject> recebidos = Pedidos();
    ASSERT_EQ(recebidos.size(), 1) << LeArquivo(pedidos).constData();
    EXPECT_EQ(recebidos[0][QStringLiteral("metodo")].toString(), QStringLiteral("POST"));
    EXPECT_EQ(recebidos[0][QStringLiteral("caminho")].toString(), QStringLiteral("/ping/5f1c-9a/log"));
    EXPECT_TRUE(recebidos[0][QStringLiteral("corpo")].toString().startsWith(QStringLiteral("Teste de aviso do Zozedad")));
    EXPECT_EQ(ConteudoPasta(metricas), QStringList()) << "nothing stays in the folder";
}

// A relative metrics folder is the program folder's, as the run takes it, not
// the current folder's; a part not set is said so and fails nothing; with
// neither set there is nothing to test.
TEST_F(TesteAvisos, PastaRelativaEPartesAusentes)
{
    QDir().mkpath(programa + QStringLiteral("prom"));
    const QString antes = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    cfg.Metricas = QStringLiteral("prom");
    const RespostaTeste relativa = TestaAvisos(cfg, programa);
    QDir::setCurrent(antes);
    EXPECT_TRUE(relativa.ok) << relativa.texto.toStdString();
    EXPECT_EQ(relativa.texto, QStringLiteral("Monitor: nenhuma URL informada.\n"
                                             "Métricas OK: um arquivo de teste foi gravado e apagado em %1prom/; o "
                                             "backup grava vaultrun_BASE.prom.")
                                  .arg(programa));
    EXPECT_EQ(ConteudoPasta(programa + QStringLiteral("prom")), QStringList());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("prom"))));

    const auto servidor = Monitor();
    ASSERT_TRUE(servidor->ok());
    cfg.Metricas.clear();
    cfg.AvisoURL = QStringLiteral("http://127.0.0.1:%1/p").arg(servidor->porta());
    const RespostaTeste soMonitor = TestaAvisos(cfg, programa);
    EXPECT_TRUE(soMonitor.ok) << soMonitor.texto.toStdString();
    EXPECT_TRUE(soMonitor.texto.endsWith(QStringLiteral("\nMétricas: nenhuma pasta informada."))) << soMonitor.texto.toStdString();

    cfg.AvisoURL = QStringLiteral("  ");
    const RespostaTeste nada = TestaAvisos(cfg, programa);
    EXPECT_FALSE(nada.ok);
    EXPECT_EQ(nada.texto,
              QStringLiteral("Nada a testar: a URL de monitoramento e a pasta de métricas não estão informadas."));
    EXPECT_EQ(Pedidos().size(), 1);
}

// A monitor that refuses, does not answer or is not there: the answer is a
// failure with the endpoint and libcurl's reason, within the time limits, and
// the metrics part is still tried and said.
TEST_F(TesteAvisos, MonitorQueFalhaDizOMotivo)
{
    const auto recusa = Monitor(500);
    ASSERT_TRUE(recusa->ok());
    ServidorTeste mudo(QStringLiteral("mudo.py"), {});
    ASSERT_TRUE(mudo.ok());
    const struct {
        const char* caso;
        QString url;
        const char* motivo;  // in libcurl's reason
    } casos[] = {
        {"resposta 500", QStringLiteral("http://127.0.0.1:%1/p").arg(recusa->porta()), "500"},
        {"servidor mudo", QStringLiteral("http://127.0.0.1:%1/p").arg(mudo.porta()), "timed out"},
        {"porta recusada", QStringLiteral("http://127.0.0.1:%1/p").arg(PortaRecusada()), "connect"},
    };
    cfg.Metricas = metricas;
    for (const auto& c : casos) {
        cfg.AvisoURL = c.url;
        QElapsedTimer relogio;
        relogio.start();
        const RespostaTeste r = TestaAvisos(cfg, programa, {1, 2});
        EXPECT_LT(relogio.elapsed(), 4500) << c.caso;
        EXPECT_FALSE(r.ok) << c.caso;
        const QStringList linhas = r.texto.split(QLatin1Char('\n'));
        ASSERT_EQ(linhas.size(), 2) << r.texto.toStdString();
        EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Falha no monitor (%1/log): ").arg(c.url))) << r.texto.toStdString();
        EXPECT_TRUE(linhas[0].contains(QLatin1String(c.motivo), Qt::CaseInsensitive)) << c.caso << ": " << r.texto.toStdString();
        EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("Métricas OK: "))) << r.texto.toStdString();
    }
    EXPECT_EQ(Pedidos().size(), 1) << "the refusing server was asked once";
}

// A metrics folder the run could not write to: missing, a file in its place, a
// disk that takes no byte more, a read-only disk; the reason is in the answer,
// no trial file stays, and the monitor's part is said all the same.
TEST_F(TesteAvisos, PastaDeMetricasQueNaoServeDizPorQue)
{
    const auto servidor = Monitor();
    ASSERT_TRUE(servidor->ok());
    cfg.AvisoURL = QStringLiteral("http://127.0.0.1:%1/p").arg(servidor->porta());
    const auto confere = [&](const char* caso, const QString& metricas, const QString& motivo) {
        cfg.Metricas = metricas;
        const RespostaTeste r = TestaAvisos(cfg, programa);
        EXPECT_FALSE(r.ok) << caso;
        const QStringList linhas = r.texto.split(QLatin1Char('\n'));
        ASSERT_EQ(linhas.size(), 2) << r.texto.toStdString();
        EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Monitor OK: "))) << r.texto.toStdString();
        EXPECT_TRUE(linhas[1].startsWith(motivo)) << caso << ": " << r.texto.toStdString();
    };

    const QString sumiu = dir.filePath(QStringLiteral("sumiu"));
    confere("pasta ausente", sumiu, QStringLiteral("Falha nas métricas: a pasta %1/ não existe.").arg(sumiu));
    EXPECT_FALSE(QFileInfo::exists(sumiu)) << "the test makes no folder";
    const QString arquivo = dir.filePath(QStringLiteral("arquivo"));
    ASSERT_TRUE(GravaArquivo(arquivo, "não é pasta"));
    confere("arquivo no lugar da pasta", arquivo, QStringLiteral("Falha nas métricas: %1/ não é uma pasta.").arg(arquivo));

    // A write refused past its first byte (a full disk; here the file-size cap
    // even root meets): said, and the trial file removed.
    {
        LimiteDeArquivo limite(0);
        confere("disco cheio", metricas, QStringLiteral("Falha nas métricas: não foi possível gravar em %1/: ").arg(metricas));
    }
    EXPECT_EQ(ConteudoPasta(metricas), QStringList());

    // The run names its file after the database: a database path without a name
    // leaves the folder unused.
    cfg.Origem = QStringLiteral("/dados/SEMPONTO");
    confere("banco sem nome", metricas, QStringLiteral("Falha nas métricas: o banco de dados não dá nome ao arquivo de métricas."));
    cfg.Origem = QStringLiteral("/dados/BASE.FDB");

    const QString disco = dir.filePath(QStringLiteral("disco"));
    DiscoPequeno pequeno(disco, QStringLiteral("1m"));
    if (!pequeno.ok() || !pequeno.SomenteLeitura())
        GTEST_SKIP() << "mounting a small read-only disk is not permitted here";
    confere("disco só de leitura", disco, QStringLiteral("Falha nas métricas: não foi possível criar um arquivo em %1/: ").arg(disco));
    EXPECT_TRUE(ConteudoPasta(disco).isEmpty());
}

}
