// What every off-site destination promises, run against each one with its real
// peer (pyftpdlib for FTP, aiosmtpd for e-mail, Ceph's RADOS Gateway for object
// storage, on loopback). A destination joins
// the suite with one peer adapter: how to start its server, the settings that
// point it there, and how to read back what the server kept.
#include "apoio/DestinoDoArquivo.h"
#include "apoio/Arquivos.h"
#include "apoio/ParS3.h"
#include "apoio/Processos.h"
#include "apoio/Servidores.h"
#include "apoio/Texto.h"
#include "apoio/TextoDaFalha.h"
#include "configuracao/Configuracao.h"
#include "destinos/email/DestinoEmail.h"
#include "destinos/ftp/DestinoFtp.h"
#include "destinos/ftp/FixacoesFtp.h"
#include "estado/EstadoExecucao.h"
#include "destinos/s3/DestinoS3.h"
#include "configuracao/Destinos.h"
#include "destinos/PodaDestino.h"
#include "plataforma/Pausa.h"
#include "transferencias/ArmazemRemoto.h"
#include "progresso/SaidaProgresso.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {
const QByteArray SenhaCerta = SenhaSftp;  // the FTP and SMTP peers take it too
const QByteArray SenhaErrada = "errada";
// Short enough for a dead server to end the send soon, long enough for
// pyftpdlib's 3-second penalty on a wrong password.
const TemposLimite TemposCurtos{6, 6};

// A destination and its real peer.
struct Par {
    const char* nome;  // the destination's nome()
    const char* textoOk;
    const char* senhaRecusada;  // the server's own words for a wrong password
    // Starts the peer, keeping what it receives under `pasta`, with one account
    // whose password is SenhaCerta.
    std::function<std::unique_ptr<ServidorTeste>(const QString& pasta)> inicia;
    // The settings that send to the peer on `porta`, logging in with `senha`.
    std::function<void(Configuracao& cfg, int porta, const QByteArray& senha)> conta;
    std::function<std::unique_ptr<Destino>(const QString& arquivoConfiguracao, TemposLimite tempos)> cria;
    // What the peer kept under the archive's name `nome`; nothing when it kept none.
    std::function<std::optional<QByteArray>(const QString& pasta, const QString& nome)> recebido;
    // The folder the peer keeps files in, when it keeps them where they can be
    // listed, fetched and deleted; empty for a destination that cannot (a
    // mailbox is not read over SMTP).
    std::function<QString(const QString& pasta)> guardados = {};
    // A peer that runs apart from the test (one cluster for the whole run)
    // instead of `inicia`: readies it for one test and answers its port, 0 when
    // it cannot.
    std::function<int(const QString& pasta)> ativa = {};
    // Where the peer keeps files that are no local folder: how to put a file
    // there behind the destination's back, and the names it holds.
    std::function<bool(const QString& pasta, const QString& nome, const QByteArray& bytes)> poe = {};
    std::function<QStringList(const QString& pasta)> nomes = {};
    // ...and how to delete one there behind its back, as anyone holding the
    // account can (a local folder's file is simply removed).
    std::function<bool(const QString& pasta, const QString& nome)> tira = {};
    // The peer keeps every version of a name: a file deleted or overwritten
    // there stays, hidden or older (a bucket with versioning).
    bool versoes = false;
};

void PrintTo(const Par& p, std::ostream* os)
{
    *os << p.nome;
}

const QString UsuarioFtp = QStringLiteral("copias");

Par ParFtp()
{
    return {
        "FTP", "FTP OK", "Authentication failed.",
        [](const QString& pasta) {
            QDir().mkpath(pasta + QStringLiteral("/copias"));
            return std::make_unique<ServidorTeste>(
                QStringLiteral("ftp.py"), QStringList{QStringLiteral("--raiz"), pasta, QStringLiteral("--usuario"),
                                                      UsuarioFtp, QStringLiteral("--senha"),
                                                      QString::fromLatin1(SenhaCerta)});
        },
        [](Configuracao& cfg, int porta, const QByteArray& senha) {
            cfg.Ftp.FTPHost = QStringLiteral("127.0.0.1");
            cfg.Ftp.FTPPort = QString::number(porta);
            cfg.Ftp.FTPUser = UsuarioFtp;
            cfg.Ftp.FTPPass = senha;
            cfg.Ftp.FTPDir = QStringLiteral("copias");
        },
        [](const QString& arquivo, TemposLimite tempos) -> std::unique_ptr<Destino> { return DestinoDoArquivo<DestinoFtp>(arquivo, tempos); },
        [](const QString& pasta, const QString& nome) -> std::optional<QByteArray> {
            const QString guardado = pasta + QStringLiteral("/copias/") + nome;
            if (!QFile::exists(guardado))
                return std::nullopt;
            return LeArquivo(guardado);
        },
        [](const QString& pasta) { return pasta + QStringLiteral("/copias"); },
    };
}

// FTP with TLS required on both connections (pyftpdlib's TLS handler, a
// self-signed certificate made for the test).
Par ParFtps()
{
    Par par = ParFtp();
    par.inicia = [](const QString& pasta) {
        QDir().mkpath(pasta + QStringLiteral("/copias"));
        QString certificado, chave;
        CriaCertificado(pasta, &certificado, &chave);
        return std::make_unique<ServidorTeste>(
            QStringLiteral("ftp.py"), QStringList{QStringLiteral("--raiz"), pasta, QStringLiteral("--usuario"), UsuarioFtp,
                                                  QStringLiteral("--senha"), QString::fromLatin1(SenhaCerta),
                                                  QStringLiteral("--tls"), certificado, chave});
    };
    const auto contaFtp = par.conta;
    par.conta = [contaFtp](Configuracao& cfg, int porta, const QByteArray& senha) {
        contaFtp(cfg, porta, senha);
        cfg.Ftp.FTPProt = QStringLiteral("FTPS");
    };
    return par;
}

// SFTP to Debian's sshd (tests/pares/servidores/sftp.py) with the test account;
// FTPDir is the received folder's absolute path, which the account owns.
QString PastaSftp;

Par ParSftp()
{
    Par par = ParFtp();
    // libcurl's words for any refused log-in, after the cause.
    par.senhaRecusada = "o servidor SFTP recusou o usuário \"vaultrun-sftp\" ou a senha [Authentication failure]";
    par.inicia = [](const QString& pasta) {
        if (ContaSftp().isEmpty())
            return std::unique_ptr<ServidorTeste>();
        PastaSftp = pasta + QStringLiteral("/copias");
        QDir().mkpath(PastaSftp);
        QDir().mkpath(pasta + QStringLiteral("/sshd"));
        // The account walks down to its folder.
        QFile::setPermissions(QFileInfo(pasta).path(), QFile::permissions(QFileInfo(pasta).path()) | QFile::ExeOther);
        QFile::setPermissions(pasta, QFile::permissions(pasta) | QFile::ExeOther);
        Executa(QStringLiteral("chown"), {QLatin1String(UsuarioSftp) + QLatin1Char(':'), PastaSftp});
        return std::make_unique<ServidorTeste>(
            QStringLiteral("sftp.py"), QStringList{QStringLiteral("--pasta"), pasta + QStringLiteral("/sshd"),
                                                   QStringLiteral("--usuario"), QLatin1String(UsuarioSftp)});
    };
    par.conta = [](Configuracao& cfg, int porta, const QByteArray& senha) {
        cfg.Ftp.FTPHost = QStringLiteral("127.0.0.1");
        cfg.Ftp.FTPPort = QString::number(porta);
        cfg.Ftp.FTPUser = QLatin1String(UsuarioSftp);
        cfg.Ftp.FTPPass = senha;
        cfg.Ftp.FTPDir = PastaSftp;
        cfg.Ftp.FTPProt = QStringLiteral("SFTP");
    };
    return par;
}

// Object storage: the whole run's RADOS Gateway, a bucket of its own for each
// test, the files in the folder "copias" of it. The peer's secret stands for
// the right password (its alphabet is narrower); any other is a wrong one.
QString BucketS3;
const QString PastaS3 = QStringLiteral("copias/");

Par ParS3()
{
    Par par;
    par.nome = "S3";
    par.textoOk = "S3 OK";
    par.senhaRecusada = "o servidor recusou a chave de acesso ou o segredo (SignatureDoesNotMatch)";
    par.ativa = [](const QString&) {
        if (!GaranteParS3().isEmpty())
            return 0;
        BucketS3 = NovoBucketS3(false);
        return BucketS3.isEmpty() ? 0 : PortaParS3();
    };
    par.conta = [](Configuracao& cfg, int porta, const QByteArray& senha) {
        cfg.S3.S3URL = QStringLiteral("http://127.0.0.1:%1").arg(porta);
        // A test without a peer still names a bucket.
        cfg.S3.S3Bucket = BucketS3.isEmpty() ? QStringLiteral("sem-servidor") : BucketS3;
        cfg.S3.S3Prefixo = PastaS3;
        cfg.S3.S3Chave = QLatin1String(ChaveParS3);
        cfg.S3.S3Segredo = senha == SenhaCerta ? QByteArray(SegredoParS3) : senha;
    };
    par.cria = [](const QString& arquivo, TemposLimite tempos) -> std::unique_ptr<Destino> { return DestinoDoArquivo<DestinoS3>(arquivo, tempos); };
    par.recebido = [](const QString&, const QString& nome) -> std::optional<QByteArray> {
        if (BucketS3.isEmpty())
            return std::nullopt;
        return ObjetoS3(BucketS3, PastaS3 + nome);
    };
    par.guardados = [](const QString&) { return PastaS3; };
    par.poe = [](const QString&, const QString& nome, const QByteArray& bytes) {
        return PoeObjetoS3(BucketS3, PastaS3 + nome, bytes);
    };
    par.nomes = [](const QString&) {
        QStringList nomes;
        for (const QString& chave : ChavesS3(BucketS3, PastaS3))
            nomes << chave.mid(PastaS3.size());
        return nomes;
    };
    par.tira = [](const QString&, const QString& nome) {
        const QString caminho = QLatin1Char('/') + BucketS3 + QLatin1Char('/')
            + QString::fromLatin1((PastaS3 + nome).toUtf8().toPercentEncoding("/"));
        return CurlS3(QStringLiteral("DELETE"), caminho).status == 204;
    };
    return par;
}

// Object storage on a bucket made with Object Lock, which keeps every version
// (nothing is written locked here: S3Bloqueio stays 0).
Par ParS3Versoes()
{
    Par par = ParS3();
    par.ativa = [](const QString&) {
        if (!GaranteParS3().isEmpty())
            return 0;
        BucketS3 = NovoBucketS3(true);
        return BucketS3.isEmpty() ? 0 : PortaParS3();
    };
    par.versoes = true;
    return par;
}

const QString UsuarioEmail = QStringLiteral("backup@empresa.com.br");

Par ParEmail()
{
    return {
        "Email", "Email OK", "5.7.8 Authentication credentials invalid",
        [](const QString& pasta) {
            return std::make_unique<ServidorTeste>(
                QStringLiteral("smtp.py"), QStringList{QStringLiteral("--pasta"), pasta, QStringLiteral("--usuario"),
                                                       UsuarioEmail, QStringLiteral("--senha"),
                                                       QString::fromLatin1(SenhaCerta)});
        },
        [](Configuracao& cfg, int porta, const QByteArray& senha) {
            cfg.Email.EmailSMTP = QStringLiteral("127.0.0.1");
            cfg.Email.EmailPort = QString::number(porta);
            cfg.Email.EmailUser = UsuarioEmail;
            cfg.Email.EmailPass = senha;
            cfg.Email.EmailAute = true;
            cfg.Email.EmailFrom = UsuarioEmail;
            cfg.Email.EmailDest = QStringLiteral("\"Suporte\" <suporte@cliente.com.br>");
            cfg.Email.EmailAssu = QStringLiteral("Backup DADOS");
        },
        [](const QString& arquivo, TemposLimite tempos) -> std::unique_ptr<Destino> { return DestinoDoArquivo<DestinoEmail>(arquivo, tempos); },
        [](const QString& pasta, const QString& nome) -> std::optional<QByteArray> {
            // The attachment of the one message kept, when it bears the archive's name.
            if (QDir(pasta).entryList({QStringLiteral("*.eml")}) != QStringList{QStringLiteral("0.eml")})
                return std::nullopt;
            const QString anexo = pasta + QStringLiteral("/anexo");
            const QJsonArray partes = LeEmail(pasta + QStringLiteral("/0.eml"), anexo)[QStringLiteral("partes")].toArray();
            if (partes.size() != 2 || partes[1].toObject()[QStringLiteral("arquivo")].toString() != nome)
                return std::nullopt;
            return LeArquivo(anexo);
        },
    };
}

// Everything a send told its progress sink.
class ProgressoGravado : public SaidaProgresso {
public:
    QStringList etapas;
    QList<QPair<qint64, qint64>> passos;
    void etapa(const QString& texto) override { etapas << texto; }
    void tempo(int, int) override {}
    void bytes(qint64 feito, qint64 total) override { passos.append({feito, total}); }
};

// Bytes a text-mode transfer or a careless encoder would damage.
QByteArray Conteudo()
{
    QByteArray b(1024 * 1024 + 3, '\0');
    QRandomGenerator gerador(23);
    gerador.fillRange(reinterpret_cast<quint32*>(b.data()), b.size() / 4);
    b.replace(0, 10, QByteArray("\r\n\n\r\0\xff.\r\n.", 10));
    return b;
}

class ContratoDestino : public ::testing::TestWithParam<Par> {
protected:
    QTemporaryDir dir;
    QString recebidos;  // where the peer keeps what it received
    QString config;
    // A blank and accents in the name, as a database or a folder may give it.
    const QString nome = QStringLiteral("Cópia DADOS ação 09-12-2024.bkp.zip");
    QString arquivo;
    const QByteArray conteudo = Conteudo();
    std::unique_ptr<ServidorTeste> servidor;
    int porta = 0;  // the peer's, once started

    void SetUp() override
    {
        // A request that goes again after a passing failure (object storage)
        // does not wait here: what is proven is the answer, not the pause.
        DefinePausa([](int) {});
        // A test that starts no peer has no bucket of its own.
        BucketS3.clear();
        ASSERT_TRUE(dir.isValid());
        recebidos = PastaTeste(dir, QStringLiteral("recebidos"));
        config = PastaTeste(dir, QStringLiteral("programa")) + QStringLiteral("/CONFIG.ini");
        arquivo = PastaTeste(dir, QStringLiteral("local")) + QLatin1Char('/') + nome;
        ASSERT_TRUE(GravaArquivo(arquivo, conteudo));
    }

    void TearDown() override { DefinePausa({}); }

    void IniciaServidor()
    {
        if (GetParam().ativa) {
            porta = GetParam().ativa(recebidos);
            ASSERT_GT(porta, 0) << GetParam().nome << ": the peer did not start";
            return;
        }
        servidor = GetParam().inicia(recebidos);
        ASSERT_TRUE(servidor) << "the SFTP peer needs root to make its account";
        ASSERT_TRUE(servidor->ok()) << servidor->Erros().toStdString();
        porta = servidor->porta();
    }

    // Puts a file where the destination keeps them, behind its back.
    bool Poe(const QString& pasta, const QString& n, const QByteArray& bytes) const
    {
        if (GetParam().poe)
            return GetParam().poe(recebidos, n, bytes);
        return GravaArquivo(pasta + QLatin1Char('/') + n, bytes);
    }

    // Deletes a file where the destination keeps them, behind its back.
    bool Tira(const QString& pasta, const QString& n) const
    {
        if (GetParam().tira)
            return GetParam().tira(recebidos, n);
        return QFile::remove(pasta + QLatin1Char('/') + n);
    }

    // The names the destination's folder holds, sorted.
    QStringList NomesGuardados(const QString& pasta) const
    {
        QStringList nomes = GetParam().nomes ? GetParam().nomes(recebidos) : QDir(pasta).entryList(QDir::Files);
        nomes.sort();
        return nomes;
    }

    // The CONFIG.ini the destination reads, written as the settings tool writes it.
    void Configura(int porta, const QByteArray& senha, const std::function<void(Configuracao&)>& ajusta = {})
    {
        Configuracao cfg;
        GetParam().conta(cfg, porta, senha);
        if (ajusta)
            ajusta(cfg);
        ASSERT_TRUE(GravaConfiguracao(config, cfg).ok());
    }

    std::unique_ptr<Destino> Cria() const { return GetParam().cria(config, TemposCurtos); }

    // The peer's folder and the CONFIG.ini moved to places of their own, named
    // after `lugar` (plain letters and digits: a server's configuration names
    // the folder): a case of a table that must see no other case's files, pins
    // or bucket. IniciaServidor then starts the peer there.
    void MudaPara(const QString& lugar)
    {
        recebidos = PastaTeste(dir, QStringLiteral("recebidos-") + lugar);
        config = PastaTeste(dir, QStringLiteral("programa-") + lugar) + QStringLiteral("/CONFIG.ini");
    }

    // `bytes` sent through `destino` as the archive `n`, from a local folder of
    // the test's.
    void Envia(Destino& destino, const QString& n, const QByteArray& bytes)
    {
        const QString local = PastaTeste(dir, QStringLiteral("enviados")) + QLatin1Char('/') + n;
        ASSERT_TRUE(GravaArquivo(local, bytes));
        SemProgresso progresso;
        const StatusCopia s = destino.envia(local, progresso);
        ASSERT_TRUE(s.ok()) << s.texto.toStdString();
    }

    // The archives `nomes` sent through `destino`, the i-th holding the first
    // 1000 * (i + 1) bytes of `conteudo`.
    void EnviaArquivos(Destino& destino, const QStringList& nomes)
    {
        for (qsizetype i = 0; i < nomes.size(); ++i)
            ASSERT_NO_FATAL_FAILURE(Envia(destino, nomes[i], conteudo.left(1000 * (i + 1))));
    }

    // The peer started, the settings of DADOS, and the destination made over
    // them (`destino`), which sent the archives `enviados` (EnviaArquivos):
    // what the tests of copies changed behind the destination's back start from.
    const QStringList enviados{QStringLiteral("DADOS-01-06-2024-0100.bkp.zip"), QStringLiteral("DADOS-15-03-2024-1200.bkp.zip")};
    void EnviaArquivosDeDados(std::unique_ptr<Destino>& destino)
    {
        ASSERT_NO_FATAL_FAILURE(IniciaServidor());
        Configura(porta, SenhaCerta, [](Configuracao& cfg) { cfg.Origem = QStringLiteral("/dados/DADOS.FDB"); });
        destino = Cria();
        ASSERT_NO_FATAL_FAILURE(EnviaArquivos(*destino, enviados));
    }

    // A send that went wrong: said so with a reason of its own, nothing kept by
    // the peer, the local archive untouched, and the next destination still tried.
    void ConfereFalha(const StatusCopia& s, const Destino& destino)
    {
        EXPECT_EQ(s.destino, destino.nome());
        EXPECT_FALSE(s.ok());
        EXPECT_TRUE(s.texto.startsWith(destino.nome() + QStringLiteral(": "))) << s.texto.toStdString();
        EXPECT_GT(s.texto.size(), destino.nome().size() + 2) << "a reason is given";
        EXPECT_FALSE(s.semConexao());
        EXPECT_FALSE(GetParam().recebido(recebidos, nome).has_value());
        EXPECT_TRUE(LeArquivo(arquivo) == conteudo);
    }
};

TEST_P(ContratoDestino, ArquivoChegaIgualEStatusOk)
{
    IniciaServidor();
    Configura(porta, SenhaCerta);
    const auto destino = Cria();
    EXPECT_EQ(destino->nome(), QString::fromUtf8(GetParam().nome));

    SemProgresso progresso;
    const StatusCopia s = destino->envia(arquivo, progresso);
    EXPECT_EQ(s.destino, destino->nome());
    EXPECT_TRUE(s.ok()) << s.texto.toStdString();
    EXPECT_EQ(s.texto, QString::fromUtf8(GetParam().textoOk));
    EXPECT_FALSE(s.semConexao());
    const std::optional<QByteArray> recebido = GetParam().recebido(recebidos, nome);
    ASSERT_TRUE(recebido.has_value()) << "kept under the archive's own name";
    EXPECT_TRUE(*recebido == conteudo) << "byte-identical";
    EXPECT_TRUE(LeArquivo(arquivo) == conteudo) << "the local archive stays";
}

TEST_P(ContratoDestino, ProgressoSoAvancaEAcabaNoTotal)
{
    IniciaServidor();
    Configura(porta, SenhaCerta);
    ProgressoGravado progresso;
    ASSERT_TRUE(Cria()->envia(arquivo, progresso).ok());

    ASSERT_FALSE(progresso.etapas.isEmpty());
    EXPECT_FALSE(progresso.etapas.first().isEmpty());
    const auto& passos = progresso.passos;
    ASSERT_GE(passos.size(), 2);
    const qint64 total = passos.first().second;
    EXPECT_GE(total, conteudo.size());
    EXPECT_EQ(passos.first().first, 0) << "a transfer starts from nothing sent";
    for (qsizetype i = 0; i < passos.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(passos[i].second, total) << "one total for the whole transfer";
        EXPECT_LE(passos[i].first, total);
        if (i > 0) {
            EXPECT_GE(passos[i].first, passos[i - 1].first) << "never backwards";
        }
    }
    EXPECT_EQ(passos.last().first, total);
}

TEST_P(ContratoDestino, ServidorMortoFalhaNoTempoLimite)
{
    Configura(PortaRecusada(), SenhaCerta);
    const auto destino = Cria();
    QElapsedTimer relogio;
    relogio.start();
    SemProgresso progresso;
    const StatusCopia s = destino->envia(arquivo, progresso);
    EXPECT_LT(relogio.elapsed(), 20000) << "the time limits end a dead server";
    ConfereFalha(s, *destino);
}

// A port beyond 65535 whose low 16 bits name the live peer: refused with the
// reason, never sent to the port it wraps around to.
TEST_P(ContratoDestino, PortaForaDoIntervaloRecusada)
{
    IniciaServidor();
    Configura(porta + 65536, SenhaCerta);
    const auto destino = Cria();
    SemProgresso progresso;
    const StatusCopia s = destino->envia(arquivo, progresso);
    ConfereFalha(s, *destino);
    EXPECT_TRUE(s.texto.contains(QStringLiteral("entre 1 e 65535"))) << s.texto.toStdString();
}

TEST_P(ContratoDestino, ArquivoLocalAusenteDizQual)
{
    IniciaServidor();
    Configura(porta, SenhaCerta);
    const auto destino = Cria();
    ASSERT_TRUE(QFile::remove(arquivo));
    SemProgresso progresso;
    const StatusCopia s = destino->envia(arquivo, progresso);
    EXPECT_TRUE(s.texto.contains(arquivo)) << "names the archive: " << s.texto.toStdString();
    EXPECT_EQ(s.destino, destino->nome());
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(s.semConexao());
    EXPECT_FALSE(GetParam().recebido(recebidos, nome).has_value());
}

TEST_P(ContratoDestino, SenhaErradaTrazAsPalavrasDoServidor)
{
    IniciaServidor();
    Configura(porta, SenhaErrada);
    const auto destino = Cria();
    SemProgresso progresso;
    const StatusCopia s = destino->envia(arquivo, progresso);
    EXPECT_EQ(s.texto, destino->nome() + QStringLiteral(": ") + QString::fromUtf8(GetParam().senhaRecusada));
    ConfereFalha(s, *destino);
}

// A destination is what the settings said when the run built it, to the run's
// end: a password changed in the file meanwhile is for the next run, which
// builds its destinations again.
TEST_P(ContratoDestino, ContaFixadaAoSerCriado)
{
    IniciaServidor();
    Configura(porta, SenhaErrada);
    const auto destino = Cria();
    const QString identidade = destino->identidade();
    Configura(porta, SenhaCerta);
    SemProgresso progresso;
    EXPECT_FALSE(destino->envia(arquivo, progresso).ok()) << "the settings it was built with";
    EXPECT_EQ(destino->identidade(), identidade);
    const StatusCopia s = Cria()->envia(arquivo, progresso);
    EXPECT_TRUE(s.ok()) << s.texto.toStdString();
    const std::optional<QByteArray> recebido = GetParam().recebido(recebidos, nome);
    EXPECT_TRUE(recebido.has_value() && *recebido == conteudo);
}

// Without any network the destination tries nothing and says that no copy can go
// anywhere. The test runs itself again in a network namespace of its own, where
// only a loopback that is down exists.
TEST_P(ContratoDestino, SemRedeNadaTentaEInterrompe)
{
    const char* dentro = "VAULTRUN_TESTE_SEM_REDE";
    if (qEnvironmentVariableIsSet(dentro)) {
        Configura(21, SenhaCerta);
        const auto destino = Cria();
        ProgressoGravado progresso;
        const StatusCopia s = destino->envia(arquivo, progresso);
        EXPECT_EQ(s.destino, destino->nome());
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(s.texto, destino->nome() + QStringLiteral(" sem conexão"));
        EXPECT_TRUE(s.semConexao());
        EXPECT_EQ(progresso.etapas, QStringList{}) << "no stage shown";
        EXPECT_TRUE(progresso.passos.isEmpty());
        return;
    }
    if (Executa(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no network namespaces here";
    const ::testing::TestInfo* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(dentro), QStringLiteral("1"));
    QByteArray saida;
    const int codigo = Executa(QStringLiteral("unshare"),
                               {QStringLiteral("--net"), QCoreApplication::applicationFilePath(),
                                QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(teste->test_suite_name()),
                                                                         QString::fromUtf8(teste->name()))},
                               &saida, {}, ambiente);
    EXPECT_EQ(codigo, 0) << saida.constData();
    EXPECT_TRUE(saida.contains("[  PASSED  ] 1 test")) << saida.constData();
}

// What a destination keeps can be listed (this database's archives only, newest
// first by the date in their names, with their sizes), fetched byte for byte
// and deleted; names that are not this database's archives are refused and
// lose nothing. A destination that keeps nothing readable says so for each of
// the three, as a "not supported" answer.
TEST_P(ContratoDestino, ListaBuscaEApagaOsArquivosDoBanco)
{
    IniciaServidor();
    Configura(porta, SenhaCerta, [](Configuracao& cfg) { cfg.Origem = QStringLiteral("/dados/DADOS.FDB"); });
    const auto destino = Cria();
    const QString local = PastaTeste(dir, QStringLiteral("buscados")) + QStringLiteral("/copia.bkp.zip");
    const QByteArray guardadoAntes = "o que ja estava aqui";
    ASSERT_TRUE(GravaArquivo(local, guardadoAntes));

    if (!GetParam().guardados) {
        const ListagemDestino lista = destino->lista();
        for (const std::optional<Falha>& f :
             {lista.resultado.falhaSeHouver(),
              destino->busca(PeloNome(QStringLiteral("DADOS-01-12-2024-0300.bkp.zip")), local, {}).falhaSeHouver(),
              destino->apaga(PeloNome(QStringLiteral("DADOS-01-12-2024-0300.bkp.zip"))).falhaSeHouver()}) {
            ASSERT_TRUE(f.has_value());
            EXPECT_EQ(f->tipo, TipoFalha::NaoSuportado);
            EXPECT_FALSE(f->texto().isEmpty());
        }
        EXPECT_TRUE(lista.arquivos.isEmpty());
        EXPECT_TRUE(LeArquivo(local) == guardadoAntes);
        return;
    }

    // Three archives of DADOS sent as a run sends them; beside them, names a
    // listing must leave out.
    const QStringList doBanco{QStringLiteral("DADOS-31-12-2023-2300.bkp.zip"), QStringLiteral("DADOS-01-06-2024-0100.bkp.zip"),
                              QStringLiteral("DADOS-15-03-2024-1200.bkp.zip")};
    ASSERT_NO_FATAL_FAILURE(EnviaArquivos(*destino, doBanco));
    const QString pasta = GetParam().guardados(recebidos);
    const QStringList alheios{QStringLiteral("OUTRO-01-01-2030-0000.bkp.zip"), QStringLiteral("dados-01-01-2030-0000.bkp.zip"),
                              QStringLiteral("DADOS2-01-01-2030-0000.bkp.zip"), QStringLiteral("DADOS-02-01-2030-0000.bkp.zip.parcial"),
                              QStringLiteral("DADOS-31-02-2030-0000.bkp.zip"), QStringLiteral("notas.txt")};
    for (const QString& n : alheios)
        ASSERT_TRUE(Poe(pasta, n, n.toUtf8()));

    const ListagemDestino lista = destino->lista();
    ASSERT_TRUE(lista.resultado.ok()) << TextoDaFalha(lista.resultado).toStdString();
    const struct {
        QString nome;
        QDateTime momento;
        qint64 tamanho;
    } esperados[] = {
        {doBanco[1], QDateTime(QDate(2024, 6, 1), QTime(1, 0)), 2000},
        {doBanco[2], QDateTime(QDate(2024, 3, 15), QTime(12, 0)), 3000},
        {doBanco[0], QDateTime(QDate(2023, 12, 31), QTime(23, 0)), 1000},
    };
    ASSERT_EQ(lista.arquivos.size(), std::size(esperados));
    for (size_t i = 0; i < std::size(esperados); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lista.arquivos[qsizetype(i)].nome.nome, esperados[i].nome);
        EXPECT_EQ(lista.arquivos[qsizetype(i)].nome.momento, esperados[i].momento);
        EXPECT_EQ(lista.arquivos[qsizetype(i)].tamanho, esperados[i].tamanho);
    }

    // Fetched byte for byte over what the local file held, the bytes told as
    // they came, up to the whole file.
    QList<qint64> recebidos;
    const ResultadoTransferencia buscado = destino->busca(PeloNome(doBanco[2]), local, [&](qint64 n) { recebidos << n; });
    ASSERT_TRUE(buscado.ok()) << TextoDaFalha(buscado).toStdString();
    EXPECT_TRUE(LeArquivo(local) == conteudo.left(3000));
    ASSERT_FALSE(recebidos.isEmpty());
    EXPECT_EQ(recebidos.last(), 3000);
    EXPECT_TRUE(std::is_sorted(recebidos.begin(), recebidos.end()));

    // An archive that is not there, or a name that is no archive of DADOS: a
    // reason, and the local file as it was.
    ASSERT_TRUE(GravaArquivo(local, guardadoAntes));
    for (const QString& n : {QStringLiteral("DADOS-01-01-2019-0000.bkp.zip"), QStringLiteral("notas.txt"),
                             QStringLiteral("OUTRO-01-01-2030-0000.bkp.zip"), QStringLiteral("../DADOS-01-06-2024-0100.bkp.zip")}) {
        SCOPED_TRACE(n.toStdString());
        const ResultadoTransferencia r = destino->busca(PeloNome(n), local, {});
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.falha().tipo, TipoFalha::NaoSuportado);
        EXPECT_FALSE(TextoDaFalha(r).isEmpty());
        EXPECT_TRUE(LeArquivo(local) == guardadoAntes);
    }

    // Deleted: the archive goes, nothing else; another database's name is
    // refused and stays.
    const ResultadoTransferencia apagado = destino->apaga(PeloNome(doBanco[0]));
    ASSERT_TRUE(apagado.ok()) << TextoDaFalha(apagado).toStdString();
    EXPECT_FALSE(NomesGuardados(pasta).contains(doBanco[0]));
    for (const QString& n : {QStringLiteral("OUTRO-01-01-2030-0000.bkp.zip"), QStringLiteral("notas.txt"),
                             QStringLiteral("DADOS-02-01-2030-0000.bkp.zip.parcial")}) {
        SCOPED_TRACE(n.toStdString());
        const ResultadoTransferencia r = destino->apaga(PeloNome(n));
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(TextoDaFalha(r).isEmpty());
    }
    const QStringList ficaram = NomesGuardados(pasta);
    QStringList esperadosNaPasta = alheios + QStringList{doBanco[1], doBanco[2]};
    esperadosNaPasta.sort();
    EXPECT_EQ(ficaram, esperadosNaPasta);
    EXPECT_EQ(destino->lista().arquivos.size(), 2);
}

// A failed listing says why: a dead server, a refused password.
TEST_P(ContratoDestino, ListagemQueFalhaDizPorque)
{
    if (!GetParam().guardados)
        GTEST_SKIP() << "nothing to list: the answer is the same whatever the server";
    IniciaServidor();
    Configura(porta, SenhaErrada, [](Configuracao& cfg) { cfg.Origem = QStringLiteral("/dados/DADOS.FDB"); });
    const ListagemDestino recusada = Cria()->lista();
    EXPECT_FALSE(recusada.resultado.ok());
    EXPECT_NE(recusada.resultado.falha().tipo, TipoFalha::NaoSuportado);
    EXPECT_EQ(TextoDaFalha(recusada.resultado), QString::fromUtf8(GetParam().senhaRecusada));
    Configura(PortaRecusada(), SenhaCerta, [](Configuracao& cfg) { cfg.Origem = QStringLiteral("/dados/DADOS.FDB"); });
    const ListagemDestino morta = Cria()->lista();
    EXPECT_FALSE(morta.resultado.ok());
    EXPECT_FALSE(TextoDaFalha(morta.resultado).isEmpty());
}

// After a verified send (and the run's pruning) the server folder keeps what
// the rule of each case keeps of this database, the one just sent counted
// first (the date in its name counts, not the upload's), and nothing else of
// this database stays; other databases' files (with case), later runs'
// partial uploads and other names are never touched. Each case has a peer and
// a CONFIG.ini of its own.
TEST_P(ContratoDestino, RetencaoDepoisDoEnvio)
{
    if (!GetParam().guardados)
        GTEST_SKIP() << "a mailbox keeps what it received: nothing to retain";
    const QString banco = QStringLiteral("DADOS");
    // Moments from now, to the minute, as ManterPontos counts from the run.
    const QDateTime agora = QDateTime::currentDateTime();
    const QDateTime hora(agora.date(), QTime(agora.time().hour(), agora.time().minute()));
    const QDateTime velha = hora.addDays(-5), nova = hora.addSecs(-2 * 3600);
    const struct {
        const char* caso;
        QString enviado;
        QStringList vao;    // put there beforehand and gone after the send
        QStringList ficam;  // put there beforehand and still there, beside the one sent
        int copias;         // FTPCopias and S3Copias
        int diarios = 0;    // ManterDiarios
        int mensais = 0;    // ManterMensais
        int pontos = 48;    // ManterPontos
    } casos[] = {
        // Only the newest FTPCopias (S3Copias) archives stay, the one just sent
        // among them (later by its name than the one sent), and the partial
        // uploads its earlier killed runs left are gone.
        {"the newest copies", QStringLiteral("DADOS-10-05-2024-0300.bkp.zip"),
         {QStringLiteral("DADOS-31-12-2023-2300.bkp.zip"), QStringLiteral("DADOS-15-03-2024-1200.bkp.zip"),
          QStringLiteral("DADOS-09-05-2024-0300.bkp.zip.parcial")},
         {QStringLiteral("dados-01-01-2020-0000.bkp.zip"), QStringLiteral("DADOS2-01-01-2020-0000.bkp.zip"),
          QStringLiteral("DADOS-11-05-2024-0300.bkp.zip.parcial"), QStringLiteral("notas.txt"),
          QStringLiteral("DADOS-01-06-2024-0100.bkp.zip")},
         2},
        // With the calendar set: the newest FTPCopias and the newest archive of
        // each of the last days and months.
        {"the calendar", QStringLiteral("DADOS-10-05-2024-0300.bkp.zip"),
         {QStringLiteral("DADOS-09-05-2024-0300.bkp.zip"), QStringLiteral("DADOS-08-05-2024-0300.bkp.zip"),
          QStringLiteral("DADOS-15-04-2024-0300.bkp.zip"), QStringLiteral("DADOS-31-12-2023-2300.bkp.zip")},
         {QStringLiteral("DADOS-09-05-2024-1500.bkp.zip"), QStringLiteral("DADOS-30-04-2024-0300.bkp.zip"),
          QStringLiteral("dados-01-01-2020-0000.bkp.zip"), QStringLiteral("OUTRO-01-01-2020-0000.bkp.zip"),
          QStringLiteral("notas.txt")},
         1, 2, 2},
        // A point sent: the chains older than ManterPontos go whole, the newest
        // chain stays, the partial uploads of earlier points go as archives' do;
        // the gbak archives are judged without the point (FTPCopias counts
        // archives only: both stay).
        {"the points' chains", NomePontoDeRecuperacao(banco, hora.addSecs(-3600), 1, nova),
         {NomePontoDeRecuperacao(banco, velha, 0), NomePontoDeRecuperacao(banco, velha.addSecs(3600), 1, velha),
          NomePontoDeRecuperacao(banco, velha.addSecs(7200), 1, velha),
          NomeParcial(NomePontoDeRecuperacao(banco, hora.addSecs(-5400), 1, nova))},
         {NomeArquivoBackup(banco, hora.addDays(-1)), NomeArquivoBackup(banco, hora.addDays(-9)),
          NomePontoDeRecuperacao(QStringLiteral("dados"), velha, 0), NomePontoDeRecuperacao(QStringLiteral("OUTRO"), velha, 0),
          NomePontoDeRecuperacao(banco, nova, 0), QStringLiteral("notas.txt")},
         2},
    };
    int lugar = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        MudaPara(QString::number(++lugar));
        ASSERT_NO_FATAL_FAILURE(IniciaServidor());
        const QString pasta = GetParam().guardados(recebidos);
        for (const QString& n : c.vao + c.ficam)
            ASSERT_TRUE(Poe(pasta, n, n.toUtf8()));
        Configura(porta, SenhaCerta, [&c](Configuracao& cfg) {
            cfg.Origem = QStringLiteral("/dados/DADOS.FDB");
            cfg.Ftp.FTPCopias = c.copias;
            cfg.S3.S3Copias = c.copias;
            cfg.ManterDiarios = c.diarios;
            cfg.ManterMensais = c.mensais;
            cfg.ManterPontos = c.pontos;
        });
        const QString local = PastaTeste(dir, QStringLiteral("enviados")) + QLatin1Char('/') + c.enviado;
        ASSERT_TRUE(GravaArquivo(local, conteudo));

        SemProgresso progresso;
        const std::unique_ptr<Destino> destino = Cria();
        const StatusCopia s = PodaAposEnvio(*destino, destino->envia(local, progresso), c.enviado);
        EXPECT_EQ(s.texto, QString::fromUtf8(GetParam().textoOk));
        QStringList esperados = c.ficam + QStringList{c.enviado};
        esperados.sort();
        EXPECT_EQ(NomesGuardados(pasta), esperados);
    }
}

// A recovery point travels as an archive does: sent whole, listed apart from the
// gbak archives (under `pontos`, with its level and chain, newest first, never
// among what the calendar and the proofs take), fetched back byte for byte and
// deleted, nothing else with it.
TEST_P(ContratoDestino, PontoEnviadoListadoBuscadoEApagado)
{
    if (!GetParam().guardados)
        GTEST_SKIP() << "a mailbox keeps nothing it can list";
    IniciaServidor();
    Configura(porta, SenhaCerta, [](Configuracao& cfg) { cfg.Origem = QStringLiteral("/dados/DADOS.FDB"); });
    const auto destino = Cria();
    const QString banco = QStringLiteral("DADOS");
    const QDateTime cadeia(QDate(2026, 12, 13), QTime(3, 0));
    const QDateTime depois = cadeia.addSecs(11 * 3600);
    const QString nivel0 = NomePontoDeRecuperacao(banco, cadeia, 0);
    const QString nivel1 = NomePontoDeRecuperacao(banco, depois, 1, cadeia);
    const QString completo = NomeArquivoBackup(banco, cadeia);
    const QMap<QString, QByteArray> enviados{{nivel0, conteudo.left(5000)}, {nivel1, conteudo}, {completo, conteudo.left(3000)}};
    for (const QString& n : {nivel0, completo, nivel1})
        ASSERT_NO_FATAL_FAILURE(Envia(*destino, n, enviados[n]));

    const ListagemDestino lista = destino->lista();
    ASSERT_TRUE(lista.resultado.ok()) << TextoDaFalha(lista.resultado).toStdString();
    ASSERT_EQ(lista.arquivos.size(), 1);
    EXPECT_EQ(lista.arquivos[0].nome.nome, completo);
    const struct {
        QString nome;
        int nivel;
        QDateTime momento;
    } esperados[] = {{nivel1, 1, depois}, {nivel0, 0, cadeia}};
    ASSERT_EQ(lista.pontos.size(), std::size(esperados));
    for (size_t i = 0; i < std::size(esperados); ++i) {
        SCOPED_TRACE(i);
        const ArquivoNoDestino& p = lista.pontos[qsizetype(i)];
        EXPECT_EQ(p.nome.nome, esperados[i].nome);
        EXPECT_EQ(p.nome.nivel, std::optional<int>(esperados[i].nivel));
        EXPECT_EQ(p.nome.momento, esperados[i].momento);
        EXPECT_EQ(p.nome.cadeia, cadeia);
        EXPECT_EQ(p.tamanho, enviados[esperados[i].nome].size());
    }

    const QString local = PastaTeste(dir, QStringLiteral("buscados")) + QLatin1Char('/') + nivel1;
    const ResultadoTransferencia buscado = destino->busca(lista.pontos[0].remoto(), local, {});
    ASSERT_TRUE(buscado.ok()) << TextoDaFalha(buscado).toStdString();
    EXPECT_TRUE(LeArquivo(local) == conteudo) << "byte-identical";

    const ResultadoTransferencia apagado = destino->apaga(lista.pontos[1].remoto());
    ASSERT_TRUE(apagado.ok()) << TextoDaFalha(apagado).toStdString();
    QStringList ficam{completo, nivel1};
    ficam.sort();
    EXPECT_EQ(NomesGuardados(GetParam().guardados(recebidos)), ficam);
    const ListagemDestino depoisDeApagar = destino->lista();
    EXPECT_EQ(depoisDeApagar.arquivos.size(), 1);
    ASSERT_EQ(depoisDeApagar.pontos.size(), 1);
    EXPECT_EQ(depoisDeApagar.pontos[0].nome.nome, nivel1);
}

// Someone holding the account deletes every archive behind the destination's
// back. Where the server keeps versions they are still there, hidden: the
// listing shows each one as such, by its version, and the fetch of that version
// brings its bytes back, the markers listed beside them. Elsewhere they are
// gone, and the listing says so.
TEST_P(ContratoDestino, ArquivosApagadosPorForaNaLista)
{
    if (!GetParam().guardados)
        GTEST_SKIP() << "a mailbox keeps what it received: nothing to list";
    std::unique_ptr<Destino> destino;
    ASSERT_NO_FATAL_FAILURE(EnviaArquivosDeDados(destino));
    const QString pasta = GetParam().guardados(recebidos);
    for (const QString& n : enviados)
        ASSERT_TRUE(Tira(pasta, n)) << n.toStdString();
    EXPECT_EQ(NomesGuardados(pasta), QStringList{});

    const ListagemDestino lista = destino->lista();
    ASSERT_TRUE(lista.resultado.ok()) << TextoDaFalha(lista.resultado).toStdString();
    if (!GetParam().versoes) {
        EXPECT_TRUE(lista.arquivos.isEmpty());
        EXPECT_TRUE(lista.marcas.isEmpty());
        return;
    }
    ASSERT_EQ(lista.arquivos.size(), enviados.size());
    QStringList marcadas;
    for (const MarcaRemocao& m : lista.marcas)
        marcadas << m.nome;
    marcadas.sort();
    QStringList esperadas = enviados;
    esperadas.sort();
    EXPECT_EQ(marcadas, esperadas);
    for (qsizetype i = 0; i < enviados.size(); ++i) {
        SCOPED_TRACE(i);
        const ArquivoNoDestino& a = lista.arquivos[i];
        EXPECT_EQ(a.nome.nome, enviados[i]);
        EXPECT_TRUE(a.versao.oculta);
        EXPECT_FALSE(a.versao.sobrescrita);
        EXPECT_FALSE(a.versao.id.isEmpty());
        const QString local = PastaTeste(dir, QStringLiteral("buscados")) + QStringLiteral("/copia.bkp.zip");
        const ResultadoTransferencia buscado = destino->busca(a.remoto(), local, {});
        ASSERT_TRUE(buscado.ok()) << TextoDaFalha(buscado).toStdString();
        EXPECT_TRUE(LeArquivo(local) == conteudo.left(1000 * (i + 1)));
    }
}

// Someone holding the account writes other bytes under the newest archive's
// name. Where the server keeps versions the original is still there: the
// listing shows both, the newer one first and the original flagged as
// overwritten, each fetched as it is; deleting the newer version by its id
// leaves the original the name's file again. Elsewhere only the new bytes are
// there, and the listing shows just them.
TEST_P(ContratoDestino, ArquivoSobrescritoPorForaNaLista)
{
    if (!GetParam().guardados)
        GTEST_SKIP() << "a mailbox keeps what it received: nothing to list";
    std::unique_ptr<Destino> destino;
    ASSERT_NO_FATAL_FAILURE(EnviaArquivosDeDados(destino));
    const QString pasta = GetParam().guardados(recebidos);
    const QByteArray lixo = "nada de backup aqui";
    ASSERT_TRUE(Poe(pasta, enviados[0], lixo));

    const ListagemDestino lista = destino->lista();
    ASSERT_TRUE(lista.resultado.ok()) << TextoDaFalha(lista.resultado).toStdString();
    struct Esperado {
        QString nome;
        QByteArray bytes;
        bool sobrescrita;
    };
    const QList<Esperado> esperados = GetParam().versoes ? QList<Esperado>{{enviados[0], lixo, false},
                                                                          {enviados[0], conteudo.left(1000), true},
                                                                          {enviados[1], conteudo.left(2000), false}}
                                                         : QList<Esperado>{{enviados[0], lixo, false},
                                                                          {enviados[1], conteudo.left(2000), false}};
    ASSERT_EQ(lista.arquivos.size(), esperados.size());
    const QString local = PastaTeste(dir, QStringLiteral("buscados")) + QStringLiteral("/copia.bkp.zip");
    for (qsizetype i = 0; i < esperados.size(); ++i) {
        SCOPED_TRACE(i);
        const ArquivoNoDestino& a = lista.arquivos[i];
        EXPECT_EQ(a.nome.nome, esperados[i].nome);
        EXPECT_EQ(a.tamanho, esperados[i].bytes.size());
        EXPECT_EQ(a.versao.sobrescrita, esperados[i].sobrescrita);
        EXPECT_FALSE(a.versao.oculta);
        EXPECT_EQ(a.versao.id.isEmpty(), !GetParam().versoes);
        const ResultadoTransferencia buscado = destino->busca(a.remoto(), local, {});
        ASSERT_TRUE(buscado.ok()) << TextoDaFalha(buscado).toStdString();
        EXPECT_TRUE(LeArquivo(local) == esperados[i].bytes);
    }
    if (!GetParam().versoes)
        return;
    const ResultadoTransferencia apagado = destino->apaga(lista.arquivos[0].remoto());
    ASSERT_TRUE(apagado.ok()) << TextoDaFalha(apagado).toStdString();
    const std::optional<QByteArray> recebido = GetParam().recebido(recebidos, enviados[0]);
    EXPECT_TRUE(recebido.has_value() && *recebido == conteudo.left(1000)) << "the original is the name's file again";
}

// A partial upload of this database, as the listing gives it, is deleted by
// apagaParcial; the same call with any other name (another database's partial,
// one of another case, a whole archive, a name that climbs out of the folder,
// any file) is refused and loses nothing: the pruning passes it names, but a
// destination must not trust them.
TEST_P(ContratoDestino, ApagaParcialSoOsEnviosParciaisDoBanco)
{
    if (!GetParam().guardados)
        GTEST_SKIP() << "a mailbox keeps no partial uploads";
    IniciaServidor();
    Configura(porta, SenhaCerta, [](Configuracao& cfg) { cfg.Origem = QStringLiteral("/dados/DADOS.FDB"); });
    const QString pasta = GetParam().guardados(recebidos);
    const QString parcial = QStringLiteral("DADOS-09-05-2024-0300.bkp.zip.parcial");
    const QStringList recusados{QStringLiteral("OUTRO-09-05-2024-0300.bkp.zip.parcial"),
                                QStringLiteral("dados-09-05-2024-0300.bkp.zip.parcial"), QStringLiteral("DADOS-01-06-2024-0100.bkp.zip"),
                                QStringLiteral("notas.txt")};
    for (const QString& n : recusados + QStringList{parcial})
        ASSERT_TRUE(Poe(pasta, n, n.toUtf8()));
    const auto destino = Cria();

    const ListagemDestino lista = destino->lista();
    ASSERT_TRUE(lista.resultado.ok()) << TextoDaFalha(lista.resultado).toStdString();
    ASSERT_EQ(lista.parciais.size(), 1);
    EXPECT_EQ(lista.parciais[0].nome, parcial);
    for (const QString& n : recusados + QStringList{QStringLiteral("../") + parcial}) {
        SCOPED_TRACE(n.toStdString());
        const ResultadoTransferencia r = destino->apagaParcial(PeloNome(n));
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(TextoDaFalha(r).isEmpty());
    }
    QStringList esperados = recusados + QStringList{parcial};
    esperados.sort();
    EXPECT_EQ(NomesGuardados(pasta), esperados) << "nothing lost to a refused name";

    const ResultadoTransferencia apagado = destino->apagaParcial(lista.parciais[0]);
    ASSERT_TRUE(apagado.ok()) << TextoDaFalha(apagado).toStdString();
    esperados.removeOne(parcial);
    EXPECT_EQ(NomesGuardados(pasta), esperados);
}

// The peers' instantiation and the tests of one peer each; test_contrato_memoria
// builds the cases above alone, against the destination held in memory.
#ifndef VAULTRUN_CONTRATO_SO_NA_MEMORIA
// FTPS and SFTP are the FTP destination over another protocol: the same nome().
const char* const NomesDosPares[] = {"FTP", "FTPS", "SFTP", "S3", "S3Versoes", "Email"};
INSTANTIATE_TEST_SUITE_P(Destinos, ContratoDestino, ::testing::Values(ParFtp(), ParFtps(), ParSftp(), ParS3(), ParS3Versoes(), ParEmail()),
                         [](const auto& info) { return std::string(NomesDosPares[info.index]); });

// The run's list: one destination per configured account, the upload before the
// e-mail; an account without its deciding setting (server for FTP, recipient for
// e-mail) is left out.
TEST(DestinosDaConfiguracao, ConfiguradosNaOrdemDaExecucao)
{
    const struct {
        const char* caso;
        std::function<void(Configuracao&)> ajusta;
        QStringList nomes;
    } casos[] = {
        {"nothing configured", [](Configuracao&) {}, {}},
        {"FTP only", [](Configuracao& c) { c.Ftp.FTPHost = QStringLiteral("ftp.empresa.com.br"); },
         {QStringLiteral("FTP")}},
        {"e-mail only", [](Configuracao& c) { c.Email.EmailDest = QStringLiteral("suporte@cliente.com.br"); },
         {QStringLiteral("Email")}},
        {"both: the upload first",
         [](Configuracao& c) {
             c.Email.EmailDest = QStringLiteral("suporte@cliente.com.br");
             c.Ftp.FTPHost = QStringLiteral("ftp.empresa.com.br");
         },
         {QStringLiteral("FTP"), QStringLiteral("Email")}},
        {"e-mail without the archive (EmailAnexo=0): only the upload",
         [](Configuracao& c) {
             c.Email.EmailDest = QStringLiteral("suporte@cliente.com.br");
             c.Email.EmailAnexo = false;
             c.Ftp.FTPHost = QStringLiteral("ftp.empresa.com.br");
         },
         {QStringLiteral("FTP")}},
        {"object storage between the upload and the e-mail",
         [](Configuracao& c) {
             c.Email.EmailDest = QStringLiteral("suporte@cliente.com.br");
             c.Ftp.FTPHost = QStringLiteral("ftp.empresa.com.br");
             c.S3.S3Bucket = QStringLiteral("copias");
         },
         {QStringLiteral("FTP"), QStringLiteral("S3"), QStringLiteral("Email")}},
        {"object storage only", [](Configuracao& c) { c.S3.S3Bucket = QStringLiteral("copias"); }, {QStringLiteral("S3")}},
        {"accounts without server, recipient or bucket",
         [](Configuracao& c) {
             c.Ftp.FTPUser = QStringLiteral("copias");
             c.Ftp.FTPDir = QStringLiteral("copias");
             c.Email.EmailSMTP = QStringLiteral("smtp.empresa.com.br");
             c.Email.EmailFrom = QStringLiteral("backup@empresa.com.br");
             c.S3.S3URL = QStringLiteral("https://s3.amazonaws.com");
             c.S3.S3Chave = QStringLiteral("AKIAEXEMPLO");
             c.S3.S3Bucket = QStringLiteral("  ");
         },
         {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Configuracao cfg;
        c.ajusta(cfg);
        QStringList nomes;
        for (const auto& d : DestinosDe(cfg, QStringLiteral("/nao/existe/CONFIG.ini")))
            nomes << d->nome();
        EXPECT_EQ(nomes, c.nomes);
    }
}

class DestinosDoArquivo : public ComArquivoConfig {};

// Each destination of the list sends with the account of the CONFIG.ini it was
// given: all pointed at a port nobody listens on, each fails in its own name,
// with the address and port it was given.
TEST_F(DestinosDoArquivo, EnviamComAContaDoArquivoDado)
{
    Configuracao cfg;
    ParFtp().conta(cfg, PortaRecusada(), SenhaCerta);
    ParEmail().conta(cfg, PortaRecusada(), SenhaCerta);
    ParS3().conta(cfg, PortaRecusada(), SenhaCerta);
    ASSERT_TRUE(GravaConfiguracao(arquivo, cfg).ok());
    const QString local = dir.path() + QStringLiteral("/copia.bkp.zip");
    ASSERT_TRUE(GravaArquivo(local, "zip"));

    const ListaDestinos lista = DestinosDe(LeConfiguracao(arquivo), arquivo, TemposCurtos);
    ASSERT_EQ(lista.size(), 3u);
    SemProgresso progresso;
    for (const auto& d : lista) {
        const StatusCopia s = d->envia(local, progresso);
        // In Portuguese first, libcurl's words kept after it.
        EXPECT_TRUE(s.texto.startsWith(d->nome() + QStringLiteral(": não foi possível conectar ao servidor 127.0.0.1, porta ")))
            << s.texto.toStdString();
        EXPECT_TRUE(s.texto.contains(QStringLiteral(": a conexão foi recusada (nada atende nessa porta, ou um firewall "
                                                    "recusou) [Failed to connect to 127.0.0.1 port ")))
            << s.texto.toStdString();
    }
}

// An account in use that lacks a key is refused naming the keys before anything
// is tried: no connection, no stage (an FTP server would otherwise take an
// anonymous login, a bucket a request it cannot sign). Listing says the same.
TEST_F(DestinosDoArquivo, ContaIncompletaNomeiaAsChavesENadaTenta)
{
    Configuracao cfg;
    const QString porta = QString::number(PortaRecusada());
    cfg.Ftp.FTPHost = QStringLiteral("127.0.0.1");
    cfg.Ftp.FTPPort = porta;
    cfg.Ftp.FTPPass = "segredo";
    cfg.Ftp.FTPDir = QStringLiteral("/copias");
    cfg.S3.S3Bucket = QStringLiteral("copias");
    cfg.S3.S3URL = QStringLiteral("http://127.0.0.1:") + porta;
    cfg.Email.EmailDest = QStringLiteral("suporte@cliente.com.br");
    cfg.Email.EmailPort = porta;
    cfg.Email.EmailAute = true;
    cfg.Email.EmailUser = QStringLiteral("backup");
    ASSERT_TRUE(GravaConfiguracao(arquivo, cfg).ok());
    const QString local = dir.path() + QStringLiteral("/copia.bkp.zip");
    ASSERT_TRUE(GravaArquivo(local, "zip"));
    const QMap<QString, QString> faltam{
        {QStringLiteral("FTP"), QStringLiteral("configurações incompletas: falta FTPUser")},
        {QStringLiteral("S3"), QStringLiteral("configurações incompletas: faltam S3Chave e S3Segredo")},
        {QStringLiteral("Email"), QStringLiteral("configurações incompletas: faltam EmailSMTP, EmailPass e EmailFrom")},
    };

    const ListaDestinos lista = DestinosDe(LeConfiguracao(arquivo), arquivo, TemposCurtos);
    ASSERT_EQ(lista.size(), 3u);
    for (const auto& d : lista) {
        SCOPED_TRACE(d->nome().toStdString());
        ProgressoGravado progresso;
        const StatusCopia s = d->envia(local, progresso);
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(s.texto, d->nome() + QStringLiteral(": ") + faltam.value(d->nome()));
        EXPECT_TRUE(progresso.etapas.isEmpty()) << progresso.etapas.join(u'|').toStdString();
        if (d->nome() != QLatin1String("Email")) {
            EXPECT_EQ(TextoDaFalha(d->lista().resultado), faltam.value(d->nome()));
        }
    }
}

// The FTP destination's own tests, outside the contract: a scratch folder with
// the CONFIG.ini it reads and an archive of DADOS to send; Inicia starts a
// peer there and points the settings at it.
class DestinoFtpAParte : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString config;
    const QString nome = QStringLiteral("DADOS-09-12-2024-0300.bkp.zip");
    QString arquivo;
    Configuracao cfg;
    QString recebidos;  // the peer's folder
    std::unique_ptr<ServidorTeste> servidor;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config = PastaTeste(dir, QStringLiteral("programa")) + QStringLiteral("/CONFIG.ini");
        arquivo = PastaTeste(dir, QStringLiteral("local")) + QLatin1Char('/') + nome;
        ASSERT_TRUE(GravaArquivo(arquivo, Conteudo()));
    }

    // `par`'s peer started, and CONFIG.ini written to send to it.
    void Inicia(const Par& par)
    {
        recebidos = PastaTeste(dir, QStringLiteral("recebidos"));
        servidor = par.inicia(recebidos);
        ASSERT_TRUE(servidor) << "the SFTP peer needs root to make its account";
        ASSERT_TRUE(servidor->ok()) << servidor->Erros().toStdString();
        par.conta(cfg, servidor->porta(), SenhaCerta);
        ASSERT_TRUE(GravaConfiguracao(config, cfg).ok());
    }
};
class DestinoFtpSftp : public DestinoFtpAParte {};
class DestinoFtpFtps : public DestinoFtpAParte {};

// The first SFTP send pins the server's key in the runner's state and leaves
// CONFIG.ini byte for byte as it was; a server that shows another key later gets
// nothing, and the sentence says whose pin refused it; the operator's FTPHostKey,
// when set, wins over the runner's pin either way.
TEST_F(DestinoFtpSftp, ChaveDoServidorFixadaNoEstadoEOutraRecusada)
{
    const Par par = ParSftp();
    ASSERT_NO_FATAL_FAILURE(Inicia(par));
    const QByteArray configuracao = LeArquivo(config);
    const std::unique_ptr<DestinoFtp> criado = DestinoDoArquivo<DestinoFtp>(config, TemposCurtos);
    DestinoFtp& destino = *criado;
    SemProgresso progresso;
    const FixacoesGuardadas guardadas(config);

    ASSERT_TRUE(destino.envia(arquivo, progresso).ok());
    EXPECT_EQ(LeArquivo(config), configuracao) << "CONFIG.ini is the operator's";
    const QString fixada = guardadas.le(ServidorDasFixacoes(cfg.Ftp)).chave;
    EXPECT_TRUE(fixada.startsWith(QStringLiteral("SHA256:"))) << LeArquivo(ArquivoEstado(config)).constData();
    EXPECT_EQ(ModoDe(ArquivoEstado(config)), 0600);
    EXPECT_TRUE(destino.envia(arquivo, progresso).ok()) << "the same key gets in again";

    // Another server, with a key of its own, answers at the same settings (its
    // port is another: the runner's pin is carried to it as if it were the same).
    servidor.reset();
    ASSERT_TRUE(QFile::remove(recebidos + QStringLiteral("/copias/") + nome));
    ASSERT_TRUE(QDir(recebidos + QStringLiteral("/sshd")).removeRecursively());
    servidor = par.inicia(recebidos);
    ASSERT_TRUE(servidor && servidor->ok());
    cfg.Ftp.FTPPort = QString::number(servidor->porta());
    ASSERT_TRUE(GravaConfiguracao(config, cfg).ok());
    ASSERT_TRUE(guardadas.grava(ServidorDasFixacoes(cfg.Ftp), {fixada, {}}).ok());
    // The settings changed: the next run's destination.
    const StatusCopia s = DestinoDoArquivo<DestinoFtp>(config, TemposCurtos)->envia(arquivo, progresso);
    EXPECT_FALSE(s.ok());
    static const QRegularExpression mudou(QStringLiteral(
        "^FTP: a chave do servidor SFTP mudou \\(o servidor mostrou (SHA256:[^,]+), a guardada pelo backup em estado.ini é "));
    const QRegularExpressionMatch m = mudou.match(s.texto);
    ASSERT_TRUE(m.hasMatch()) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.endsWith(QStringLiteral("grave-a em FTPHostKey com o Zozedad para aceitá-la"))) << s.texto.toStdString();
    const QString nova = m.captured(1);
    EXPECT_EQ(guardadas.le(ServidorDasFixacoes(cfg.Ftp)).chave, fixada) << "the runner's pin stays";
    EXPECT_TRUE(QDir(recebidos + QStringLiteral("/copias")).isEmpty()) << "nothing uploaded";

    // The operator's pin wins over the runner's, both ways.
    const struct {
        const char* caso;
        QString doOperador;
        QString doBackup;
        bool aceita;
    } casos[] = {
        {"operator pins the new key over the runner's old one", nova, fixada, true},
        {"operator's old key over the runner's new one", fixada, nova, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        cfg.Ftp.FTPHostKey = c.doOperador;
        ASSERT_TRUE(GravaConfiguracao(config, cfg).ok());
        const QByteArray antes = LeArquivo(config);
        ASSERT_TRUE(guardadas.grava(ServidorDasFixacoes(cfg.Ftp), {c.doBackup, {}}).ok());
        const StatusCopia r = DestinoDoArquivo<DestinoFtp>(config, TemposCurtos)->envia(arquivo, progresso);
        EXPECT_EQ(r.ok(), c.aceita) << r.texto.toStdString();
        if (!c.aceita) {
            EXPECT_TRUE(r.texto.contains(QStringLiteral("a guardada em FTPHostKey é ") + c.doOperador)) << r.texto.toStdString();
        }
        EXPECT_EQ(LeArquivo(config), antes);
        EXPECT_EQ(guardadas.le(ServidorDasFixacoes(cfg.Ftp)).chave, c.doBackup) << "a pin of the operator's is not copied";
    }
}

// The first FTPS send to a server whose certificate no authority vouches for
// pins its fingerprint in the runner's state, CONFIG.ini untouched; a server that
// shows another certificate later gets neither the password nor the archive, and
// the pinned one stays.
TEST_F(DestinoFtpFtps, CertificadoFixadoNoEstadoEOutroRecusado)
{
    const Par par = ParFtps();
    ASSERT_NO_FATAL_FAILURE(Inicia(par));
    const std::unique_ptr<DestinoFtp> criado = DestinoDoArquivo<DestinoFtp>(config, TemposCurtos);
    DestinoFtp& destino = *criado;
    SemProgresso progresso;

    const QByteArray configuracao = LeArquivo(config);
    const FixacoesGuardadas guardadas(config);
    const StatusCopia primeiro = destino.envia(arquivo, progresso);
    ASSERT_TRUE(primeiro.ok()) << primeiro.texto.toStdString();
    EXPECT_EQ(LeArquivo(config), configuracao) << "CONFIG.ini is the operator's";
    const QString fixado = guardadas.le(ServidorDasFixacoes(cfg.Ftp)).certificado;
    EXPECT_EQ(fixado, ImpressaoCertificadoOpenssl(recebidos + QStringLiteral("/cert.pem")));
    EXPECT_TRUE(destino.envia(arquivo, progresso).ok()) << "the same certificate gets in again";

    // Another server, with a certificate of its own, answers at the same settings.
    servidor.reset();
    ASSERT_TRUE(QFile::remove(recebidos + QStringLiteral("/copias/") + nome));
    servidor = par.inicia(recebidos);
    ASSERT_TRUE(servidor->ok());
    ASSERT_NE(ImpressaoCertificadoOpenssl(recebidos + QStringLiteral("/cert.pem")), fixado);
    cfg.Ftp.FTPPort = QString::number(servidor->porta());
    ASSERT_TRUE(GravaConfiguracao(config, cfg).ok());
    ASSERT_TRUE(guardadas.grava(ServidorDasFixacoes(cfg.Ftp), {{}, fixado}).ok());
    // The settings changed: the next run's destination.
    const StatusCopia s = DestinoDoArquivo<DestinoFtp>(config, TemposCurtos)->envia(arquivo, progresso);
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.texto.startsWith(QStringLiteral("FTP: o certificado do servidor FTPS mudou"))) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains(QStringLiteral("o guardado pelo backup em estado.ini é ") + fixado)) << s.texto.toStdString();
    EXPECT_EQ(guardadas.le(ServidorDasFixacoes(cfg.Ftp)).certificado, fixado);
    EXPECT_FALSE(servidor->Erros().contains(QStringLiteral("COMANDO PASS"))) << "no password sent";
    EXPECT_TRUE(QDir(recebidos + QStringLiteral("/copias")).isEmpty()) << "nothing uploaded";
}

// A server that is down is not a changed host key: the pinned key stays and the
// status says the server could not be reached.
TEST_F(DestinoFtpSftp, ServidorForaDoArNaoEhChaveMudada)
{
    ParSftp().conta(cfg, PortaRecusada(), SenhaCerta);
    cfg.Ftp.FTPHostKey = QStringLiteral("SHA256:") + QString(43, QLatin1Char('A'));
    ASSERT_TRUE(GravaConfiguracao(config, cfg).ok());
    SemProgresso progresso;
    const StatusCopia s = DestinoDoArquivo<DestinoFtp>(config, TemposCurtos)->envia(arquivo, progresso);
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.texto.startsWith(QStringLiteral("FTP: não foi possível conectar ao servidor 127.0.0.1, porta %1: ")
                                       .arg(cfg.Ftp.FTPPort)))
        << s.texto.toStdString();
    EXPECT_FALSE(s.texto.contains(QStringLiteral("FTPHostKey"))) << s.texto.toStdString();
    EXPECT_EQ(LeConfiguracao(config).Ftp.FTPHostKey, cfg.Ftp.FTPHostKey);
}

TEST_F(DestinoFtpSftp, ProtocoloDesconhecidoDizQualENadaTenta)
{
    ParFtp().conta(cfg, PortaRecusada(), SenhaCerta);
    cfg.Ftp.FTPProt = QStringLiteral("SCP");
    ASSERT_TRUE(GravaConfiguracao(config, cfg).ok());
    ProgressoGravado progresso;
    const StatusCopia s = DestinoDoArquivo<DestinoFtp>(config, TemposCurtos)->envia(arquivo, progresso);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.texto, QStringLiteral("FTP: protocolo \"SCP\" desconhecido em FTPProt (use FTP, FTPS ou SFTP)"));
    EXPECT_TRUE(progresso.etapas.isEmpty());
}
#endif
}

#ifndef VAULTRUN_CONTRATO_SO_NA_MEMORIA
namespace {

// The HEAD requests a relay in front of the gateway passed on so far.
qsizetype PedidosHead(ServidorTeste& relay)
{
    return relay.Erros().count(QStringLiteral("PEDIDO HEAD "));
}

// The pruning of a bucket with Object Lock, made for the test: the settings of
// DADOS that send to it, and archives sent whose bytes are their names.
class PodaS3 : public ::testing::Test {
protected:
    QString bucket;
    QTemporaryDir dir;
    QString config;
    Configuracao cfg;

    void SetUp() override
    {
        ASSERT_EQ(GaranteParS3(), QString());
        bucket = NovoBucketS3(true);
        ASSERT_FALSE(bucket.isEmpty());
        ASSERT_TRUE(dir.isValid());
        config = dir.path() + QStringLiteral("/CONFIG.ini");
        cfg.Origem = QStringLiteral("/dados/DADOS.FDB");
        ConfiguraDestinoS3(cfg, bucket, PastaS3);
    }

    StatusCopia Envia(Destino& destino, const QString& nome) const
    {
        const QString local = dir.path() + QLatin1Char('/') + nome;
        EXPECT_TRUE(GravaArquivo(local, nome.toUtf8()));
        SemProgresso progresso;
        return destino.envia(local, progresso);
    }
};

}  // namespace

// The pruning after a send lists the bucket without asking each version's lock
// (one HEAD a version: hundreds every run on a year of archives). A relay in
// front of the gateway sees every request: a send pruned asks no more HEADs than
// a send alone, while the full listing asks one of each version (so the relay
// would have seen them).
TEST_F(PodaS3, NaoPerguntaOBloqueioDeCadaVersao)
{
    const QStringList guardados{QStringLiteral("DADOS-01-01-2024-0300.bkp.zip"), QStringLiteral("DADOS-02-01-2024-0300.bkp.zip"),
                                QStringLiteral("DADOS-03-01-2024-0300.bkp.zip"), QStringLiteral("DADOS-04-01-2024-0300.bkp.zip")};
    for (const QString& n : guardados)
        ASSERT_TRUE(PoeObjetoS3(bucket, PastaS3 + n, n.toUtf8()));
    ServidorTeste relay(QStringLiteral("recusa_s3.py"), {QStringLiteral("--destino"), QString::number(PortaParS3()),
                                                         QStringLiteral("--trecho"), QStringLiteral("nenhum-pedido-tem-isto"),
                                                         QStringLiteral("--vezes"), QStringLiteral("0")});
    ASSERT_TRUE(relay.ok()) << relay.Erros().toStdString();
    cfg.S3.S3URL = QStringLiteral("http://127.0.0.1:%1").arg(relay.porta());
    cfg.S3.S3Copias = 50;  // nothing goes: the pruning only lists
    ASSERT_TRUE(GravaConfiguracao(config, cfg).ok());
    const std::unique_ptr<DestinoS3> criado = DestinoDoArquivo<DestinoS3>(config, TemposCurtos);
    DestinoS3& destino = *criado;
    const auto envia = [&](const QString& nome) { return Envia(destino, nome); };

    qsizetype antes = PedidosHead(relay);
    ASSERT_TRUE(envia(QStringLiteral("DADOS-05-01-2024-0300.bkp.zip")).ok());
    const qsizetype doEnvio = PedidosHead(relay) - antes;

    antes = PedidosHead(relay);
    const QString podado = QStringLiteral("DADOS-06-01-2024-0300.bkp.zip");
    const StatusCopia s = PodaAposEnvio(destino, envia(podado), podado);
    EXPECT_EQ(s.texto, QStringLiteral("S3 OK"));
    EXPECT_EQ(PedidosHead(relay) - antes, doEnvio) << relay.Erros().toStdString();
    EXPECT_EQ(ChavesS3(bucket, PastaS3).size(), guardados.size() + 2) << "kept all";

    antes = PedidosHead(relay);
    const ListagemDestino lista = destino.lista();
    ASSERT_TRUE(lista.resultado.ok()) << TextoDaFalha(lista.resultado).toStdString();
    EXPECT_EQ(lista.arquivos.size(), guardados.size() + 2);
    EXPECT_EQ(PedidosHead(relay) - antes, lista.arquivos.size()) << "one lock asked of each version";
}
#endif

#ifndef VAULTRUN_CONTRATO_SO_NA_MEMORIA
// On a bucket with Object Lock whose copies are written locked (S3Bloqueio), an
// old chain of points past ManterPontos cannot go yet: its newest point is
// refused as locked, the levels below it are not even asked (a level 0 deleted
// under a locked level would leave a point nothing restores), the whole chain
// stays and is counted as kept by the lock; the send is OK.
TEST_F(PodaS3, CadeiaBloqueadaFicaEContada)
{
    cfg.S3.S3Bloqueio = 1;
    cfg.ManterPontos = 48;
    ASSERT_TRUE(GravaConfiguracao(config, cfg).ok());
    const std::unique_ptr<DestinoS3> criado = DestinoDoArquivo<DestinoS3>(config, TemposCurtos);
    DestinoS3& destino = *criado;
    const auto envia = [&](const QString& nome) { return Envia(destino, nome); };
    const QString banco = QStringLiteral("DADOS");
    const QDateTime agora = QDateTime::currentDateTime();
    const QDateTime hora(agora.date(), QTime(agora.time().hour(), agora.time().minute()));
    const QDateTime velha = hora.addDays(-5), nova = hora.addSecs(-2 * 3600);
    const QStringList cadeiaVelha{NomePontoDeRecuperacao(banco, velha, 0), NomePontoDeRecuperacao(banco, velha.addSecs(3600), 1, velha)};
    const QString nivel0 = NomePontoDeRecuperacao(banco, nova, 0);
    for (const QString& n : cadeiaVelha + QStringList{nivel0})
        ASSERT_TRUE(envia(n).ok()) << n.toStdString();

    const QString enviado = NomePontoDeRecuperacao(banco, hora.addSecs(-3600), 1, nova);
    const StatusCopia s = PodaAposEnvio(destino, envia(enviado), enviado);
    EXPECT_TRUE(s.ok());
    EXPECT_EQ(s.texto, QStringLiteral("S3 OK; 2 cópias mantidas pelo bloqueio"));
    QStringList esperadas;
    for (const QString& n : cadeiaVelha + QStringList{nivel0, enviado})
        esperadas << PastaS3 + n;
    esperadas.sort();
    EXPECT_EQ(ChavesS3(bucket, PastaS3), esperadas);
}
#endif
