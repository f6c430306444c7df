// Scheduled runs against the real Firebird 3 server and gbak: the archive a run
// leaves must hold gbak's own backup and restore into the original rows, in each
// way the folders can be laid out.
#include "apoio/DuracoesGuardadas.h"
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Instalacao.h"
#include "apoio/Processos.h"
#include "apoio/Texto.h"
#include "configuracao/Configuracao.h"
#include "ini/Cripto.h"
#include "ini/IniFile.h"
#include "ini/SenhaGuardada.h"
#include "gbak/ConciliacaoGbak.h"
#include "apoio/Zip.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

constexpr int Linhas = 2500;

QString Espiao() { return QStringLiteral(VAULTRUN_TESTS_DIR "/pares/gbak_espiao/gbak"); }

class ExecucaoReal : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString banco;
    QString copias;  // gbak's own backups, kept by the spy

    void SetUp() override
    {
        AbreParaServidor(dir.path());
        banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
        CriaBanco(banco, Linhas);
        // A table whose name holds "ERROR" is listed in both of gbak's verbose
        // reports: only gbak's own error lines may fail a run.
        ASSERT_TRUE(ExecutaSql(banco, "create table error_log (id integer, errors varchar(20));\n"
                                      "insert into error_log values (1, 'ERROR: none');\ncommit;\n"));
        copias = PastaTeste(dir, QStringLiteral("copias"));
    }

    // Installs the runner, runs it once with the spy in front of the real gbak.
    QStringList Executa(const QByteArray& pastas, bool servico, QByteArray* saida)
    {
        const Instalacao inst(PastaTeste(dir, QStringLiteral("instalacao")));
        QFile::remove(inst.pasta + QStringLiteral("registro.txt"));
        // The spy runs the real gbak and keeps a copy of each backup it made.
        inst.GravaConfig("[Sistema]\r\nGBAK=" + Espiao().toLocal8Bit() + "\r\nHost=localhost:\r\nOrigem=" + banco.toLocal8Bit() + "\r\n"
                         + pastas + "Copias=3\r\nRestaura=1\r\nServico=" + (servico ? "1" : "0") + "\r\nAlerta=1\r\n");
        QProcessEnvironment amb = Instalacao::AmbienteSemDisplay();
        amb.insert(QStringLiteral("GBAK_ESPIAO"), copias);
        EXPECT_EQ(inst.Executa(amb, saida), 0) << saida->constData();
        const QString duracoes = DuracoesGuardadas(inst.pasta + QStringLiteral("CONFIG.ini"), QStringLiteral("BASE"));
        EXPECT_TRUE(duracoes.contains(QStringLiteral("Backup="))) << duracoes.toStdString();
        EXPECT_TRUE(duracoes.contains(QStringLiteral("Restauracao="))) << duracoes.toStdString();
        return inst.LinhasRegistro();
    }

    // A run that must succeed: its one line is the success line of a run without
    // transfers, and `destino` holds its archive. Returns what it printed.
    QByteArray ExecutaComSucesso(const QByteArray& pastas, bool servico, const QString& destino)
    {
        QByteArray saida;
        const QStringList linhas = Executa(pastas, servico, &saida);
        if (linhas.size() != 1) {
            ADD_FAILURE() << "run log lines: " << linhas.join(QLatin1Char('|')).toStdString();
            return saida;
        }
        EXPECT_TRUE(linhas.first().contains(QStringLiteral(" - Base  - OK - Executado com sucesso; iniciado ")))
            << linhas.first().toStdString();
        ConfereArquivo(destino);
        return saida;
    }

    // The destination holds exactly the archive; it passes independent readers,
    // holds gbak's bytes and restores into the original rows.
    void ConfereArquivo(const QString& destino)
    {
        const QStringList arquivos = ConteudoPasta(destino);
        ASSERT_EQ(arquivos.size(), 1) << arquivos.join(QLatin1Char(' ')).toStdString();
        const QString zip = arquivos.first();
        ASSERT_TRUE(zip.startsWith(QStringLiteral("BASE-")) && zip.endsWith(QStringLiteral(".bkp.zip"))) << zip.toStdString();
        EXPECT_EQ(ModoDe(destino + zip), 0600);
        const QString bkp = zip.chopped(4);

        const ConteudoZip z = LeZip(destino + zip);
        EXPECT_TRUE(z.integro);
        EXPECT_EQ(z.nomes, QStringList{bkp});
        EXPECT_EQ(z.metodo, QStringLiteral("deflated"));
        const QByteArray original = LeArquivo(copias + QLatin1Char('/') + bkp);
        ASSERT_FALSE(original.isEmpty());
        EXPECT_TRUE(z.primeiro == original) << "archive entry differs from gbak's backup";

        const QString extraido = PastaTeste(dir, QStringLiteral("extraido")) + QLatin1Char('/') + bkp;
        ASSERT_TRUE(GravaArquivo(extraido, z.primeiro));
        AbreParaServidor(QFileInfo(extraido).absolutePath());
        QFile::setPermissions(extraido, QFile::permissions(extraido) | QFileDevice::ReadOther);
        const QString restaurado = PastaTeste(dir, QStringLiteral("restaurado")) + QStringLiteral("/NOVA.FDB");
        ASSERT_TRUE(RestauraBackup(extraido, restaurado));
        EXPECT_EQ(ContaClientes(restaurado), Linhas);
    }
};

// Destination only, gbak as a client: the test restore's scratch database is made
// and removed, and the run is logged as a success.
TEST_F(ExecucaoReal, CasoADestinoLocal)
{
    const QString destino = PastaTeste(dir, QStringLiteral("destino com espaço")) + QLatin1Char('/');
    AbreParaServidor(destino);
    const QByteArray saida = ExecutaComSucesso("Destino=" + destino.toLocal8Bit() + "\r\n", false, destino);
    EXPECT_TRUE(saida.contains("Análise cópia - Medindo: ")) << saida.constData();
}

// The metrics file of a real run tells what gbak took, backup and test restore,
// to the millisecond: a small database's gbak takes well under a second, which
// is not nothing. Read as the collector reads the text, line by line.
TEST_F(ExecucaoReal, MetricasDizemOTempoDoGbak)
{
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    const QString metricas = PastaTeste(dir, QStringLiteral("metricas"));
    AbreParaServidor(destino);
    QElapsedTimer relogio;
    relogio.start();
    ExecutaComSucesso("Destino=" + destino.toLocal8Bit() + "\r\nMetricas=" + metricas.toLocal8Bit() + "\r\n", true, destino);
    const double execucao = double(relogio.elapsed()) / 1000;
    const QString texto = QString::fromUtf8(LeArquivo(metricas + QStringLiteral("/vaultrun_BASE.prom")));
    for (const char* nome : {"vaultrun_backup_duration_seconds", "vaultrun_restore_duration_seconds"}) {
        const QRegularExpression serie(QStringLiteral("^%1\\{database=\"BASE\"\\} ([0-9.eE+-]+)$").arg(QLatin1String(nome)),
                                       QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = serie.match(texto);
        ASSERT_TRUE(m.hasMatch()) << nome << "\n" << texto.toStdString();
        bool ok = false;
        const double segundos = m.captured(1).toDouble(&ok);
        EXPECT_TRUE(ok) << m.captured(1).toStdString();
        EXPECT_GT(segundos, 0) << nome;
        EXPECT_LT(segundos, execucao) << nome;
    }
}

// The server writes into a folder it names one way (Log) while this machine
// watches it under another (Rede); the destination is the share itself.
TEST_F(ExecucaoReal, CasoCServicoComDuasVisoesDaPasta)
{
    const QString rede = PastaTeste(dir, QStringLiteral("compartilhamento")) + QLatin1Char('/');
    AbreParaServidor(rede);
    const QString servidor = dir.path() + QStringLiteral("/visao do servidor");
    ASSERT_TRUE(QFile::link(rede, servidor));
    ExecutaComSucesso("Destino=" + rede.toLocal8Bit() + "\r\nLog=" + servidor.toLocal8Bit() + "/\r\nRede=" + rede.toLocal8Bit() + "\r\n",
                      true, rede);
}

// As above, and the backup is brought from the share to a separate destination
// before it is compressed; the share is left empty.
TEST_F(ExecucaoReal, CasoDServicoComDestinoSeparado)
{
    const QString rede = PastaTeste(dir, QStringLiteral("compartilhamento")) + QLatin1Char('/');
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    AbreParaServidor(rede);
    const QString servidor = dir.path() + QStringLiteral("/servidor");
    ASSERT_TRUE(QFile::link(rede, servidor));
    const QByteArray saida = ExecutaComSucesso(
        "Destino=" + destino.toLocal8Bit() + "\r\nLog=" + servidor.toLocal8Bit() + "/\r\nRede=" + rede.toLocal8Bit() + "\r\n",
        true, destino);
    EXPECT_TRUE(saida.contains("Copiando arquivo...")) << saida.constData();
    EXPECT_EQ(ConteudoPasta(rede), QStringList());
}

// ZipSenha set, the test restore off, the server writing the backup through its
// service manager as its own user: the archive, owner-only, opens in 7-Zip with
// the password and only with it, and the real gbak restores what it holds. The
// backup the server wrote is gone, and nothing else is left.
TEST_F(ExecucaoReal, ArquivoCifradoSemTesteDeRestauracao)
{
    const QByteArray senha = "Cofre da base, 2024!";
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    AbreParaServidor(destino);
    const Instalacao inst(PastaTeste(dir, QStringLiteral("instalacao")));
    inst.GravaConfig("[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=" + banco.toLocal8Bit()
                     + "\r\nDestino=" + destino.toLocal8Bit() + "\r\nRestaura=0\r\nServico=1\r\nAlerta=1\r\n");
    // As the settings tool stores a password (this one's scrambled form ends in a
    // byte the reader would trim, so it goes in its protected form).
    EXPECT_TRUE(TIniFile(inst.pasta + QStringLiteral("CONFIG.ini")).WriteString(SecaoSistema, "ZipSenha", FormaGuardada(Cripto("C", senha))).ok());
    QByteArray saida;
    ASSERT_EQ(inst.Executa(Instalacao::AmbienteSemDisplay(), &saida), 0) << saida.constData();
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas.first().contains(QStringLiteral(" - OK - Executado com sucesso; iniciado "))) << linhas.first().toStdString();

    const QStringList arquivos = ConteudoPasta(destino);
    ASSERT_EQ(arquivos.size(), 1) << arquivos.join(QLatin1Char(' ')).toStdString();
    const QString zip = destino + arquivos.first();
    EXPECT_EQ(ModoDe(zip), 0600);
    QByteArray relato;
    EXPECT_FALSE(SeteZipTesta(zip, "Cofre da base, 2023!", &relato)) << relato.constData();
    EXPECT_FALSE(SeteZipTesta(zip, {}, &relato)) << relato.constData();
    ASSERT_TRUE(SeteZipTesta(zip, senha, &relato)) << relato.constData();
    const QString extraido = PastaTeste(dir, QStringLiteral("extraido"));
    ASSERT_TRUE(SeteZipExtrai(zip, senha, extraido, &relato)) << relato.constData();
    const QString bkp = arquivos.first().chopped(4);
    ASSERT_EQ(ConteudoPasta(extraido), QStringList{bkp});
    // The entry keeps the mode the backup had when it was packed: the server
    // wrote it with its own umask, and the runner made it owner-only before.
    EXPECT_EQ(ModoDe(extraido + QLatin1Char('/') + bkp), 0600);
    AbreParaServidor(extraido);
    const QString restaurado = PastaTeste(dir, QStringLiteral("restaurado")) + QStringLiteral("/NOVA.FDB");
    ASSERT_TRUE(RestauraBackup(extraido + QLatin1Char('/') + bkp, restaurado));
    EXPECT_EQ(ContaClientes(restaurado), Linhas);
}

// The faults an operator meets: a wrong administrator password (scrambled in
// CONFIG.ini, as the settings tool stores it), a database file that is not
// there, a folder the server cannot write. Through the service manager the
// server writes the report and gbak's reason reaches only its error output;
// without it the report holds the reason and is deleted. Either way the run log
// line and the alert say what it means in Portuguese, gbak's own words after it
// in brackets, and nothing is archived.
TEST_F(ExecucaoReal, FalhasDizemOMotivoDoGbak)
{
    const QString gravavel = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    AbreParaServidor(gravavel);
    // The runner's user may write here, the server's may not.
    const QString fechada = PastaTeste(dir, QStringLiteral("fechada")) + QLatin1Char('/');
    ASSERT_TRUE(QFile::setPermissions(fechada, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString ausente = dir.path() + QStringLiteral("/dados/NAOEXISTE.FDB");
    const QString senha = QStringLiteral("o servidor Firebird recusou o usuário SYSDBA ou a senha (SYSDBAPass)");
    const QString semBanco = QStringLiteral("o arquivo da base não existe nesse caminho do servidor");
    const struct {
        const char* caso;
        bool servico;
        QString origem;
        QString destino;
        QByteArray demais;
        QString frase;   // the operator's sentence, first
        QString motivo;  // a stable fragment of gbak's own words, after it
    } casos[] = {
        {"senha errada, serviço", true, banco, gravavel, "SYSDBAPass=" + Cripto("C", "errada") + "\r\n", senha,
         QStringLiteral("Your user name and password are not defined")},
        {"senha errada, cliente", false, banco, gravavel, "SYSDBAPass=" + Cripto("C", "errada") + "\r\n", senha,
         QStringLiteral("Your user name and password are not defined")},
        {"banco ausente, serviço", true, ausente, gravavel, {}, semBanco,
         QStringLiteral("I/O error during \"open\" operation for file \"%1\" Error while trying to open file").arg(ausente)},
        {"banco ausente, cliente", false, ausente, gravavel, {}, semBanco,
         QStringLiteral("I/O error during \"open\" operation for file \"%1\" Error while trying to open file").arg(ausente)},
        {"pasta que o servidor não grava", true, banco, fechada, {},
         QStringLiteral("o gbak não conseguiu criar o seu arquivo de registro"),
         QStringLiteral("cannot open status and error output file ") + fechada},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const Instalacao inst(PastaTeste(dir, QStringLiteral("instalacao")));
        QFile::remove(inst.pasta + QStringLiteral("registro.txt"));
        inst.GravaConfig("[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=" + c.origem.toLocal8Bit()
                         + "\r\nDestino=" + c.destino.toLocal8Bit() + "\r\nServico=" + (c.servico ? "1" : "0")
                         + "\r\nAlerta=1\r\n" + c.demais);
        QByteArray saida;
        // Where the server refused gbak, no report appears: the program waits for
        // one only as long as the shortened wait.
        EXPECT_EQ(inst.Executa(Instalacao::ComEsperasCurtas(Instalacao::AmbienteSemDisplay()), &saida), 1) << saida.constData();
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_TRUE(linhas.first().contains(QStringLiteral(" - FALHA - Backup NÃO FOI realizado! ") + c.frase
                                            + QStringLiteral(" [gbak: ")))
            << linhas.first().toStdString();
        EXPECT_TRUE(linhas.first().contains(c.motivo)) << linhas.first().toStdString();
        const QString alerta = QString::fromLocal8Bit(saida);
        EXPECT_TRUE(alerta.contains(c.frase + QStringLiteral(" [gbak: "))) << "the alert: " << saida.constData();
        EXPECT_TRUE(alerta.contains(c.motivo)) << "the alert: " << saida.constData();
        EXPECT_EQ(ConteudoPasta(c.destino), QStringList());
    }
}

// A database someone left shut down (gfix -shut full): the run's line says so,
// with the command that brings it back, rather than gbak's bare words; with
// and without the service manager.
TEST_F(ExecucaoReal, BaseDesligadaDizComoReligar)
{
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    AbreParaServidor(destino);
    ASSERT_TRUE(DesligaAMao(banco));
    for (const bool servico : {true, false}) {
        SCOPED_TRACE(servico ? "serviço" : "cliente");
        const Instalacao inst(PastaTeste(dir, QStringLiteral("instalacao")));
        QFile::remove(inst.pasta + QStringLiteral("registro.txt"));
        inst.GravaConfig("[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=" + banco.toLocal8Bit()
                         + "\r\nDestino=" + destino.toLocal8Bit() + "\r\nServico=" + (servico ? "1" : "0")
                         + "\r\nAlerta=1\r\n");
        QByteArray saida;
        EXPECT_EQ(inst.Executa(Instalacao::ComEsperasCurtas(Instalacao::AmbienteSemDisplay()), &saida), 1) << saida.constData();
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_TRUE(linhas.first().endsWith(
            QStringLiteral(" - FALHA - Backup NÃO FOI realizado! a base está desligada (shutdown); para religar: gfix "
                           "-online localhost:%1")
                .arg(banco)))
            << linhas.first().toStdString();
        EXPECT_EQ(ConteudoPasta(destino), QStringList());
    }
    EXPECT_TRUE(DesligadaNoCabecalho(banco)) << "not the run's to bring back";
    ASSERT_TRUE(ReligaAMao(banco));
}

// A Destino on a disk too small, a real tmpfs: for the backup itself (with and
// without the service manager, where gbak says it differently: its volume
// prompt, "free disk space exhausted") and, with room for the backup, for the
// test restore's scratch database alone. Each run's line says the disk is
// full, with the folder and what is free, not gbak's exit code; no backup of
// the failed run stays on the full disk.
TEST_F(ExecucaoReal, DiscoCheioDitoComoTal)
{
    // This database's backup and restore, measured, to size the disks by.
    const QString medida = PastaTeste(dir, QStringLiteral("medida"));
    AbreParaServidor(medida);
    ASSERT_TRUE(FazBackup(banco, medida + QStringLiteral("/m.bkp")));
    ASSERT_TRUE(RestauraBackup(medida + QStringLiteral("/m.bkp"), medida + QStringLiteral("/m.fdb")));
    const qint64 backup = QFileInfo(medida + QStringLiteral("/m.bkp")).size();
    const qint64 restaurada = QFileInfo(medida + QStringLiteral("/m.fdb")).size();
    ASSERT_GT(backup, 0);
    ASSERT_GT(restaurada, backup);
    const auto kB = [](qint64 bytes) { return QStringLiteral("%1k").arg((bytes + 4095) / 4096 * 4); };
    const struct {
        const char* caso;
        bool servico;
        QString tamanho;
    } casos[] = {
        {"backup, serviço", true, kB(backup / 2)},
        {"backup, cliente", false, kB(backup / 2)},
        // The backup, its archive being made meanwhile, and half the scratch database.
        {"restauração de teste", true, kB(backup * 2 + restaurada / 2)},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString destino = dir.path() + QStringLiteral("/cheio%1/").arg(++n);
        DiscoPequeno disco(destino, c.tamanho);
        if (!disco.ok())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        const Instalacao inst(PastaTeste(dir, QStringLiteral("instalacao")));
        QFile::remove(inst.pasta + QStringLiteral("registro.txt"));
        inst.GravaConfig("[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=" + banco.toLocal8Bit()
                         + "\r\nDestino=" + destino.toLocal8Bit() + "\r\nServico=" + (c.servico ? "1" : "0")
                         + "\r\nRestaura=1\r\nAlerta=1\r\n");
        QByteArray saida;
        EXPECT_EQ(inst.Executa(Instalacao::ComEsperasCurtas(Instalacao::AmbienteSemDisplay()), &saida), 1) << saida.constData();
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1);
        const QRegularExpression cheio(QStringLiteral(" - FALHA - [^\\[]*disco cheio em %1 \\(restam [0-9,]+ (bytes|kB|MB) livres\\)")
                                           .arg(QRegularExpression::escape(destino)));
        EXPECT_TRUE(cheio.match(linhas.first()).hasMatch()) << linhas.first().toStdString();
        EXPECT_FALSE(linhas.first().contains(QStringLiteral("código de erro"))) << linhas.first().toStdString();
        for (const QString& f : ConteudoPasta(destino))
            EXPECT_FALSE(f.endsWith(QStringLiteral(".bkp")) || f.endsWith(QStringLiteral(".tst")) || f.endsWith(QStringLiteral(".zip")))
                << f.toStdString();
    }
}

// A Firebird 3 database of 8 KB pages in UTF8 with an index on a VARCHAR(400):
// its keys do not fit the index of a 4 KB page, so only a restore that keeps the
// page the backup carries proves it, with and without the service manager.
TEST_F(ExecucaoReal, RestauracaoDeTesteMantemAPaginaDoBackup)
{
    banco = PastaTeste(dir, QStringLiteral("utf8")) + QStringLiteral("/BASE.FDB");
    CriaBanco(banco, Linhas, {.pagina = 8192, .conjunto = "UTF8", .indiceLargo = true});
    ASSERT_EQ(TamanhoPagina(banco), 8192);
    for (const bool servico : {true, false}) {
        SCOPED_TRACE(servico ? "serviço" : "cliente");
        const QString destino = PastaTeste(dir, servico ? QStringLiteral("destino-s") : QStringLiteral("destino-c")) + QLatin1Char('/');
        AbreParaServidor(destino);
        ExecutaComSucesso("Destino=" + destino.toLocal8Bit() + "\r\n", servico, destino);
    }
}

// Several tables: one past gbak's 10000-record progress lines, one empty (which a
// restore does not list), one whose quoted name holds blanks. Firebird's own
// reports name each with its count, and they agree: the run passes.
TEST_F(ExecucaoReal, RestauracaoConfereTabelaATabela)
{
    ASSERT_TRUE(ExecutaSql(banco, "create table pedidos (id integer not null primary key, cliente integer);\n"
                                  "create index pedidos_cliente on pedidos (cliente);\n"
                                  "create table vazia (id integer);\n"
                                  "create table \"Itens do Pedido\" (pedido integer, item varchar(20));\n"
                                  "commit;\n"
                                  "set term ^;\n"
                                  "execute block as declare i integer = 1; begin while (i <= 12345) do begin "
                                  "insert into pedidos values (:i, mod(:i, 100)); i = i + 1; end end^\n"
                                  "set term ;^\n"
                                  "insert into \"Itens do Pedido\" values (1, 'a');\n"
                                  "insert into \"Itens do Pedido\" values (1, 'b');\n"
                                  "insert into \"Itens do Pedido\" values (2, 'c');\n"
                                  "commit;\n"));
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    AbreParaServidor(destino);
    ExecutaComSucesso("Destino=" + destino.toLocal8Bit() + "\r\n", true, destino);

    // The reports the run judged, made again by the real gbak: what the
    // reconciliation reads from them.
    const QString relatorios = PastaTeste(dir, QStringLiteral("relatorios"));
    AbreParaServidor(relatorios);
    const QString bkp = relatorios + QStringLiteral("/B.bkp");
    const QStringList conta = {QStringLiteral("-user"), QStringLiteral("sysdba"), QStringLiteral("-password"), QStringLiteral("bluefjord")};
    QByteArray eco;
    ASSERT_EQ(::Executa(QStringLiteral("gbak"), conta + QStringList{QStringLiteral("-v"), QStringLiteral("-y"), relatorios + QStringLiteral("/b.log"),
                                                                    QStringLiteral("localhost:") + banco, bkp}, &eco), 0) << eco.constData();
    ASSERT_EQ(::Executa(QStringLiteral("gbak"), conta + QStringList{QStringLiteral("-r"), QStringLiteral("-rep"), QStringLiteral("-v"),
                                                                    QStringLiteral("-y"), relatorios + QStringLiteral("/r.log"), bkp,
                                                                    QStringLiteral("localhost:") + relatorios + QStringLiteral("/R.FDB")}, &eco), 0)
        << eco.constData();
    const QByteArray backup = LeArquivo(relatorios + QStringLiteral("/b.log"));
    const QByteArray restauracao = LeArquivo(relatorios + QStringLiteral("/r.log"));
    QList<ContagemTabela> copiadas = TabelasCopiadas(backup);
    QList<ContagemTabela> restauradas = TabelasRestauradas(restauracao);
    const auto porNome = [](const ContagemTabela& a, const ContagemTabela& b) { return a.tabela < b.tabela; };
    std::sort(copiadas.begin(), copiadas.end(), porNome);
    std::sort(restauradas.begin(), restauradas.end(), porNome);
    EXPECT_EQ(copiadas, (QList<ContagemTabela>{{"CLIENTES", Linhas}, {"ERROR_LOG", 1}, {"Itens do Pedido", 3}, {"PEDIDOS", 12345}, {"VAZIA", 0}}))
        << backup.constData();
    EXPECT_EQ(restauradas, (QList<ContagemTabela>{{"CLIENTES", Linhas}, {"ERROR_LOG", 1}, {"Itens do Pedido", 3}, {"PEDIDOS", 12345}}))
        << restauracao.constData();
    EXPECT_FALSE(ConfereRestauracao(backup, restauracao).has_value());
}

}
