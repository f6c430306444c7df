// Zozedad's restore without a desktop, run as the built program in a scratch
// folder (its CONFIG.ini beside it) with no display at all, against the real
// Firebird server, a real FTP server (pyftpdlib) and the real S3 gateway: with
// --sim, on a pseudo-terminal answering the question, and with nobody to ask;
// its exit codes; the copy it takes among several, and --destino; and the
// archives --listar can see.
#include "ProgramaZozedad.h"
#include "apoio/Arquivos.h"
#include "apoio/ArquivosNomeados.h"
#include "apoio/ContasFtp.h"
#include "apoio/Firebird.h"
#include "apoio/ParS3.h"
#include "apoio/Zip.h"
#include "apoio/Processos.h"
#include "apoio/RestauracaoNoFirebird.h"
#include "configuracao/Configuracao.h"
#include "arquivos/ArquivoZip.h"
#include "arquivos/Compacta.h"
#include "arquivos/NomeArquivo.h"
#include "restauracao/BuscaRemota.h"
#include "estado/DiarioRestauracao.h"
#include "restauracao/Restauracao.h"
#include "plataforma/Plataforma.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

constexpr int LinhasBackup = 250;
constexpr int LinhasExistentes = 100;
const QByteArray SenhaZip = "Cofre çã 9!";
const QString Antigo = QStringLiteral("BASE-01-02-2024-0930.bkp.zip");
const ArquivoRecente ArquivoNovo = ArquivoDeMinutosAtras(10);
const QString& Novo = ArquivoNovo.nome;
const QString& DataNovo = ArquivoNovo.data;

class RestauracaoLinha : public RestauracaoNoFirebird {
protected:
    // A real backup of LinhasBackup rows, packed encrypted as the runner packs it.
    static inline std::unique_ptr<QTemporaryDir> origem;
    static inline QString arquivoZip;

    static void SetUpTestSuite()
    {
        origem = std::make_unique<QTemporaryDir>();
        arquivoZip = ArquivoDeBackupReal(origem->path(), QStringLiteral("BASE-01-02-2024-0930.bkp"), LinhasBackup, SenhaZip);
        ASSERT_FALSE(arquivoZip.isEmpty());
    }
    static void TearDownTestSuite() { origem.reset(); }

    QString local;    // a local archive of the backup
    ContaFtpTeste conta;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PreparaRestauracao(LinhasExistentes, SenhaZip));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VAULTRUN_BUILD_DIR "/settings/Zozedad"), pasta + QStringLiteral("Zozedad")));
        local = destino + QLatin1Char('/') + Antigo;
        ASSERT_TRUE(QFile::copy(arquivoZip, local));
        Grava();
    }

    void Grava()
    {
        Configuracao c = cfg;
        EXPECT_TRUE(GravaConfiguracao(pasta + QStringLiteral("CONFIG.ini"), c).ok());
    }

    // The FTP account configured, holding the newest archive.
    void IniciaServidor()
    {
        conta = IniciaContaFtp(ProtocoloTeste::Ftp, PastaTeste(dir, QStringLiteral("servidor")));
        ASSERT_TRUE(conta.servidor && conta.servidor->ok());
        conta.Configura(cfg);
        Grava();
        ASSERT_TRUE(conta.Guarda(ComONome(arquivoZip, Novo, SenhaZip), Novo));
    }

    Saida Roda(const QStringList& argumentos) const { return RodaZozedad(pasta + QStringLiteral("Zozedad"), argumentos); }

    // On a pseudo-terminal, `resposta` typed at the question.
    Saida RodaNoTerminal(const QStringList& argumentos, const QString& resposta) const
    {
        QProcessEnvironment amb = Instalacao::AmbienteSemDisplay();
        amb.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        QProcess p;
        p.setProcessEnvironment(amb);
        p.setWorkingDirectory(pasta);
        p.start(QStringLiteral("/usr/bin/python3"),
                QStringList{QStringLiteral(VAULTRUN_TESTS_DIR "/pares/terminal/responde.py"), resposta,
                            pasta + QStringLiteral("Zozedad")}
                    + argumentos);
        Saida s;
        p.closeWriteChannel();
        s.terminou = p.waitForFinished(300000);
        s.saida = p.readAllStandardOutput();
        s.erros = p.readAllStandardError();
        s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return s;
    }

    bool SobrouAlgo() const
    {
        return QFileInfo::exists(PastaBuscados(pasta)) || !ConteudoPasta(pasta + QStringLiteral("Restaura")).isEmpty();
    }

    QStringList CopiasDeSeguranca() const
    {
        return QDir(destino).entryList({QStringLiteral("BASE-antes-da-restauracao-*")}, QDir::Files);
    }

    // The settings name the stand-in that holds a stage back (gbak and gfix of
    // tests/pares/ferramentas_lentas, the real tools otherwise).
    void UsaFerramentasLentas()
    {
        cfg.GBAK = QStringLiteral(VAULTRUN_TESTS_DIR "/pares/ferramentas_lentas/gbak");
        Grava();
    }

    // Zozedad restoring the local archive with --sim, left running; `lentas`
    // says which stage the stand-ins hold back, their pid going to `marca`.
    void IniciaRestauracao(QProcess& zozedad, const char* lentas, const QString& marca = {}) const
    {
        QProcessEnvironment amb = Instalacao::AmbienteSemDisplay();
        amb.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        amb.insert(QStringLiteral("FERRAMENTAS_LENTAS"), QLatin1String(lentas));
        if (!marca.isEmpty())
            amb.insert(QStringLiteral("FERRAMENTAS_PID"), marca);
        zozedad.setProcessEnvironment(amb);
        zozedad.setWorkingDirectory(pasta);
        zozedad.start(pasta + QStringLiteral("Zozedad"), {QStringLiteral("--restaurar"), local, QStringLiteral("--sim")});
        ASSERT_TRUE(zozedad.waitForStarted());
    }

    // Zozedad restoring over the database a user holds open, caught with the
    // database shut down for the swap (the stand-in gfix holds on there).
    void IniciaAteODesligamento(QProcess& zozedad) const
    {
        IniciaRestauracao(zozedad, "desliga");
        ASSERT_TRUE(Aguarda([&] { return DesligadaNoCabecalho(banco) || zozedad.state() == QProcess::NotRunning; }));
        ASSERT_TRUE(DesligadaNoCabecalho(banco)) << zozedad.readAllStandardError().constData();
    }

    bool Diario() const { return QFile::exists(ArquivoDiarioRestauracao(pasta)); }
};

// --sim with nobody at a terminal: a local archive and the newest off-site one
// are each restored with every stage printed, the safety copy first.
TEST_F(RestauracaoLinha, SimRestauraLocalEDoServidor)
{
    IniciaServidor();
    const struct {
        const char* caso;
        QStringList argumentos;
        QStringList etapas;
    } casos[] = {
        {"local", {QStringLiteral("--restaurar"), local, QStringLiteral("--sim")}, {QStringLiteral("[ Descompactando arquivo ]")}},
        {"servidor",
         {QStringLiteral("--restaurar"), QStringLiteral("--servidor"), QStringLiteral("--sim")},
         {QStringLiteral("[ Listando arquivos nos servidores ]"), QStringLiteral("[ Buscando %1 em FTP ]").arg(Novo),
          QStringLiteral("[ Verificando arquivo ]"), QStringLiteral("[ Descompactando arquivo ]")}},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(ExecutaSql(banco, "delete from clientes where id > 10; commit;"));
        ASSERT_EQ(ContaClientes(banco), 10);
        const Saida s = Roda(c.argumentos);
        const QString erros = QString::fromUtf8(s.erros);
        EXPECT_EQ(s.codigo, 0) << s.erros.constData();
        EXPECT_EQ(ContaClientes(banco), LinhasBackup);
        qsizetype depois = -1;
        // A copy from a server is proven before the database is copied (the
        // next copy is tried should it fail); a local archive beside the copy.
        EXPECT_TRUE(erros.contains(QStringLiteral("[ Validando backup ]"))) << s.erros.constData();
        for (const QString& etapa : c.etapas + QStringList{QStringLiteral("[ Copiando a base atual ]"),
                                                          QStringLiteral("[ Restaurando Base de Dados ]"),
                                                          QStringLiteral("Cópia da base anterior: "),
                                                          QStringLiteral("[ Backup Restaurado. ]")}) {
            const qsizetype onde = erros.indexOf(etapa);
            EXPECT_GT(onde, depois) << etapa.toStdString() << " in order in:\n" << s.erros.constData();
            depois = std::max(depois, onde);
        }
        EXPECT_EQ(CopiasDeSeguranca().size(), ++n);
        EXPECT_FALSE(SobrouAlgo());
    }
}

// Without --sim the question names the archive, its date and the database, on
// the terminal: "s" restores, "n" changes nothing.
TEST_F(RestauracaoLinha, PerguntaNoTerminal)
{
    IniciaServidor();
    const struct {
        const char* resposta;
        QStringList argumentos;
        QString arquivo;
        int codigo;
        int linhas;
    } casos[] = {
        {"n", {QStringLiteral("--restaurar"), local}, local, 1, LinhasExistentes},
        {"n", {QStringLiteral("--restaurar"), QStringLiteral("--servidor")}, Novo + QStringLiteral(" (FTP)"), 1, LinhasExistentes},
        {"s", {QStringLiteral("--restaurar"), QStringLiteral("--servidor"), Novo}, Novo + QStringLiteral(" (FTP)"), 0, LinhasBackup},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.resposta) + " " + c.argumentos.join(u' ').toStdString());
        const Saida s = RodaNoTerminal(c.argumentos, QString::fromLatin1(c.resposta));
        const QString tela = QString::fromUtf8(s.saida);
        EXPECT_EQ(s.codigo, c.codigo) << s.saida.constData();
        const QString data = c.arquivo == local ? QStringLiteral("01/02/2024 09:30") : DataNovo;
        EXPECT_TRUE(tela.contains(QStringLiteral("Restaurar %1 de %2 sobre localhost:%3? [s/N]").arg(c.arquivo, data, banco)))
            << s.saida.constData();
        EXPECT_EQ(ContaClientes(banco), c.linhas);
        EXPECT_EQ(CopiasDeSeguranca().size(), c.codigo == 0 ? 1 : 0);
        if (c.codigo != 0) {
            EXPECT_TRUE(tela.contains(QStringLiteral("restauração cancelada; nada foi alterado."))) << s.saida.constData();
        }
        EXPECT_FALSE(SobrouAlgo());
    }
}

// A database someone is connected to: the shell is told how many connections
// and what shutting it down means; --sim agrees, the restore goes through and
// the database takes new connections after.
TEST_F(RestauracaoLinha, BaseEmUsoDesligadaComSim)
{
    ConexaoAberta usuario(banco);
    ASSERT_TRUE(usuario.conectada());
    const Saida s = Roda({QStringLiteral("--restaurar"), local, QStringLiteral("--sim")});
    const QString erros = QString::fromUtf8(s.erros);
    EXPECT_EQ(s.codigo, 0) << s.erros.constData();
    EXPECT_TRUE(erros.contains(QStringLiteral("A base está em uso por 1 conexão:"))) << s.erros.constData();
    EXPECT_TRUE(erros.contains(QStringLiteral("Desligar a base e restaurar? sim (--sim)"))) << s.erros.constData();
    EXPECT_EQ(ContaClientes(banco), LinhasBackup) << "a new connection after the restore";
    EXPECT_FALSE(usuario.Responde()) << "the user's connection was ended for the restore";
    EXPECT_FALSE(SobrouAlgo());
}

// 0 restored, 1 failed, 2 a wrong argument; whatever fails, the database is as
// it was and nothing fetched stays.
TEST_F(RestauracaoLinha, CodigosDeSaida)
{
    IniciaServidor();
    const QString danificado = NomeArquivoBackup(QStringLiteral("BASE"), MinutosAtras(5));
    QByteArray bytes = LeArquivo(ComONome(arquivoZip, danificado, SenhaZip));
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    const QString estragado = PastaTeste(dir, QStringLiteral("estragado")) + QLatin1Char('/') + danificado;
    ASSERT_TRUE(GravaArquivo(estragado, bytes));
    ASSERT_TRUE(conta.Guarda(estragado, danificado));
    const QString naoBackup = PastaTeste(dir, QStringLiteral("avulso")) + QStringLiteral("/BASE.bkp");
    ASSERT_TRUE(GravaArquivo(naoBackup, "not a backup at all"));
    const QString outra = PastaTeste(dir, QStringLiteral("outra")) + QStringLiteral("/OUTRA.FDB");
    AbreParaServidor(QFileInfo(outra).absolutePath());

    const QString r = QStringLiteral("--restaurar"), sv = QStringLiteral("--servidor"), sim = QStringLiteral("--sim");
    const struct {
        const char* caso;
        QStringList argumentos;
        int codigo;
        QString erro;  // in standard error
    } casos[] = {
        {"sem terminal e sem --sim", {r, local}, 2, QStringLiteral("sem um terminal para confirmar a restauração; use --sim")},
        {"arquivo ausente", {r, pasta + QStringLiteral("nao-existe.bkp.zip"), sim}, 2, QStringLiteral("arquivo de backup não encontrado")},
        {"sem arquivo", {r, sim}, 2, QStringLiteral("Informe o ARQUIVO a restaurar, ou --servidor.")},
        {"dois arquivos", {r, local, local, sim}, 2, QStringLiteral("Informe o ARQUIVO")},
        {"dois nomes", {r, sv, Novo, Antigo, sim}, 2, QStringLiteral("no máximo um NOME")},
        {"--sim sozinho", {sim}, 2, QStringLiteral("--sim só vale com --restaurar.")},
        {"--banco sem caminho", {r, local, sim, QStringLiteral("--banco")}, 2, QStringLiteral("Argumentos errados")},
        {"nome que o servidor não tem", {r, sv, QStringLiteral("BASE-09-09-2029-0909.bkp.zip"), sim}, 2,
         QStringLiteral("o arquivo BASE-09-09-2029-0909.bkp.zip não foi encontrado nos servidores.")},
        {"cópia danificada no servidor", {r, sv, danificado, sim}, 1,
         QStringLiteral("Não foi possível descompactar ")},
        {"backup que não restaura", {r, naoBackup, sim}, 1, QStringLiteral("[ FALHA ] ")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(pasta + QStringLiteral("restore.log"));
        const Saida s = Roda(c.argumentos);
        EXPECT_EQ(s.codigo, c.codigo) << s.erros.constData();
        EXPECT_TRUE(QString::fromUtf8(s.erros).contains(c.erro)) << s.erros.constData();
        EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
        EXPECT_TRUE(CopiasDeSeguranca().isEmpty());
        EXPECT_FALSE(SobrouAlgo());
        if (c.codigo == 2 || QString::fromLatin1(c.caso).contains(QStringLiteral("danificada"))) {
            EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("restore.log"))) << "gbak never ran";
        }
    }

    // A new machine: no database there yet, so nothing to copy first.
    SCOPED_TRACE("--banco");
    const Saida s = Roda({r, sv, Novo, QStringLiteral("--banco"), outra, sim});
    EXPECT_EQ(s.codigo, 0) << s.erros.constData();
    EXPECT_TRUE(QString::fromUtf8(s.erros).contains(
        QStringLiteral("Cópia da base anterior: nenhuma, a base de dados localhost:%1 ainda não existe.").arg(outra)))
        << s.erros.constData();
    EXPECT_EQ(ContaClientes(outra), LinhasBackup);
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes) << "Origem is left alone";
}

// A restore asked to end (a service manager's SIGTERM, a dropped SSH session's
// SIGHUP, Ctrl-C's SIGINT) while the database is shut down for the swap ends
// cleanly: the database back on line as it was, the scratch files gone, the
// reason on standard error and in restore.log, exit code 1.
TEST_F(RestauracaoLinha, SinalComABaseDesligadaReligaABase)
{
    UsaFerramentasLentas();
    for (const int sinal : {SIGTERM, SIGHUP, SIGINT}) {
        const QString nome = QLatin1String(sinal == SIGTERM ? "SIGTERM" : sinal == SIGHUP ? "SIGHUP" : "SIGINT");
        SCOPED_TRACE(nome.toStdString());
        ConexaoAberta usuario(banco);
        ASSERT_TRUE(usuario.conectada());
        QProcess zozedad;
        IniciaAteODesligamento(zozedad);
        ASSERT_TRUE(Diario()) << "the journal is written before the shutdown";
        ::kill(pid_t(zozedad.processId()), sinal);
        ASSERT_TRUE(zozedad.waitForFinished(120000));
        const QString erros = QString::fromUtf8(zozedad.readAllStandardError());
        EXPECT_EQ(zozedad.exitStatus(), QProcess::NormalExit) << "killed by the signal";
        EXPECT_EQ(zozedad.exitCode(), 1) << erros.toStdString();
        const QString motivo = QStringLiteral("Restauração interrompida pelo sinal %1.").arg(nome);
        EXPECT_TRUE(erros.contains(QStringLiteral("[ FALHA ] ") + motivo)) << erros.toStdString();
        EXPECT_TRUE(QString::fromUtf8(LeArquivo(pasta + QStringLiteral("restore.log"))).contains(motivo));
        EXPECT_FALSE(DesligadaNoCabecalho(banco));
        EXPECT_EQ(ContaClientes(banco), LinhasExistentes) << "on line, as it was";
        EXPECT_FALSE(QFile::exists(BancoProvisorio(banco)));
        EXPECT_TRUE(CopiasDeSeguranca().isEmpty()) << "the database was never replaced";
        EXPECT_FALSE(Diario());
        EXPECT_FALSE(SobrouAlgo());
    }
}

// A restore killed outright (SIGKILL, a power cut) with the database shut down
// leaves it so, and its journal says what was under way; the next start of
// either program, a harmless verb of Zozedad or a scheduled run of Vaultrun,
// brings the database back on line, removes what the restore left, says so,
// and goes on (the run backs the database up).
TEST_F(RestauracaoLinha, MortaComABaseDesligadaEDesfeitaNaProximaPartida)
{
    UsaFerramentasLentas();
    ASSERT_TRUE(QFile::copy(ProgramaVaultrun(), pasta + QStringLiteral("Vaultrun")));
    // The backup the restore had unpacked goes too, and is said to.
    const QString frase = QStringLiteral("restauração interrompida encontrada: a base localhost:%1 foi religada; ela está "
                                         "como antes da restauração. O arquivo descompactado em %2Restaura foi apagado.")
                              .arg(banco, pasta);
    for (const bool vaultrun : {false, true}) {
        SCOPED_TRACE(vaultrun ? "Vaultrun" : "Zozedad --mostrar");
        {
            ConexaoAberta usuario(banco);
            ASSERT_TRUE(usuario.conectada());
            QProcess zozedad;
            IniciaAteODesligamento(zozedad);
            ::kill(pid_t(zozedad.processId()), SIGKILL);
            ASSERT_TRUE(zozedad.waitForFinished(60000));
        }
        ASSERT_TRUE(Diario());
        EXPECT_TRUE(QString::fromUtf8(LeArquivo(ArquivoDiarioRestauracao(pasta))).contains(QStringLiteral("etapa=base-desligada")));
        EXPECT_TRUE(DesligadaNoCabecalho(banco)) << "left shut down";
        EXPECT_TRUE(QFile::exists(BancoProvisorio(banco)));

        if (vaultrun) {
            QFile::remove(pasta + QStringLiteral("registro.txt"));
            AbreParaServidor(destino);  // the server writes the backup there
            QProcess execucao;
            execucao.setProcessEnvironment(Instalacao::AmbienteSemDisplay());
            execucao.setWorkingDirectory(pasta);
            execucao.setProcessChannelMode(QProcess::MergedChannels);
            execucao.start(pasta + QStringLiteral("Vaultrun"), {});
            ASSERT_TRUE(execucao.waitForFinished(300000));
            EXPECT_EQ(execucao.exitCode(), 0) << execucao.readAll().constData();
            const QString linha = QString::fromLocal8Bit(LeArquivo(pasta + QStringLiteral("registro.txt"))).trimmed();
            EXPECT_TRUE(linha.contains(QStringLiteral(" - OK - Executado com sucesso"))) << linha.toStdString();
            EXPECT_TRUE(linha.endsWith(QStringLiteral("; ") + frase)) << linha.toStdString();
        } else {
            const Saida s = Roda({QStringLiteral("--mostrar")});
            EXPECT_EQ(s.codigo, 0) << s.erros.constData();
            EXPECT_EQ(QString::fromUtf8(s.erros), QStringLiteral("Zozedad: ") + frase + QLatin1Char('\n'));
            EXPECT_TRUE(s.saida.contains("Origem=")) << "and the verb went on";
        }
        EXPECT_FALSE(DesligadaNoCabecalho(banco));
        EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
        EXPECT_FALSE(QFile::exists(BancoProvisorio(banco)));
        EXPECT_TRUE(CopiasDeSeguranca().isEmpty());
        EXPECT_FALSE(Diario());
    }
}

// gbak dies with the Zozedad that started it: killed (SIGKILL) while gbak
// proves the backup, Zozedad leaves no gbak running on to write a scratch
// database beside the live one; the next start removes what it left.
TEST_F(RestauracaoLinha, MortaNaProvaNaoDeixaGbakRodando)
{
    UsaFerramentasLentas();
    const QString marca = dir.filePath(QStringLiteral("gbak.pid"));
    QProcess zozedad;
    IniciaRestauracao(zozedad, "prova", marca);
    ASSERT_TRUE(Aguarda([&] { return QFile::exists(marca) || zozedad.state() == QProcess::NotRunning; }));
    ASSERT_TRUE(QFile::exists(marca)) << zozedad.readAllStandardError().constData();
    const qint64 gbak = LeArquivo(marca).toLongLong();
    ASSERT_GT(gbak, 0);
    ::kill(pid_t(zozedad.processId()), SIGKILL);
    ASSERT_TRUE(zozedad.waitForFinished(60000));
    const bool acabou = Aguarda([gbak] { return ProcessoAcabou(gbak); }, 30000);
    EXPECT_TRUE(acabou) << "gbak " << gbak << " outlived the Zozedad that started it";
    if (!acabou)
        ::kill(pid_t(gbak), SIGKILL);
    ASSERT_TRUE(Diario());

    const Saida s = Roda({QStringLiteral("--mostrar")});
    EXPECT_TRUE(QString::fromUtf8(s.erros).contains(
        QStringLiteral("restauração interrompida encontrada: a base localhost:%1 não chegou a ser alterada").arg(banco)))
        << s.erros.constData();
    EXPECT_FALSE(Diario());
    EXPECT_TRUE(CopiasDeSeguranca().isEmpty()) << "the copy of a database never touched";
    EXPECT_FALSE(QFile::exists(BancoProvisorio(banco)));
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
}

// A database shut down by hand (gfix -shut full -force 0) is said to be shut
// down, with the command that brings it back, never as a database that could
// not be copied; it is left as it was found.
TEST_F(RestauracaoLinha, BaseDesligadaAMaoDizComoReligar)
{
    ASSERT_TRUE(DesligaAMao(banco));
    const Saida s = Roda({QStringLiteral("--restaurar"), local, QStringLiteral("--sim")});
    const QString erros = QString::fromUtf8(s.erros);
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(erros.contains(QStringLiteral("[ FALHA ] a base está desligada (shutdown); para religar: gfix -online "
                                              "localhost:%1\n")
                                   .arg(banco)))
        << erros.toStdString();
    EXPECT_FALSE(erros.contains(QStringLiteral("não pôde ser copiada"))) << erros.toStdString();
    EXPECT_TRUE(DesligadaNoCabecalho(banco));
    EXPECT_TRUE(CopiasDeSeguranca().isEmpty());
    EXPECT_FALSE(SobrouAlgo());
    EXPECT_FALSE(Diario());
    ASSERT_TRUE(ReligaAMao(banco));
}

// --listar: the Destino folder's archives and each destination's, newest first,
// one per line (origin, name, date, bytes, lock, state, version); then the
// recovery points the same way, an eighth column giving level and chain and
// saying which ones their place cannot restore (here the server's level 1,
// whose level 0 it lacks). A destination that does not answer is named on
// standard error and makes the exit code 1, the others still listed.
TEST_F(RestauracaoLinha, ListarMostraLocaisERemotos)
{
    IniciaServidor();
    ASSERT_TRUE(GravaArquivo(destino + QStringLiteral("/OUTRA-02-02-2024-0930.bkp.zip"), "x"));
    const QString nivel0 = QStringLiteral("BASE-05-02-2024-0300.nbk0.zip");
    const QString nivel1 = QStringLiteral("BASE-05-02-2024-1400.nbk1.05-02-2024-0300.zip");
    const QString semNivel0 = QStringLiteral("BASE-06-02-2024-0900.nbk1.06-02-2024-0300.zip");
    for (const QString& n : {nivel0, nivel1})
        ASSERT_TRUE(GravaArquivo(destino + QLatin1Char('/') + n, n.toUtf8()));
    ASSERT_TRUE(GravaArquivo(conta.pasta + QLatin1Char('/') + semNivel0, "123"));
    const qint64 tamanho = QFileInfo(arquivoZip).size();
    // Origin, name, date and bytes first, as scripts read them; lock, state and
    // version after, empty where the place keeps no versions.
    const QString pontosLocais =
        QStringLiteral("Local\t%1\t05/02/2024 14:00\t%2\t\t\t\tponto nível 1 (cadeia de 05/02/2024 03:00)\n"
                       "Local\t%3\t05/02/2024 03:00\t%4\t\t\t\tponto nível 0 (cadeia de 05/02/2024 03:00)\n")
            .arg(nivel1)
            .arg(nivel1.size())
            .arg(nivel0)
            .arg(nivel0.size());
    const QByteArray esperado =
        (QStringLiteral("FTP\t%1\t%4\t%3\t\t\t\nLocal\t%2\t01/02/2024 09:30\t%3\t\t\t\n").arg(Novo, Antigo).arg(tamanho).arg(DataNovo)
         + QStringLiteral("FTP\t%1\t06/02/2024 09:00\t3\t\t\t\tponto nível 1 (cadeia de 06/02/2024 03:00); não restaurável: "
                          "cadeia incompleta\n")
               .arg(semNivel0)
         + pontosLocais)
            .toUtf8();
    Saida s = Roda({QStringLiteral("--listar")});
    EXPECT_EQ(s.codigo, 0) << s.erros.constData();
    EXPECT_EQ(s.saida, esperado);

    cfg.Ftp.FTPPort = QString::number(PortaRecusada());
    Grava();
    s = Roda({QStringLiteral("--listar")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.saida, (QStringLiteral("Local\t%1\t01/02/2024 09:30\t%2\t\t\t\n").arg(Antigo).arg(tamanho) + pontosLocais).toUtf8());
    EXPECT_TRUE(s.erros.startsWith("FTP: ")) << s.erros.constData();
}

// The same archive on FTP, damaged there, and intact on S3: the restore takes
// the S3 copy and says the FTP one was passed over and why; --destino FTP fails
// with the damage, changing nothing; --destino takes a destination's name in any
// case, and one that is not configured is refused with those that are; --listar
// --destino lists that destination only.
TEST_F(RestauracaoLinha, CopiaIntegraEntreFtpES3EDestino)
{
    IniciaServidor();
    ASSERT_EQ(GaranteParS3(), QString());
    QString erro;
    const QString bucket = NovoBucketS3(false, &erro);
    ASSERT_FALSE(bucket.isEmpty()) << erro.toStdString();
    ConfiguraDestinoS3(cfg, bucket, QStringLiteral("copias/"));
    Grava();
    const QByteArray integro = LeArquivo(ComONome(arquivoZip, Novo, SenhaZip));
    ASSERT_TRUE(PoeObjetoS3(bucket, QStringLiteral("copias/") + Novo, integro));
    QByteArray danificado = integro;
    danificado[danificado.size() / 2] = char(danificado[danificado.size() / 2] ^ 1);
    ASSERT_TRUE(GravaArquivo(conta.pasta + QLatin1Char('/') + Novo, danificado));

    const QString r = QStringLiteral("--restaurar"), sv = QStringLiteral("--servidor"), sim = QStringLiteral("--sim"),
                  d = QStringLiteral("--destino");
    const QString pulada = QStringLiteral("FTP %1: danificado (").arg(Novo);
    const QString doS3 = QStringLiteral("[ Buscando %1 em S3 ]").arg(Novo);
    const QString doFtp = QStringLiteral("[ Buscando %1 em FTP ]").arg(Novo);
    const struct {
        const char* caso;
        QStringList argumentos;
        int codigo;
        QStringList em;     // in standard error, in this order
        QStringList fora;   // not in standard error
    } casos[] = {
        {"a mais recente íntegra", {r, sv, sim}, 0,
         {doFtp, pulada, QStringLiteral("; tentando a próxima"), doS3, QStringLiteral("[ Backup Restaurado. ]")}, {}},
        {"só o FTP", {r, sv, d, QStringLiteral("FTP"), sim}, 1,
         {doFtp, QStringLiteral("Não foi possível descompactar "), QStringLiteral("A base de dados não foi alterada.")},
         {doS3, QStringLiteral("tentando a próxima")}},
        {"só o S3, em minúsculas", {r, sv, Novo, d, QStringLiteral("s3"), sim}, 0,
         {doS3, QStringLiteral("[ Backup Restaurado. ]")}, {doFtp}},
        {"destino desconhecido", {r, sv, d, QStringLiteral("NUVEM"), sim}, 2,
         {QStringLiteral("o destino \"NUVEM\" não está configurado; os configurados são: FTP, S3.")}, {doFtp, doS3}},
        {"--destino com arquivo local", {r, local, d, QStringLiteral("FTP"), sim}, 2,
         {QStringLiteral("--destino só vale com --servidor")}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(ExecutaSql(banco, "delete from clientes where id > 10; commit;"));
        const Saida s = Roda(c.argumentos);
        const QString erros = QString::fromUtf8(s.erros);
        EXPECT_EQ(s.codigo, c.codigo) << s.erros.constData();
        EXPECT_EQ(ContaClientes(banco), c.codigo == 0 ? LinhasBackup : 10);
        qsizetype depois = -1;
        for (const QString& texto : c.em) {
            const qsizetype onde = erros.indexOf(texto, depois + 1);
            EXPECT_GT(onde, depois) << texto.toStdString() << " in order in:\n" << s.erros.constData();
            depois = std::max(depois, onde);
        }
        for (const QString& texto : c.fora)
            EXPECT_FALSE(erros.contains(texto)) << texto.toStdString() << " in:\n" << s.erros.constData();
        EXPECT_FALSE(SobrouAlgo());
    }

    const qint64 tamanho = integro.size();
    Saida s = Roda({QStringLiteral("--listar"), d, QStringLiteral("s3")});
    EXPECT_EQ(s.codigo, 0) << s.erros.constData();
    EXPECT_EQ(s.saida, QStringLiteral("S3\t%1\t%3\t%2\t\t\t\n").arg(Novo).arg(tamanho).arg(DataNovo).toUtf8());
    s = Roda({d, QStringLiteral("NUVEM"), QStringLiteral("--listar")});
    EXPECT_EQ(s.codigo, 2);
    EXPECT_TRUE(QString::fromUtf8(s.erros).contains(QStringLiteral("os configurados são: FTP, S3."))) << s.erros.constData();
    EXPECT_TRUE(s.saida.isEmpty());
}

// A listing that failed is said to have failed, with why, and never taken for a
// listing that found nothing: when no destination answered, and when the one
// that answered holds none of the database's archives.
TEST_F(RestauracaoLinha, ListagemQueFalhouNaoEhNenhumArquivo)
{
    ASSERT_EQ(GaranteParS3(), QString());
    QString erro;
    const QString bucket = NovoBucketS3(false, &erro);
    ASSERT_FALSE(bucket.isEmpty()) << erro.toStdString();
    cfg.Ftp.FTPHost = QStringLiteral("127.0.0.1");
    cfg.Ftp.FTPPort = QString::number(PortaRecusada());
    cfg.Ftp.FTPUser = QStringLiteral("copias");
    const struct {
        const char* caso;
        bool s3;
        QString motivo;
    } casos[] = {
        {"nenhum destino respondeu", false, QStringLiteral("Zozedad: a listagem falhou em FTP; não se sabe que arquivos guarda:\nFTP: ")},
        {"o que respondeu não tem arquivos", true,
         QStringLiteral("Zozedad: nenhum arquivo desta base de dados foi encontrado nos destinos que responderam, e a "
                        "listagem falhou em FTP:\nFTP: ")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (c.s3)
            ConfiguraDestinoS3(cfg, bucket, QStringLiteral("vazia/"));
        Grava();
        const Saida s = Roda({QStringLiteral("--restaurar"), QStringLiteral("--servidor"), QStringLiteral("--sim")});
        const QString erros = QString::fromUtf8(s.erros);
        EXPECT_EQ(s.codigo, 1);
        EXPECT_TRUE(erros.contains(c.motivo)) << s.erros.constData();
        EXPECT_FALSE(erros.contains(QStringLiteral("nenhum arquivo desta base de dados foi encontrado nos servidores")))
            << s.erros.constData();
        EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
    }
}

// A disk with no room for the backup as it is unpacked: the restore says so,
// naming the folder and the bytes the backup needs, and changes nothing.
TEST_F(RestauracaoLinha, DiscoCheioAoDescompactarDizOndeEQuanto)
{
    const QString restaura = pasta + QStringLiteral("Restaura");
    ASSERT_TRUE(QDir().mkpath(restaura));
    DiscoPequeno disco(restaura, QStringLiteral("4k"));
    if (!disco.ok())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    // The backup's size as another reader unpacks it.
    const QString fora = PastaTeste(dir, QStringLiteral("7z"));
    ASSERT_TRUE(SeteZipExtrai(arquivoZip, SenhaZip, fora));
    const qint64 necessarios = QFileInfo(fora + QStringLiteral("/BASE-01-02-2024-0930.bkp")).size();
    ASSERT_GT(necessarios, 4096) << "the backup must not fit";
    const Saida s = Roda({QStringLiteral("--restaurar"), local, QStringLiteral("--sim")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(QString::fromUtf8(s.erros).contains(
        QStringLiteral("não há espaço em disco em %1: No space left on device (são necessários %2 bytes)")
            .arg(restaura)
            .arg(necessarios)))
        << s.erros.constData();
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
    EXPECT_EQ(ConteudoPasta(restaura), QStringList());
}

// A bucket that keeps versions (Object Lock), where someone went after the
// copies: the original archive, locked, is still there behind what they did.
// Delete markers laid over it hide it; an archive of garbage written over its
// name takes its place as the current version. --listar shows every version
// with its lock's end, its state and its id; the restore finds the original
// behind either (passing the garbage over, with why) and restores it.
TEST_F(RestauracaoLinha, VersaoOriginalAtrasDeMarcaOuDeLixo)
{
    ASSERT_EQ(GaranteParS3(), QString());
    const QByteArray integro = LeArquivo(ComONome(arquivoZip, Novo, SenhaZip));
    const QString chave = QStringLiteral("copias/") + Novo;
    const QDateTime ate = QDateTime::currentDateTimeUtc().addDays(3);
    // A PUT by curl, as another client would make it; the version id the
    // server gave it.
    const auto poe = [&](const QString& bucket, const QByteArray& bytes, bool bloqueado) {
        const QString arquivo = PastaTeste(dir, QStringLiteral("put")) + QStringLiteral("/objeto");
        if (!GravaArquivo(arquivo, bytes))
            return QString();
        QStringList extras{QStringLiteral("-H"),
                           QStringLiteral("Content-MD5: ")
                               + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toBase64())};
        if (bloqueado)
            extras << QStringLiteral("-H") << QStringLiteral("x-amz-object-lock-mode: GOVERNANCE") << QStringLiteral("-H")
                   << QStringLiteral("x-amz-object-lock-retain-until-date: ")
                          + ate.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.000Z"));
        const RespostaCurlS3 r = CurlS3(QStringLiteral("PUT"), QStringLiteral("/%1/%2").arg(bucket, chave), extras, arquivo);
        const QRegularExpression versao(QStringLiteral("(?im)^x-amz-version-id:\\s*(\\S+)"));
        return r.status == 200 ? versao.match(QString::fromUtf8(r.cabecalhos)).captured(1) : QString();
    };
    const QString bloqueio = QStringLiteral("bloqueado até ") + ate.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
    const QByteArray lixo = QByteArray("isto não é um arquivo de backup ").repeated(40);
    const QString data = DataNovo;
    const struct {
        const char* caso;
        bool lixoPorCima;  // else delete markers over the name
    } casos[] = {{"marcas de remoção por cima", false}, {"lixo gravado por cima", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QString erro;
        const QString bucket = NovoBucketS3(true, &erro);
        ASSERT_FALSE(bucket.isEmpty()) << erro.toStdString();
        const QString original = poe(bucket, integro, true);
        ASSERT_FALSE(original.isEmpty());
        QString outra;
        if (c.lixoPorCima) {
            outra = poe(bucket, lixo, false);
            ASSERT_FALSE(outra.isEmpty());
        } else {
            for (int i = 0; i < 2; ++i)
                ASSERT_EQ(CurlS3(QStringLiteral("DELETE"), QStringLiteral("/%1/%2").arg(bucket, chave)).status, 204);
        }
        cfg = ConfiguracaoDaRestauracao(SenhaZip);
        ConfiguraDestinoS3(cfg, bucket, QStringLiteral("copias/"));
        Grava();

        Saida s = Roda({QStringLiteral("--listar"), QStringLiteral("--destino"), QStringLiteral("S3")});
        EXPECT_EQ(s.codigo, 0) << s.erros.constData();
        const QString linhaOriginal = QStringList{QStringLiteral("S3"), Novo, data, QString::number(integro.size()), bloqueio,
                                                  c.lixoPorCima ? QStringLiteral("sobrescrito") : QStringLiteral("oculto"),
                                                  original}
                                          .join(QLatin1Char('\t'))
                                      + QLatin1Char('\n');
        const QString linhaLixo =
            QStringList{QStringLiteral("S3"), Novo, data, QString::number(lixo.size()), QString(), QString(), outra}.join(
                QLatin1Char('\t'))
            + QLatin1Char('\n');
        EXPECT_EQ(s.saida.toStdString(), (c.lixoPorCima ? linhaLixo + linhaOriginal : linhaOriginal).toStdString());

        ASSERT_TRUE(ExecutaSql(banco, "delete from clientes where id > 10; commit;"));
        s = Roda({QStringLiteral("--restaurar"), QStringLiteral("--servidor"), QStringLiteral("--sim")});
        const QString erros = QString::fromUtf8(s.erros);
        EXPECT_EQ(s.codigo, 0) << s.erros.constData();
        EXPECT_EQ(ContaClientes(banco), LinhasBackup);
        EXPECT_TRUE(erros.contains(QStringLiteral("[ Buscando %1 (versão %2) em S3 ]").arg(Novo, original)))
            << s.erros.constData();
        // The name's first written version is the runner's: what was written
        // over it later is never fetched.
        if (c.lixoPorCima) {
            EXPECT_FALSE(erros.contains(QStringLiteral("(versão %1)").arg(outra))) << s.erros.constData();
        }
        EXPECT_FALSE(SobrouAlgo());
    }
}

// Copies planted in the bucket by someone holding its keys: a well-formed
// archive of the runner's kind with no backup in it over the newest name,
// another database's archive under a name of this one's, and a real backup
// under a name still hours ahead. The restore passes over the first two with
// their reasons (gbak's test restore; the entry's name) and restores the
// runner's older archive; the one named ahead is never tried, is marked in
// --listar, and is restored only when named with --versao.
TEST_F(RestauracaoLinha, CopiasPlantadasPassadasAteUmaQueRestaura)
{
    ASSERT_EQ(GaranteParS3(), QString());
    QString erro;
    const QString bucket = NovoBucketS3(true, &erro);
    ASSERT_FALSE(bucket.isEmpty()) << erro.toStdString();
    ConfiguraDestinoS3(cfg, bucket, QStringLiteral("copias/"));
    Grava();
    const QString nossa = NomeArquivoBackup(QStringLiteral("BASE"), MinutosAtras(40));
    const QString alheia = NomeArquivoBackup(QStringLiteral("BASE"), MinutosAtras(30));
    const QString futura = NomeArquivoBackup(QStringLiteral("BASE"), MinutosAtras(-180));
    const QString trabalho = PastaTeste(dir, QStringLiteral("pacotes"));
    // Whole, encrypted with the settings' password, named as ours: no backup.
    const QString entrada = trabalho + QLatin1Char('/') + EntradaDoArquivo(Novo);
    ASSERT_TRUE(GravaArquivo(entrada, QByteArray("nada de backup aqui ").repeated(3000)));
    ASSERT_TRUE(Compacta(entrada, entrada + QStringLiteral(".zip"), SenhaZip).ok());
    const QString outraBase = ArquivoDeBackupReal(trabalho, QStringLiteral("OUTRA-01-02-2024-0930.bkp"), 5, SenhaZip);
    ASSERT_FALSE(outraBase.isEmpty());
    ASSERT_TRUE(PoeObjetoS3(bucket, QStringLiteral("copias/") + nossa, LeArquivo(ComONome(arquivoZip, nossa, SenhaZip))));
    ASSERT_TRUE(PoeObjetoS3(bucket, QStringLiteral("copias/") + alheia, LeArquivo(outraBase)));
    ASSERT_TRUE(PoeObjetoS3(bucket, QStringLiteral("copias/") + Novo, LeArquivo(entrada + QStringLiteral(".zip"))));
    ASSERT_TRUE(PoeObjetoS3(bucket, QStringLiteral("copias/") + futura, LeArquivo(ComONome(arquivoZip, futura, SenhaZip))));

    Saida s = Roda({QStringLiteral("--listar"), QStringLiteral("--destino"), QStringLiteral("S3")});
    EXPECT_EQ(s.codigo, 0) << s.erros.constData();
    QString idFutura;
    for (const QString& linha : QString::fromUtf8(s.saida).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList colunas = linha.split(QLatin1Char('\t'));
        ASSERT_GE(colunas.size(), 7) << linha.toStdString();
        EXPECT_EQ(colunas.at(5) == QStringLiteral("não-reconhecida"), colunas.at(1) == futura) << linha.toStdString();
        if (colunas.at(1) == futura)
            idFutura = colunas.at(6);
    }
    ASSERT_FALSE(idFutura.isEmpty()) << s.saida.constData();
    EXPECT_TRUE(QString::fromUtf8(s.erros).contains(QStringLiteral("o momento do nome ainda não chegou"))) << s.erros.constData();

    ASSERT_TRUE(ExecutaSql(banco, "delete from clientes where id > 10; commit;"));
    s = Roda({QStringLiteral("--restaurar"), QStringLiteral("--servidor"), QStringLiteral("--sim")});
    QString erros = QString::fromUtf8(s.erros);
    ASSERT_EQ(s.codigo, 0) << erros.toStdString();
    EXPECT_EQ(ContaClientes(banco), LinhasBackup);
    EXPECT_TRUE(erros.contains(QStringLiteral("S3 %1").arg(Novo)) && erros.contains(QStringLiteral("o gbak não o restaurou")))
        << erros.toStdString();
    EXPECT_TRUE(erros.contains(QStringLiteral("S3 %1").arg(alheia)) && erros.contains(QStringLiteral("não foi gerado por este programa")))
        << erros.toStdString();
    EXPECT_FALSE(erros.contains(QStringLiteral("[ Buscando %1").arg(futura))) << erros.toStdString();
    EXPECT_TRUE(erros.contains(QStringLiteral("Restaurado de %1").arg(nossa))) << erros.toStdString();
    EXPECT_FALSE(SobrouAlgo());

    // Named by the operator, the one not taken for ours is restored all the same.
    ASSERT_TRUE(ExecutaSql(banco, "delete from clientes where id > 10; commit;"));
    s = Roda({QStringLiteral("--restaurar"), QStringLiteral("--servidor"), futura, QStringLiteral("--versao"), idFutura,
              QStringLiteral("--sim")});
    erros = QString::fromUtf8(s.erros);
    ASSERT_EQ(s.codigo, 0) << erros.toStdString();
    EXPECT_EQ(ContaClientes(banco), LinhasBackup);
    EXPECT_TRUE(erros.contains(QStringLiteral("[ Buscando %1 (versão %2) em S3 ]").arg(futura, idFutura))) << erros.toStdString();
    s = Roda({QStringLiteral("--restaurar"), QStringLiteral("--versao"), idFutura, QStringLiteral("--sim")});
    EXPECT_EQ(s.codigo, 2) << s.erros.constData();
}

}  // namespace
