// Zozedad's restore with three databases in one CONFIG.ini ([Sistema], then
// [Banco:FISCAL] and [Banco:ESTOQUE], each with its own file and Destino), run
// as the built program against the real Firebird server and a real FTP
// server (pyftpdlib): `--banco NOME`
// restores that database from its own archives, and nothing of the others (the
// database file, the archives, the copies taken before a restore, the journal,
// the lock) is touched; a restore of one runs while another's is under way;
// one killed half way is put back by the next start, the others left alone.
#include "ProgramaZozedad.h"
#include "apoio/Arquivos.h"
#include "apoio/ArquivosNomeados.h"
#include "apoio/ContasFtp.h"
#include "apoio/Firebird.h"
#include "apoio/Processos.h"
#include "configuracao/Configuracao.h"
#include "plataforma/Plataforma.h"
#include "estado/DiarioRestauracao.h"
#include "restauracao/Restauracao.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <tuple>

namespace {

constexpr int LinhasBackup = 250;
constexpr int LinhasExistentes = 100;

// What "untouched" means for one database: its file's bytes and modification
// time, every file of its Destino folder with its own, no journal of its own,
// its restore lock free.
struct Retrato {
    QByteArray resumo;
    QDateTime modificada;
    QStringList destino;  // "name size mtime", sorted

    friend bool operator==(const Retrato&, const Retrato&) = default;
};

struct Base {
    QString nome;     // as --banco takes it ("Sistema" is the first)
    QString banco;    // as Configuracao::Banco has it ("" for the first)
    QString arquivo;  // the database file
    QString destino;  // its Destino folder
    QString backup;   // a real archive of LinhasBackup rows in that folder, named from the file
};

class RestauracaoBancos : public ::testing::Test {
protected:
    static inline std::unique_ptr<QTemporaryDir> origem;
    static inline QString arquivoZip;

    static void SetUpTestSuite()
    {
        origem = std::make_unique<QTemporaryDir>();
        arquivoZip = ArquivoDeBackupReal(origem->path(), QStringLiteral("MODELO-01-02-2024-0930.bkp"), LinhasBackup);
        ASSERT_FALSE(arquivoZip.isEmpty());
    }
    static void TearDownTestSuite() { origem.reset(); }

    QTemporaryDir dir;
    QString pasta;  // the program and its CONFIG.ini
    QString config;
    std::map<QString, Base> bases;  // by nome

    void SetUp() override
    {
        AbreParaServidor(dir.path());
        pasta = PastaTeste(dir, QStringLiteral("programa")) + QLatin1Char('/');
        config = pasta + QStringLiteral("CONFIG.ini");
        ASSERT_TRUE(QFile::copy(QStringLiteral(VAULTRUN_BUILD_DIR "/settings/Zozedad"), pasta + QStringLiteral("Zozedad")));
        const QString dados = PastaTeste(dir, QStringLiteral("dados"));
        AbreParaServidor(dados);
        for (const auto& [nome, banco, arquivo] : {std::tuple{"Sistema", "", "BASE"}, std::tuple{"FISCAL", "FISCAL", "FISCAL"},
                                                   std::tuple{"ESTOQUE", "ESTOQUE", "ESTOQUE"}}) {
            Base b;
            b.nome = QLatin1String(nome);
            b.banco = QLatin1String(banco);
            b.arquivo = dados + QLatin1Char('/') + QLatin1String(arquivo) + QStringLiteral(".FDB");
            b.destino = PastaTeste(dir, QStringLiteral("destino-") + b.nome);
            AbreParaServidor(b.destino);
            b.backup = b.destino + QLatin1Char('/') + QLatin1String(arquivo) + QStringLiteral("-01-02-2024-0930.bkp.zip");
            CriaBanco(b.arquivo, LinhasExistentes);
            ASSERT_TRUE(QFile::copy(arquivoZip, b.backup));
            bases[b.nome] = b;
        }
        Configuracao sistema;
        sistema.GBAK = LocalizaPrograma(QStringLiteral("gbak"));
        sistema.Host = QStringLiteral("localhost:");
        sistema.SYSDBAPass = "bluefjord";
        sistema.Origem = bases[QStringLiteral("Sistema")].arquivo;
        sistema.Destino = bases[QStringLiteral("Sistema")].destino;
        ASSERT_TRUE(GravaConfiguracao(config, sistema).ok());
        for (const char* nome : {"FISCAL", "ESTOQUE"})
            GravaBase(QLatin1String(nome), {});
    }

    // A further database's section: its Origem and Destino, and `gbak` when given.
    void GravaBase(const QString& nome, const QString& gbak)
    {
        const Base& b = bases[nome];
        Configuracao c = LeConfiguracao(ArquivoDoBanco{config, b.banco});
        c.Banco = b.banco;
        c.Origem = b.arquivo;
        c.Destino = b.destino;
        QStringList chaves{QStringLiteral("Origem"), QStringLiteral("Destino")};
        if (!gbak.isEmpty()) {
            c.GBAK = gbak;
            chaves << QStringLiteral("GBAK");
        }
        ASSERT_TRUE(GravaChavesDoBanco(config, c, chaves).ok());
    }

    Retrato Retrata(const QString& nome) const
    {
        const Base& b = bases.at(nome);
        Retrato r;
        r.resumo = QCryptographicHash::hash(LeArquivo(b.arquivo), QCryptographicHash::Sha256);
        r.modificada = QFileInfo(b.arquivo).lastModified();
        for (const QFileInfo& f : QDir(b.destino).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            r.destino << QStringLiteral("%1 %2 %3").arg(f.fileName()).arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
        return r;
    }

    bool Diario(const QString& nome) const { return QFile::exists(ArquivoDiarioRestauracao(pasta, bases.at(nome).banco)); }

    // Nobody holds the database's restore lock: taken and given back here.
    bool TravaLivre(const QString& nome) const
    {
        QLockFile trava(ArquivoTravaRestauracao(pasta, bases.at(nome).banco));
        trava.setStaleLockTime(0);
        if (!trava.tryLock(0))
            return false;
        trava.unlock();
        return true;
    }

    QStringList CopiasAntes(const QString& nome) const
    {
        const Base& b = bases.at(nome);
        return QDir(b.destino).entryList({QFileInfo(b.arquivo).completeBaseName() + QStringLiteral("-antes-da-restauracao-*")},
                                         QDir::Files);
    }

    QStringList Restaura(const QString& nome) const
    {
        QStringList args;
        if (nome != QLatin1String("Sistema"))
            args << QStringLiteral("--banco") << nome;
        return args << QStringLiteral("--restaurar") << bases.at(nome).backup << QStringLiteral("--sim");
    }

    Saida Roda(const QStringList& argumentos) const { return RodaZozedad(pasta + QStringLiteral("Zozedad"), argumentos); }

    std::map<QString, Retrato> Retratos() const
    {
        std::map<QString, Retrato> r;
        for (const auto& [nome, b] : bases)
            r[nome] = Retrata(nome);
        return r;
    }
};

// Each database restored by its name (in any case) from its own archive, over
// its own file, its copy taken into its own Destino and named from its own
// file; the other two are left exactly as they were. --listar of a database
// sees its own archives only.
TEST_F(RestauracaoBancos, RestaurarUmaBaseNaoTocaAsOutras)
{
    const struct {
        const char* nome;   // the database
        QStringList banco;  // how it is named on the command line
    } casos[] = {
        {"Sistema", {}},
        {"FISCAL", {QStringLiteral("--banco"), QStringLiteral("fiscal")}},
        {"ESTOQUE", {QStringLiteral("--banco"), QStringLiteral("ESTOQUE")}},
    };
    for (const auto& c : casos) {
        const QString nome = QLatin1String(c.nome);
        SCOPED_TRACE(c.nome);
        const Base& b = bases.at(nome);

        const Saida lista = Roda(c.banco + QStringList{QStringLiteral("--listar")});
        EXPECT_EQ(lista.codigo, 0) << lista.erros.constData();
        EXPECT_EQ(QString::fromUtf8(lista.saida).count(QLatin1Char('\n')), 1) << lista.saida.constData();
        EXPECT_TRUE(lista.saida.contains(QFileInfo(b.backup).fileName().toUtf8())) << lista.saida.constData();

        // Every database but those already restored holds LinhasExistentes rows.
        const std::map<QString, Retrato> antes = Retratos();
        const Saida s = Roda(c.banco + QStringList{QStringLiteral("--restaurar"), b.backup, QStringLiteral("--sim")});
        EXPECT_EQ(s.codigo, 0) << s.erros.constData();
        EXPECT_EQ(ContaClientes(b.arquivo), LinhasBackup);
        EXPECT_EQ(CopiasAntes(nome).size(), 1) << QDir(b.destino).entryList().join(u' ').toStdString();
        EXPECT_FALSE(Diario(nome));
        EXPECT_TRUE(TravaLivre(nome));
        for (const auto& [outra, retrato] : antes) {
            if (outra == nome)
                continue;
            SCOPED_TRACE(outra.toStdString());
            EXPECT_EQ(Retrata(outra), retrato);
            EXPECT_FALSE(Diario(outra));
            EXPECT_TRUE(TravaLivre(outra));
            EXPECT_TRUE(CopiasAntes(outra).isEmpty() || ContaClientes(bases.at(outra).arquivo) == LinhasBackup)
                << "a copy only of a database that was itself restored";
        }
    }
}

// A restore of FISCAL held with its database shut down (a user connected; the
// stand-in gfix of FISCAL's own GBAK holds on there): ESTOQUE is restored
// meanwhile, start to end. Then FISCAL's Zozedad is killed outright: its
// journal stays, the others have none; the next start of Zozedad brings FISCAL
// back on line as it was, and touches neither ESTOQUE nor Sistema.
TEST_F(RestauracaoBancos, OutraBaseRestauradaDuranteEDepoisDeUmaMorta)
{
    GravaBase(QStringLiteral("FISCAL"), QStringLiteral(VAULTRUN_TESTS_DIR "/pares/ferramentas_lentas/gbak"));
    const QString fiscal = bases.at(QStringLiteral("FISCAL")).arquivo;
    const QString estoque = bases.at(QStringLiteral("ESTOQUE")).arquivo;
    {
        ConexaoAberta usuario(fiscal);
        ASSERT_TRUE(usuario.conectada());
        QProcess zozedad;
        QProcessEnvironment amb = Instalacao::AmbienteSemDisplay();
        amb.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        amb.insert(QStringLiteral("FERRAMENTAS_LENTAS"), QStringLiteral("desliga"));
        zozedad.setProcessEnvironment(amb);
        zozedad.setWorkingDirectory(pasta);
        zozedad.start(pasta + QStringLiteral("Zozedad"), Restaura(QStringLiteral("FISCAL")));
        ASSERT_TRUE(zozedad.waitForStarted());
        ASSERT_TRUE(Aguarda([&] { return DesligadaNoCabecalho(fiscal) || zozedad.state() == QProcess::NotRunning; }));
        ASSERT_TRUE(DesligadaNoCabecalho(fiscal)) << zozedad.readAllStandardError().constData();
        EXPECT_TRUE(Diario(QStringLiteral("FISCAL")));
        EXPECT_FALSE(TravaLivre(QStringLiteral("FISCAL")));

        const Retrato sistema = Retrata(QStringLiteral("Sistema"));
        const Saida s = Roda(Restaura(QStringLiteral("ESTOQUE")));
        EXPECT_EQ(s.codigo, 0) << s.erros.constData();
        EXPECT_EQ(ContaClientes(estoque), LinhasBackup) << "restored while FISCAL's restore was under way";
        EXPECT_FALSE(Diario(QStringLiteral("ESTOQUE")));
        EXPECT_EQ(Retrata(QStringLiteral("Sistema")), sistema);
        EXPECT_TRUE(DesligadaNoCabecalho(fiscal)) << "FISCAL's restore is still held";

        ::kill(pid_t(zozedad.processId()), SIGKILL);
        ASSERT_TRUE(zozedad.waitForFinished(60000));
    }
    ASSERT_TRUE(Diario(QStringLiteral("FISCAL")));
    EXPECT_TRUE(QString::fromUtf8(LeArquivo(ArquivoDiarioRestauracao(pasta, QStringLiteral("FISCAL"))))
                    .contains(QStringLiteral("etapa=base-desligada")));
    EXPECT_TRUE(DesligadaNoCabecalho(fiscal)) << "left shut down";
    EXPECT_FALSE(Diario(QStringLiteral("Sistema")));
    EXPECT_FALSE(Diario(QStringLiteral("ESTOQUE")));

    const std::map<QString, Retrato> antes = Retratos();
    const Saida s = Roda({QStringLiteral("--banco"), QStringLiteral("ESTOQUE"), QStringLiteral("--mostrar")});
    EXPECT_EQ(s.codigo, 0) << s.erros.constData();
    // The backup FISCAL's restore had unpacked goes too, and is said to.
    EXPECT_EQ(QString::fromUtf8(s.erros),
              QStringLiteral("Zozedad: restauração interrompida encontrada: a base localhost:%1 foi religada; ela está como "
                             "antes da restauração. O arquivo descompactado em %2 foi apagado.\n")
                  .arg(fiscal, PastaDaRestauracao(pasta, QStringLiteral("FISCAL")) + QStringLiteral("Restaura")));
    EXPECT_EQ(ConteudoPasta(PastaDaRestauracao(pasta, QStringLiteral("FISCAL")) + QStringLiteral("Restaura")), QStringList());
    EXPECT_FALSE(DesligadaNoCabecalho(fiscal));
    EXPECT_EQ(ContaClientes(fiscal), LinhasExistentes);
    EXPECT_FALSE(QFile::exists(BancoProvisorio(fiscal)));
    EXPECT_TRUE(CopiasAntes(QStringLiteral("FISCAL")).isEmpty());
    EXPECT_FALSE(Diario(QStringLiteral("FISCAL")));
    EXPECT_TRUE(TravaLivre(QStringLiteral("FISCAL")));
    for (const char* outra : {"Sistema", "ESTOQUE"}) {
        SCOPED_TRACE(outra);
        EXPECT_EQ(Retrata(QLatin1String(outra)), antes.at(QLatin1String(outra)));
        EXPECT_FALSE(Diario(QLatin1String(outra)));
        EXPECT_TRUE(TravaLivre(QLatin1String(outra)));
    }
}

// --servidor for FISCAL looks in FISCAL's own server folder (its FTPDir over
// Sistema's account): the newer archive named like FISCAL's in Sistema's
// folder is none of its copies. Fetched and unpacked in FISCAL's own scratch
// folder, which is left empty; Sistema and ESTOQUE untouched.
TEST_F(RestauracaoBancos, ServidorDaPropriaBase)
{
    ContaFtpTeste conta = IniciaContaFtp(ProtocoloTeste::Ftp, PastaTeste(dir, QStringLiteral("servidor")));
    ASSERT_TRUE(conta.servidor && conta.servidor->ok());
    Configuracao sistema = LeConfiguracao(config);
    conta.Configura(sistema);
    ASSERT_TRUE(GravaConfiguracao(config, sistema).ok());
    Configuracao fiscal = LeConfiguracao(ArquivoDoBanco{config, QStringLiteral("FISCAL")});
    fiscal.Ftp.FTPDir = sistema.Ftp.FTPDir + QStringLiteral("/fiscal");
    ASSERT_TRUE(GravaChavesDoBanco(config, fiscal,
                                   {QStringLiteral("Origem"), QStringLiteral("Destino"), QStringLiteral("FTPDir")})
                    .ok());
    ASSERT_TRUE(QDir().mkpath(conta.pasta + QStringLiteral("/fiscal")));
    const QString proprio = QStringLiteral("FISCAL-05-02-2024-2210.bkp.zip");
    const QString alheio = QStringLiteral("FISCAL-09-02-2024-2210.bkp.zip");
    ASSERT_TRUE(conta.Guarda(ComONome(arquivoZip, proprio), QStringLiteral("fiscal/") + proprio));
    ASSERT_TRUE(conta.Guarda(ComONome(arquivoZip, alheio), alheio));

    const std::map<QString, Retrato> antes = Retratos();
    const Saida s = Roda({QStringLiteral("--banco"), QStringLiteral("FISCAL"), QStringLiteral("--restaurar"),
                          QStringLiteral("--servidor"), QStringLiteral("--sim")});
    const QString erros = QString::fromUtf8(s.erros);
    EXPECT_EQ(s.codigo, 0) << s.erros.constData();
    EXPECT_TRUE(erros.contains(QStringLiteral("[ Buscando %1 em FTP ]").arg(proprio))) << s.erros.constData();
    EXPECT_FALSE(erros.contains(alheio)) << s.erros.constData();
    EXPECT_EQ(ContaClientes(bases.at(QStringLiteral("FISCAL")).arquivo), LinhasBackup);
    EXPECT_EQ(CopiasAntes(QStringLiteral("FISCAL")).size(), 1);
    EXPECT_EQ(ConteudoPasta(PastaDaRestauracao(pasta, QStringLiteral("FISCAL")) + QStringLiteral("Restaura")), QStringList());
    EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("Restaura"))) << "the first database's scratch folder";
    for (const char* outra : {"Sistema", "ESTOQUE"}) {
        SCOPED_TRACE(outra);
        EXPECT_EQ(Retrata(QLatin1String(outra)), antes.at(QLatin1String(outra)));
        EXPECT_FALSE(Diario(QLatin1String(outra)));
        EXPECT_TRUE(CopiasAntes(QLatin1String(outra)).isEmpty());
    }
}

}  // namespace
