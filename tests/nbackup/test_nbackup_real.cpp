// Recovery points with the real nbackup, gfix and fbstat against the real
// Firebird server: levels made between changes and each point restored to
// exactly its rows; a damaged level refused by the proof with nothing else
// touched; and an nbackup killed mid-copy, whose copy state the next run ends.
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/NbackupDeTeste.h"
#include "apoio/Processos.h"
#include "gbak/FerramentasFirebird.h"
#include "nbackup/EstadoBackupFisico.h"
#include "nbackup/NivelNbackup.h"
#include "nbackup/ProvaCadeia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

ServidorNbackup Servidor(const QString& host = QStringLiteral("localhost:")) { return ServidorNbackupDeTeste(host); }


// The folder's files and their sizes: what "nothing was touched" compares.
QMap<QString, qint64> Conteudo(const QString& pasta)
{
    QMap<QString, qint64> m;
    for (const QFileInfo& f : QDir(pasta).entryInfoList(QDir::Files | QDir::Hidden))
        m.insert(f.fileName(), f.size());
    return m;
}

// The chain restored by the test itself into `destino`, opened to the server
// (nbackup writes it owner-only), and its CLIENTES counted.
int ClientesRestaurados(const QStringList& niveis, const QString& destino)
{
    const ComandoGbak c = ComandoRestauraCadeia(Servidor(), destino, niveis);
    const SaidaFerramenta r = RodaFerramenta(c.programa, c.argumentos, c.senha);
    if (!r.ok) {
        ADD_FAILURE() << r.motivo.texto().toStdString();
        return -1;
    }
    QFile::setPermissions(destino, QFile::permissions(destino) | QFileDevice::ReadOther | QFileDevice::WriteOther);
    return ContaClientes(destino);
}

class Nbackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        pasta_ = dir_.path() + QStringLiteral("/base");
        backups_ = dir_.path() + QStringLiteral("/backups");
        ASSERT_TRUE(QDir().mkpath(pasta_));
        ASSERT_TRUE(QDir().mkpath(backups_));
        banco_ = pasta_ + QStringLiteral("/BASE.FDB");
        CriaBanco(banco_, 10);
    }

    QString Backup(const QString& nome) const { return backups_ + QLatin1Char('/') + nome; }

    // A level that must work.
    QString Nivel(int nivel, const QString& nome)
    {
        const NivelFeito n = FazNivel(Servidor(), banco_, nivel, Backup(nome));
        EXPECT_TRUE(n.ok()) << n.falha.texto().toStdString();
        EXPECT_EQ(n.bytes, QFileInfo(Backup(nome)).size());
        EXPECT_GT(n.bytes, 0);
        return n.arquivo;
    }

    EstadoBackupFisico Estado() const
    {
        const LeituraBackupFisico l = LeEstadoBackupFisico(Servidor(), banco_);
        EXPECT_TRUE(l.falha.vazio()) << l.falha.texto().toStdString();
        return l.estado;
    }

    QTemporaryDir dir_;
    QString pasta_;
    QString backups_;
    QString banco_;
};

// The daily level 0, two hourly level 1s against it, and a level 2 on the
// second: each point restores to the rows the database had when it was made,
// and each chain passes the proof.
TEST_F(Nbackup, CadaPontoRestauraAsLinhasDoSeuMomento)
{
    const QString zero = Nivel(0, QStringLiteral("BASE.nbk0"));
    AcrescentaClientes(banco_, 11, 15);
    const QString umA = Nivel(1, QStringLiteral("BASE-1400.nbk1"));
    AcrescentaClientes(banco_, 16, 22);
    const QString umB = Nivel(1, QStringLiteral("BASE-1500.nbk1"));
    AcrescentaClientes(banco_, 23, 25);
    const QString dois = Nivel(2, QStringLiteral("BASE-1530.nbk2"));
    // A level 1 holds the pages changed since the level 0 only.
    EXPECT_LT(QFileInfo(umA).size(), QFileInfo(zero).size());

    const struct {
        QStringList cadeia;
        int clientes;
    } casos[] = {
        {{zero}, 10},
        {{zero, umA}, 15},
        {{zero, umB}, 22},
        {{zero, umB, dois}, 25},
    };
    int i = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cadeia.join(QLatin1Char(' ')).toStdString());
        const ProvaDaCadeia prova = ProvaCadeia(Servidor(), caso.cadeia, backups_);
        EXPECT_TRUE(prova.ok) << prova.falha.texto().toStdString();
        EXPECT_EQ(prova.nivelFalho, -1);
        EXPECT_EQ(ClientesRestaurados(caso.cadeia, dir_.path() + QStringLiteral("/ponto%1.fdb").arg(i++)),
                  caso.clientes);
    }
    // Only the levels are left beside the backups: no scratch database, no delta.
    EXPECT_EQ(Conteudo(backups_).keys(),
              (QStringList{QStringLiteral("BASE-1400.nbk1"), QStringLiteral("BASE-1500.nbk1"),
                           QStringLiteral("BASE-1530.nbk2"), QStringLiteral("BASE.nbk0")}));
    EXPECT_EQ(Conteudo(pasta_).keys(), QStringList{QStringLiteral("BASE.FDB")});
    EXPECT_EQ(Estado(), EstadoBackupFisico::Normal);
}


void Trunca(const QString& arquivo) { ASSERT_TRUE(QFile::resize(arquivo, QFileInfo(arquivo).size() / 2)); }

// A damaged level is refused by the proof, which names it, and nothing but the
// proof's own scratch database was written (and it is gone).
TEST_F(Nbackup, NivelDanificadoERecusadoPelaProvaSemTocarNoResto)
{
    const QString zero = Nivel(0, QStringLiteral("BASE.nbk0"));
    AcrescentaClientes(banco_, 11, 400);
    const QString um = Nivel(1, QStringLiteral("BASE.nbk1"));
    // A level 1 of another day's level 0: right in itself, wrong in this chain.
    const QString outroZero = Nivel(0, QStringLiteral("OUTRO.nbk0"));
    AcrescentaClientes(banco_, 401, 410);
    const QString outroUm = Nivel(1, QStringLiteral("OUTRO.nbk1"));
    const int pagina = TamanhoPagina(banco_);
    ASSERT_GT(pagina, 0);

    const struct {
        const char* nome;
        std::function<void()> estraga;
        QStringList cadeia;
        int nivelFalho;
        bool restaura;         // nbackup -R alone accepts the chain: only the validation refuses it
        const char* original;  // part of the tool's words
    } casos[] = {
        // gfix ends with 0 here and only its words say what it found.
        {"paginas de dados trocadas", [&] { EstragaPaginasDeDados(um, pagina, 40, pagina - 192, 0x55); },
         {zero, um}, 1, true, "Summary of validation errors"},
        // The records (stored from the page's end) zeroed: gfix stops on them.
        {"registros zerados", [&] { EstragaPaginasDeDados(um, pagina, pagina / 2, pagina, 0); }, {zero, um}, 1,
         true, "consistency check"},
        {"nivel 1 cortado", [&] { Trunca(um); }, {zero, um}, 1, false, "Unexpected end of backup file"},
        {"nivel 1 de outra cadeia", [] {}, {zero, outroUm}, 1, false, "Wrong order of backup files"},
        {"nivel 0 cortado", [&] { Trunca(zero); }, {zero, outroUm}, 0, false, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case on fresh copies of the good levels.
        const QString copias = dir_.path() + QStringLiteral("/copias");
        ASSERT_TRUE(QDir(copias).removeRecursively() || !QDir(copias).exists());
        ASSERT_TRUE(QDir().mkpath(copias));
        for (const QString& f : {zero, um, outroZero, outroUm})
            ASSERT_TRUE(QFile::copy(f, copias + QLatin1Char('/') + QFileInfo(f).fileName()));
        caso.estraga();
        const QMap<QString, qint64> antes = Conteudo(backups_);

        const ProvaDaCadeia prova = ProvaCadeia(Servidor(), caso.cadeia, backups_);

        EXPECT_FALSE(prova.ok);
        EXPECT_EQ(prova.nivelFalho, caso.nivelFalho);
        EXPECT_TRUE(prova.falha.frase.startsWith(QStringLiteral("o nível %1 (%2)")
                                                     .arg(caso.nivelFalho)
                                                     .arg(QFileInfo(caso.cadeia.at(caso.nivelFalho)).fileName())))
            << prova.falha.texto().toStdString();
        EXPECT_TRUE(prova.falha.original.contains(QLatin1String(caso.original))) << prova.falha.texto().toStdString();
        EXPECT_FALSE(prova.falha.original.isEmpty());
        EXPECT_EQ(Conteudo(backups_), antes);
        EXPECT_EQ(ContaClientes(banco_), 410);
        const QString avulsa = dir_.path() + QStringLiteral("/avulsa.fdb");
        QFile::remove(avulsa);
        const ComandoGbak restaura = ComandoRestauraCadeia(Servidor(), avulsa, caso.cadeia);
        EXPECT_EQ(RodaFerramenta(restaura.programa, restaura.argumentos, restaura.senha).ok, caso.restaura);
        // The good levels back for the next case.
        for (const QString& f : {zero, um, outroZero, outroUm}) {
            QFile::remove(f);
            ASSERT_TRUE(QFile::copy(copias + QLatin1Char('/') + QFileInfo(f).fileName(), f));
        }
    }
}

// nbackup killed while it copies (SIGKILL: nothing of it runs after) leaves
// the database in the copy state, its changes going to BASE.FDB.delta, and the
// next level is refused. EncerraBackupFisico, as the next run begins, merges
// the delta back: no change made meanwhile is lost, and levels work again.
TEST_F(Nbackup, NbackupMortoNoMeioDaCopiaDeixaATravaQueAProximaExecucaoEncerra)
{
    AcrescentaClientes(banco_, 11, 3000);
    // The level written to standard output, a pipe this test never reads:
    // nbackup stops at the pipe's size, in the middle of the copy, with the
    // lock taken, until it is killed there.
    const ComandoGbak c = ComandoNivel(Servidor(), banco_, 0, QStringLiteral("stdout"));
    QProcess nbackup;
    nbackup.setProcessEnvironment(AmbienteCom(AmbienteDaConta(c.senha)));
    nbackup.setProcessChannelMode(QProcess::SeparateChannels);
    nbackup.start(c.programa, c.argumentos);
    ASSERT_TRUE(nbackup.waitForStarted());
    ASSERT_TRUE(Aguarda([&] { return Estado() == EstadoBackupFisico::Travado; }));
    ASSERT_EQ(::kill(pid_t(nbackup.processId()), SIGKILL), 0);
    ASSERT_TRUE(nbackup.waitForFinished());
    EXPECT_EQ(nbackup.exitStatus(), QProcess::CrashExit);

    const QString delta = banco_ + QStringLiteral(".delta");
    EXPECT_EQ(Estado(), EstadoBackupFisico::Travado);
    EXPECT_TRUE(QFileInfo::exists(delta));
    // Work goes on meanwhile, into the delta.
    AcrescentaClientes(banco_, 3001, 3010);
    const NivelFeito recusado = FazNivel(Servidor(), banco_, 0, Backup(QStringLiteral("recusado.nbk0")));
    EXPECT_FALSE(recusado.ok());
    EXPECT_TRUE(recusado.falha.original.contains(QLatin1String("already in the physical backup mode")))
        << recusado.falha.texto().toStdString();
    // The failed level put the database back itself, and left no partial file.
    EXPECT_TRUE(recusado.aoEncerrar.vazio()) << recusado.aoEncerrar.texto().toStdString();
    EXPECT_FALSE(QFileInfo::exists(recusado.arquivo));
    EXPECT_EQ(Estado(), EstadoBackupFisico::Normal);
}

// The same state found as the next run begins: ended before anything else,
// the delta merged (no row lost), and the level after it works; on a database
// in no copy state nothing is done.
TEST_F(Nbackup, InicioDaExecucaoEncerraATravaDeixada)
{
    const EncerramentoBackupFisico nada = EncerraBackupFisico(Servidor(), banco_);
    EXPECT_EQ(nada.encontrado, EstadoBackupFisico::Normal);
    EXPECT_FALSE(nada.encerrado);
    EXPECT_TRUE(nada.falha.vazio()) << nada.falha.texto().toStdString();

    const ComandoGbak c = ComandoNivel(Servidor(), banco_, 0, QStringLiteral("stdout"));
    QProcess nbackup;
    nbackup.setProcessEnvironment(AmbienteCom(AmbienteDaConta(c.senha)));
    AcrescentaClientes(banco_, 11, 3000);
    nbackup.start(c.programa, c.argumentos);
    ASSERT_TRUE(nbackup.waitForStarted());
    ASSERT_TRUE(Aguarda([&] { return Estado() == EstadoBackupFisico::Travado; }));
    ASSERT_EQ(::kill(pid_t(nbackup.processId()), SIGKILL), 0);
    ASSERT_TRUE(nbackup.waitForFinished());
    AcrescentaClientes(banco_, 3001, 3010);

    const EncerramentoBackupFisico e = EncerraBackupFisico(Servidor(), banco_);
    EXPECT_EQ(e.encontrado, EstadoBackupFisico::Travado);
    EXPECT_TRUE(e.encerrado);
    EXPECT_TRUE(e.falha.vazio()) << e.falha.texto().toStdString();
    EXPECT_EQ(Estado(), EstadoBackupFisico::Normal);
    EXPECT_FALSE(QFileInfo::exists(banco_ + QStringLiteral(".delta")));
    EXPECT_EQ(ContaClientes(banco_), 3010);
    const QString zero = Nivel(0, QStringLiteral("BASE.nbk0"));
    EXPECT_EQ(ClientesRestaurados({zero}, dir_.path() + QStringLiteral("/ponto.fdb")), 3010);
}

// What is refused before nbackup runs, said in words, with nothing written.
// A level 0 into a disk too small (a real tmpfs): the failure says the disk is
// full, with the folder and what was free when nbackup stopped, keeping
// nbackup's words as the original; the part written is gone and the database
// is out of the copy state.
TEST_F(Nbackup, DiscoCheioDitoComoTal)
{
    // Rows enough for a level 0 larger than the disk.
    ASSERT_TRUE(ExecutaSql(banco_, "set term ^;\nexecute block as declare i integer = 100; begin while (i <= 20000) do "
                                   "begin insert into clientes values (:i, 'Cliente de nome longo ' || :i); i = i + 1; end "
                                   "end^\nset term ;^\ncommit;\n"));
    const QString pasta = dir_.path() + QStringLiteral("/pequeno/");
    DiscoPequeno disco(pasta, QStringLiteral("256k"));
    if (!disco.ok())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const QString arquivo = pasta + QStringLiteral("BASE.nbk0");
    const NivelFeito n = FazNivel(Servidor(), banco_, 0, arquivo);
    ASSERT_FALSE(n.ok());
    const QRegularExpression cheio(QStringLiteral("^disco cheio em %1 \\(restam [0-9,]+ (bytes|kB) livres\\)$")
                                       .arg(QRegularExpression::escape(pasta)));
    EXPECT_TRUE(cheio.match(n.falha.frase).hasMatch()) << n.falha.texto().toStdString();
    EXPECT_TRUE(n.falha.original.contains(QStringLiteral("IO error writing"))) << n.falha.texto().toStdString();
    EXPECT_FALSE(QFileInfo::exists(arquivo));
    EXPECT_TRUE(n.aoEncerrar.vazio()) << n.aoEncerrar.texto().toStdString();
    EXPECT_EQ(Estado(), EstadoBackupFisico::Normal);
}

TEST_F(Nbackup, NivelRecusadoAntesDeRodar)
{
    QFile existente(Backup(QStringLiteral("BASE.nbk0")));
    ASSERT_TRUE(existente.open(QIODevice::WriteOnly));
    existente.write("nível de ontem");
    existente.close();
    const struct {
        const char* nome;
        QString host;
        int nivel;
        QString arquivo;
        QString frase;
    } casos[] = {
        {"servidor remoto", QStringLiteral("servidor:"), 0, Backup(QStringLiteral("novo.nbk0")),
         QStringLiteral("o ponto de recuperação (nbackup) só é feito de uma base nesta máquina")},
        {"nivel negativo", QStringLiteral("localhost:"), -1, Backup(QStringLiteral("novo.nbk0")),
         QStringLiteral("nível de backup inválido: -1")},
        {"arquivo existente", QStringLiteral("localhost:"), 0, Backup(QStringLiteral("BASE.nbk0")),
         QStringLiteral("o arquivo %1 já existe").arg(Backup(QStringLiteral("BASE.nbk0")))},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const NivelFeito n = FazNivel(Servidor(caso.host), banco_, caso.nivel, caso.arquivo);
        EXPECT_FALSE(n.ok());
        EXPECT_TRUE(n.falha.frase.startsWith(caso.frase)) << n.falha.texto().toStdString();
        EXPECT_EQ(Conteudo(backups_), (QMap<QString, qint64>{{QStringLiteral("BASE.nbk0"), existente.size()}}));
    }
    EXPECT_EQ(Estado(), EstadoBackupFisico::Normal);
}

// The header's words for the states a test cannot bring about on demand (the
// merge after END BACKUP lasts an instant).
TEST(EstadoNoCabecalho, LeALinhaDeAtributos)
{
    const struct {
        const char* saida;
        EstadoBackupFisico estado;
    } casos[] = {
        {"\tFlags\t\t\t0\n\tAttributes\t\tforce write\n", EstadoBackupFisico::Normal},
        {"\tAttributes\t\tforce write, backup lock\n\tDatabase backup GUID: {X}\n", EstadoBackupFisico::Travado},
        {"\tAttributes\t\tforce write, backup merge\n", EstadoBackupFisico::Mesclando},
        {"\tAttributes\t\t\n\tDatabase backup GUID: {X}\n", EstadoBackupFisico::Normal},
        {"\tAttributes\t\tforce write, wrong backup state 3072\n", EstadoBackupFisico::Ilegivel},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(EstadoNoCabecalho(caso.saida), caso.estado) << caso.saida;
}

}  // namespace
