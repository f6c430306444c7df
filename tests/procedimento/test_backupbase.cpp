// The backup procedure against the stand-in gbak: every message, what each
// outcome leaves on disk, the exact command lines, and the faults of a copy, a
// compression and the pruning. The pauses run instantly here.
#include "apoio/DuracoesGuardadas.h"
#include "apoio/Arquivos.h"
#include "apoio/Instalacao.h"
#include "apoio/Processos.h"
#include "apoio/Texto.h"
#include "apoio/Zip.h"
#include "backup/BackupBase.h"
#include "estado/Duracoes.h"
#include "configuracao/Configuracao.h"
#include "apoio/ProgressoGravador.h"
#include "ini/IniFile.h"
#include "plataforma/Pausa.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString Base = QStringLiteral("BASE-25-12-2023-0930");
const QString Bkp = Base + QStringLiteral(".bkp");
const QString Log = Base + QStringLiteral(".log");
const QString Zip = Bkp + QStringLiteral(".zip");

class BackupFalso : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString argumentos;  // where the stand-in records its calls
    QString gbak = GbakFalso();
    ProgressoGravador progresso;
    ResultadoBackup ultimo;  // what the last call returned
    QDateTime inicio;  // the run's start handed to the procedure; none unless set
    QString config;    // the installation's CONFIG.ini handed to the procedure; none unless set
    // The calendar handed to the procedure's pruning; none unless set.
    int manterDiarios = 0;
    int manterSemanais = 0;
    int manterMensais = 0;

    void SetUp() override
    {
        DefinePausa([](int) {});
        argumentos = dir.path() + QStringLiteral("/args.txt");
        qputenv("GBAK_FALSO_ARGS", argumentos.toLocal8Bit());
    }
    void TearDown() override
    {
        qunsetenv("GBAK_FALSO");
        qunsetenv("GBAK_FALSO_ARGS");
        DefinePausa({});
    }

    QString Pasta(const QString& nome) { return PastaTeste(dir, nome) + QLatin1Char('/'); }

    // The server's view of a share folder: the same folder under another path.
    QString VisaoServidor(const QString& rede)
    {
        const QString link = dir.path() + QStringLiteral("/servidor");
        QFile::link(rede, link);
        return link + QLatin1Char('/');
    }

    QString Executa(const QString& modos, const QString& d, const QString& l = {}, const QString& r = {},
                    bool restaura = false, bool servico = false, int copias = 0,
                    const QString& origem = QStringLiteral("/dados/BASE.FDB"), const QString& sistema = {})
    {
        qputenv("GBAK_FALSO", modos.toLocal8Bit());
        ultimo = BackupBase({.sistema = sistema,
                           .gbak = gbak,
                           .senha = "s3nh@ \"x\"",
                           .host = QStringLiteral("localhost:"),
                           .origem = origem,
                           .arqBackup = Bkp,
                           .pastaLog = l,
                           .pastaDestino = d,
                           .pastaRede = r,
                           .arqLog = Log,
                           .progresso = progresso,
                           .restaura = restaura,
                           .servico = servico,
                           .compacta = true,
                           .copias = copias,
                           .manterDiarios = manterDiarios,
                           .manterSemanais = manterSemanais,
                           .manterMensais = manterMensais,
                           .inicio = inicio,
                           .pastaPrograma = dir.path() + QStringLiteral("/programa/"),
                           .arquivoConfig = config});
        return ultimo.falha ? ultimo.falha->texto() : QString();
    }

    // Each recorded call: the account lines, then its arguments.
    QList<QStringList> ChamadasCompletas()
    {
        QList<QStringList> chamadas;
        for (const QString& bloco : QString::fromUtf8(LeArquivo(argumentos)).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
            chamadas << bloco.split(QLatin1Char('\n'));
        return chamadas;
    }
    // Each recorded call: its arguments only.
    QList<QStringList> Chamadas()
    {
        QList<QStringList> chamadas = ChamadasCompletas();
        for (QStringList& c : chamadas)
            c = c.mid(2);
        return chamadas;
    }
};

// Archives with given modification days, oldest first.
void CriaArquivosAntigos(const QString& pasta, const QStringList& nomes)
{
    QDateTime quando = QDateTime::currentDateTime().addDays(-nomes.size() - 1);
    for (const QString& nome : nomes) {
        GravaArquivo(pasta + nome, "old archive");
        QFile f(pasta + nome);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(quando, QFileDevice::FileModificationTime);
        quando = quando.addDays(1);
    }
}

TEST_F(BackupFalso, SucessoDeixaSoOArquivoZipComOBackup)
{
    const QString d = Pasta(QStringLiteral("destino"));
    EXPECT_EQ(Executa(QString(), d, {}, {}, true), QString());
    EXPECT_EQ(ConteudoPasta(d), QStringList{Zip});
    const ConteudoZip z = LeZip(d + Zip);
    EXPECT_TRUE(z.integro);
    EXPECT_EQ(z.nomes, QStringList{Bkp});
    EXPECT_EQ(z.primeiro, QByteArray("stand-in backup of localhost:/dados/BASE.FDB\n"));
    EXPECT_EQ(z.metodo, QStringLiteral("deflated"));
    // The stages, in order, and the archive the procedure says it made.
    EXPECT_EQ(progresso.etapas, (QStringList{QStringLiteral("Cópia segurança - "), QStringLiteral("Aguardando retorno cópia..."),
                                             QStringLiteral("Análise cópia - "), QStringLiteral("Aguardando retorno análise..."),
                                             QStringLiteral("Compactando arquivo...")}));
    EXPECT_EQ(ultimo.arquivo, d + Zip);
    EXPECT_TRUE(ultimo.gbak.relatorioBackup.contains("gbak")) << ultimo.gbak.relatorioBackup.constData();
}

// Every failure of the procedure: its message and what stays on disk (never
// the run's own backup, which would keep a full disk full until the next good
// run).
TEST_F(BackupFalso, MensagensEOQueFicaNoDisco)
{
    const struct {
        const char* modos;
        bool restaura;
        QString mensagem;  // "%1" stands for the destination folder
        QStringList restam;
    } casos[] = {
        // Each failure of gbak's says why after its sentence: the sentence for
        // gbak's own error lines with those lines in brackets, or its exit code
        // when it wrote none.
        {"erro_log", false,
         QStringLiteral("Detectado erro no registro da cópia. erro de leitura do disco [gbak: I/O error during \"read\" "
                        "operation]"),
         {Log}},
        {"sem_backup", false,
         QStringLiteral("Backup NÃO FOI realizado! O gbak terminou sem erro, mas o backup não apareceu em %1") + Bkp
             + QLatin1Char('.'),
         {}},
        {"sem_backup,sem_log", false,
         QStringLiteral("Backup NÃO FOI realizado! O gbak terminou sem erro, mas o backup não apareceu em %1") + Bkp
             + QLatin1Char('.'),
         {}},
        {"sem_backup,codigo=4", false, QStringLiteral("Backup NÃO FOI realizado! O gbak terminou com o código de erro 4."), {}},
        {"sem_backup,erro_na_saida,codigo=1", false,
         QStringLiteral("Backup NÃO FOI realizado! erro de gravação no disco [gbak: Error while trying to write to file \"%1") + Bkp
             + QStringLiteral("\"]"),
         {}},
        {"sem_log", false, QStringLiteral("Impossível abrir arquivo %1") + Log, {}},
        {"erro_restauracao", true,
         QStringLiteral("Detectado erro na restauração do backup. o gbak terminou com o código de erro 1 [gbak: restore "
                        "failed, database may be damaged]"),
         {}},
        {"sem_log_restauracao", true, QStringLiteral("Análise NÃO FOI realizada! O gbak terminou com o código de erro 1."), {}},
        // gbak's own failure, with a report that shows none: the report stays
        // for inspection, the run's backup goes and nothing is archived. Its
        // error output, where the service manager leaves it, says why.
        {"morre", false, QStringLiteral("O gbak terminou de forma anormal."), {Log}},
        {"codigo=1", false, QStringLiteral("O gbak terminou com o código de erro 1."), {Log}},
        {"codigo=1,erro_na_saida", false,
         QStringLiteral("O gbak terminou com o código de erro 1. erro de gravação no disco [gbak: Error while trying to "
                        "write to file \"%1")
             + Bkp + QStringLiteral("\"]"),
         {Log}},
        {"codigo_restauracao=1", true,
         QStringLiteral("Detectado erro na restauração do backup. O gbak terminou com o código de erro 1."), {}},
        // A restore report that cannot be read proves nothing: the run fails and
        // the scratch database goes.
        {"log_restauracao_pasta", true, QStringLiteral("Impossível abrir arquivo %1") + Log, {Log}},
        // A restore that gbak reported clean but that does not hold what the
        // backup wrote.
        {"contagem_divergente", true,
         QStringLiteral("Restauração de teste divergente na tabela CLIENTES: 25003 registros na cópia, 24999 restaurados."), {}},
        {"tabela_ausente", true, QStringLiteral("Tabela PEDIDOS ausente na restauração de teste: 40 registros na cópia, 0 restaurados."),
         {}},
        {"indices_inativos", true,
         QStringLiteral("Restauração de teste não ativou índices (IDX_CLIENTES_NOME); a base restaurada ficou fora de linha."), {}},
    };
    for (const auto& c : casos) {
        const QString d = Pasta(QString::fromUtf8(c.modos));
        EXPECT_EQ(Executa(QString::fromUtf8(c.modos), d, {}, {}, c.restaura), c.mensagem.contains(QStringLiteral("%1")) ? c.mensagem.arg(d) : c.mensagem)
            << c.modos;
        EXPECT_EQ(ConteudoPasta(d), c.restam) << c.modos;
        EXPECT_TRUE(ultimo.arquivo.isEmpty()) << c.modos;
    }
}

// Reports that agree table by table, an empty table unlisted by the restore:
// the backup is archived.
TEST_F(BackupFalso, RestauracaoQueConfereComACopiaPassa)
{
    const QString d = Pasta(QStringLiteral("d"));
    EXPECT_EQ(Executa(QStringLiteral("tabelas"), d, {}, {}, true), QString());
    EXPECT_EQ(ConteudoPasta(d), QStringList{Zip});
}

TEST_F(BackupFalso, ErroNoRelatorioEmQualquerCaixaRecusaAPenasPeloTexto)
{
    const QString d = Pasta(QStringLiteral("d"));
    // "Error" mixed case in the backup report; lower-case "error" in the restore's.
    EXPECT_EQ(Executa(QStringLiteral("erro_log"), d),
              QStringLiteral("Detectado erro no registro da cópia. erro de leitura do disco [gbak: I/O error during "
                             "\"read\" operation]"));
    EXPECT_TRUE(ultimo.gbak.relatorioBackup.contains("Error"));
}

TEST_F(BackupFalso, FerramentaEPastasAusentes)
{
    const QString d = Pasta(QStringLiteral("d"));
    for (const QString& ausente : {dir.path() + QStringLiteral("/nao/existe/gbak"), dir.path(), QString()}) {
        gbak = ausente;
        EXPECT_EQ(Executa(QString(), d), QStringLiteral("Ferramenta para backup não localizada (GBAK).")) << ausente.toStdString();
    }
    gbak = GbakFalso();
    EXPECT_EQ(Executa(QString(), dir.path() + QStringLiteral("/falta/a/")),
              QStringLiteral("Não foi possível acessar a pasta / compartilhamento para cópia."));
    EXPECT_EQ(Executa(QString(), QString(), QString(), d),  // share without server folder
              QStringLiteral("Não foi possível acessar a pasta / compartilhamento para cópia."));
    EXPECT_EQ(Executa(QString(), dir.path() + QStringLiteral("/falta/b/"), QStringLiteral("/srv/bk/"), d),
              QStringLiteral("Não foi possível acessar a pasta destino para cópia."));
    EXPECT_TRUE(Chamadas().isEmpty());
}

// Paths with blanks, quotes and shell characters reach gbak as text, in the
// order of the command lines, with and without the service manager.
TEST_F(BackupFalso, LinhasDeComandoExatas)
{
    const QString d = Pasta(QStringLiteral("meus backups; $(touch X) `id` & ' x"));
    const QString origem = QStringLiteral("/dados/minha base/BASE.FDB");
    EXPECT_EQ(Executa(QString(), d, {}, {}, true, true, 0, origem), QString());
    EXPECT_EQ(Executa(QString(), d, {}, {}, true, false, 0, origem), QString());
    const QStringList relatorio{QStringLiteral("-v"), QStringLiteral("-y"), d + Log};
    const QStringList servico{QStringLiteral("-se"), QStringLiteral("localhost:service_mgr")};
    // A restore keeps the page size the backup carries: no -p.
    const QStringList restaura{QStringLiteral("-r"), QStringLiteral("-rep")};
    const QList<QStringList> esperado{
        relatorio + servico + QStringList{origem, d + Bkp},
        restaura + relatorio + servico + QStringList{d + Bkp, d + Bkp + QStringLiteral(".tst")},
        relatorio + QStringList{QStringLiteral("localhost:") + origem, d + Bkp},
        restaura + relatorio + QStringList{d + Bkp, d + Bkp + QStringLiteral(".tst")},
    };
    EXPECT_EQ(Chamadas(), esperado);
    // The account reaches every gbak through its environment, never its arguments.
    for (const QStringList& chamada : ChamadasCompletas())
        EXPECT_EQ(chamada.mid(0, 2), (QStringList{QStringLiteral("ISC_USER=SYSDBA"), QStringLiteral("ISC_PASSWORD=s3nh@ \"x\"")}));
    EXPECT_FALSE(QFile::exists(d + QStringLiteral("X")));
    EXPECT_EQ(ConteudoPasta(d), QStringList{Zip});
}

// Case D: gbak writes to the share, the backup is copied to the destination
// before compression.
TEST_F(BackupFalso, CasoDMoveOBackupAntesDeCompactar)
{
    const QString d = Pasta(QStringLiteral("destino")), r = Pasta(QStringLiteral("rede"));
    const QString l = VisaoServidor(r);
    EXPECT_EQ(Executa(QString(), d, l, r, false, true), QString());
    EXPECT_EQ(ConteudoPasta(d), QStringList{Zip});
    EXPECT_EQ(ConteudoPasta(r), QStringList());
    EXPECT_EQ(Chamadas().first().mid(0, 3), (QStringList{QStringLiteral("-v"), QStringLiteral("-y"), l + Log}));
    EXPECT_TRUE(progresso.historico.contains(QStringLiteral("Copiando arquivo...")));
}

// A copy that fails (full or read-only destination): no earlier archive may go
// and no partial copy stays; the run failed, so its backup goes from the
// server's folder too rather than hold its room there.
TEST_F(BackupFalso, CopiaQueFalhaMantemAOrigem)
{
    for (const bool somenteLeitura : {false, true}) {
        const QString sufixo = somenteLeitura ? QStringLiteral("ro") : QStringLiteral("cheio");
        const QString d = Pasta(QStringLiteral("destino") + sufixo), r = Pasta(QStringLiteral("rede") + sufixo);
        DiscoPequeno disco(d, QStringLiteral("64k"));
        if (!disco.ok())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        CriaArquivosAntigos(d, {QStringLiteral("a.zip"), QStringLiteral("b.zip")});
        if (somenteLeitura) {
            ASSERT_TRUE(disco.SomenteLeitura());
        }
        QFile::remove(dir.path() + QStringLiteral("/servidor"));
        const QString mensagem = Executa(QStringLiteral("tamanho=200000"), d, VisaoServidor(r), r, false, false, 2);
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Falha ao copiar ") + r + Bkp + QStringLiteral(" para ") + d + Bkp))
            << mensagem.toStdString();
        // The operator reads the cause in the run log.
        EXPECT_TRUE(mensagem.endsWith(somenteLeitura ? QStringLiteral(": Read-only file system")
                                                     : QStringLiteral(": No space left on device")))
            << mensagem.toStdString();
        EXPECT_EQ(ConteudoPasta(r), QStringList()) << sufixo.toStdString();
        EXPECT_EQ(ConteudoPasta(d), (QStringList{QStringLiteral("a.zip"), QStringLiteral("b.zip")})) << sufixo.toStdString();
    }
}

// A compression that runs out of disk leaves no partial archive, nor the run's
// backup, and deletes no earlier archive.
// With the test restore on, the archive is built while the restore runs.
TEST_F(BackupFalso, CompactacaoSemEspacoNaoDeixaArquivoParcial)
{
    for (const bool restaura : {false, true}) {
        const QString d = Pasta(restaura ? QStringLiteral("destino-r") : QStringLiteral("destino"));
        DiscoPequeno disco(d, QStringLiteral("512k"));
        if (!disco.ok())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        const QStringList antigos{QStringLiteral("BASE-01-12-2023-0930.bkp.zip"), QStringLiteral("b.zip"), QStringLiteral("c.zip")};
        CriaArquivosAntigos(d, antigos);
        const QString mensagem = Executa(QStringLiteral("tamanho=300000"), d, {}, {}, restaura, false, 1);
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Falha ao compactar ") + d + Bkp)) << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(QStringLiteral("No space left on device"))) << mensagem.toStdString();
        QStringList esperado = antigos;
        esperado.sort();
        EXPECT_EQ(ConteudoPasta(d), esperado) << "restaura " << restaura;
    }
}

// The archive is built while gbak restores the scratch database, and is kept
// only when the restore passes: a failed restore leaves nothing (no backup, no
// archive, nothing hidden), however far the archive had come.
TEST_F(BackupFalso, ArquivoFeitoDuranteATesteDeRestauracao)
{
    const struct {
        const char* modos;
        QString mensagem;
        bool arquivo;
    } casos[] = {
        {"tamanho=20000000,lento=2,lista_pasta", QString(), true},
        {"tamanho=20000000,erro_restauracao",
         QStringLiteral("Detectado erro na restauração do backup. o gbak terminou com o código de erro 1 [gbak: restore "
                        "failed, database may be damaged]"),
         false},
        {"tamanho=20000000,sem_log_restauracao", QStringLiteral("Análise NÃO FOI realizada! O gbak terminou com o código de erro 1."),
         false},
    };
    for (const auto& c : casos) {
        const QString d = Pasta(QString::fromUtf8(c.modos).replace(QLatin1Char(','), QLatin1Char('_')));
        QFile::remove(argumentos + QStringLiteral(".pasta"));
        EXPECT_EQ(Executa(QString::fromUtf8(c.modos), d, {}, {}, true), c.mensagem) << c.modos;
        EXPECT_EQ(ConteudoPasta(d), c.arquivo ? QStringList{Zip} : QStringList()) << c.modos;
        if (c.arquivo) {
            const ConteudoZip z = LeZip(d + Zip);
            EXPECT_TRUE(z.integro);
            EXPECT_EQ(z.primeiro.size(), 20000000);
            // Two seconds into the restore the archive stood complete under its
            // hidden name, beside the backup the restore was reading.
            const QStringList durante = QString::fromUtf8(LeArquivo(argumentos + QStringLiteral(".pasta"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            EXPECT_TRUE(durante.contains(Bkp)) << durante.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(durante.filter(QRegularExpression(QStringLiteral("^\\.") + QRegularExpression::escape(Zip) + QStringLiteral("\\."))).size(), 1)
                << durante.join(QLatin1Char(' ')).toStdString();
        }
    }
}

// Pruning happens only after the new archive is in place: a successful run leaves
// exactly `copias` archives, a failed one deletes nothing.
TEST_F(BackupFalso, PodaSoDepoisDoSucesso)
{
    // This database's archives, oldest first, among files pruning must never
    // touch: a user's own archives and another database's.
    const QStringList antigos{QStringLiteral("BASE-01-12-2023-0930.bkp.zip"), QStringLiteral("fotos-ferias.zip"),
                              QStringLiteral("BASE-02-12-2023-0930.bkp.zip"), QStringLiteral("BASE2-03-12-2023-0930.bkp.zip"),
                              QStringLiteral("BASE-03-12-2023-0930.bkp.zip"), QStringLiteral("notas.ZIP"),
                              QStringLiteral("BASE-04-12-2023-0930.bkp.zip")};
    const QStringList alheios{QStringLiteral("fotos-ferias.zip"), QStringLiteral("BASE2-03-12-2023-0930.bkp.zip"),
                              QStringLiteral("notas.ZIP")};
    const struct {
        int copias;
        bool falha;
        QStringList restam;
    } casos[] = {
        {3, false, alheios + QStringList{Zip, QStringLiteral("BASE-04-12-2023-0930.bkp.zip"), QStringLiteral("BASE-03-12-2023-0930.bkp.zip")}},
        {1, false, alheios + QStringList{Zip}},
        {0, false, antigos + QStringList{Zip}},
        {10, false, antigos + QStringList{Zip}},
        {1, true, antigos},
        {3, true, antigos},
    };
    for (const auto& c : casos) {
        const QString d = Pasta(QStringLiteral("d%1%2").arg(c.copias).arg(c.falha));
        CriaArquivosAntigos(d, antigos);
        const QString mensagem = Executa(c.falha ? QStringLiteral("erro_log") : QString(), d, {}, {}, false, false, c.copias);
        EXPECT_EQ(mensagem.isEmpty(), !c.falha);
        QStringList zips = QDir(d).entryList({QStringLiteral("*.zip"), QStringLiteral("*.ZIP")}, QDir::Files);
        QStringList esperado = c.restam;
        zips.sort();
        esperado.sort();
        EXPECT_EQ(zips, esperado) << "copias " << c.copias << (c.falha ? " falha" : "");
    }
}

// The run's pruning follows the calendar too: besides the newest `copias`, the
// newest archive of each of the last ISO weeks and months stays. The run's
// archive, 25-12-2023, is a Monday: 24-12 closes the week before.
TEST_F(BackupFalso, PodaPeloCalendario)
{
    const QStringList antigos{QStringLiteral("BASE-15-11-2023-0930.bkp.zip"), QStringLiteral("BASE-30-11-2023-0930.bkp.zip"),
                              QStringLiteral("BASE-01-12-2023-0930.bkp.zip"), QStringLiteral("BASE-04-12-2023-0930.bkp.zip"),
                              QStringLiteral("BASE-24-12-2023-0930.bkp.zip"), QStringLiteral("fotos-ferias.zip"),
                              QStringLiteral("BASE2-03-12-2023-0930.bkp.zip")};
    const QString d = Pasta(QStringLiteral("d"));
    CriaArquivosAntigos(d, antigos);
    manterSemanais = 2;
    manterMensais = 2;
    EXPECT_EQ(Executa(QString(), d, {}, {}, false, false, 1), QString());
    QStringList zips = QDir(d).entryList({QStringLiteral("*.zip")}, QDir::Files);
    zips.sort();
    QStringList esperado{Zip, QStringLiteral("BASE-24-12-2023-0930.bkp.zip"), QStringLiteral("BASE-30-11-2023-0930.bkp.zip"),
                         QStringLiteral("fotos-ferias.zip"), QStringLiteral("BASE2-03-12-2023-0930.bkp.zip")};
    esperado.sort();
    EXPECT_EQ(zips, esperado);
}

// Object names in gbak's verbose reports are not errors: a table called ERROR_LOG
// is listed by name in both the backup's and the restore's report.
TEST_F(BackupFalso, NomesDeObjetosComErrorNaoSaoErros)
{
    const QString d = Pasta(QStringLiteral("d"));
    EXPECT_EQ(Executa(QStringLiteral("nomes_com_error"), d, {}, {}, true), QString());
    EXPECT_TRUE(ultimo.gbak.relatorioBackup.contains("ERROR_LOG"));
    EXPECT_TRUE(ultimo.gbak.relatorioRestauracao.contains("ERROR_LOG"));
    EXPECT_EQ(ConteudoPasta(d), QStringList{Zip});
}

// The program that runs is the one the request names: a "gbak" first in PATH or
// in the current folder never runs, and never receives the password.
TEST_F(BackupFalso, RodaOGbakIndicadoENaoOutro)
{
    const QString armadilha = Pasta(QStringLiteral("armadilha"));
    const QString marca = dir.path() + QStringLiteral("/armadilha-rodou");
    GravaArquivo(armadilha + QStringLiteral("gbak"), "#!/bin/sh\necho \"$ISC_PASSWORD\" > '" + marca.toUtf8() + "'\nexit 1\n");
    QFile::setPermissions(armadilha + QStringLiteral("gbak"), QFile::permissions(armadilha + QStringLiteral("gbak")) | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    const QString atual = QDir::currentPath();
    qputenv("PATH", armadilha.toLocal8Bit() + ':' + path);
    QDir::setCurrent(armadilha);

    const QString d = Pasta(QStringLiteral("d"));
    const QString mensagem = Executa(QString(), d, {}, {}, true);
    QDir::setCurrent(atual);
    qputenv("PATH", path);
    EXPECT_EQ(mensagem, QString());
    EXPECT_FALSE(QFile::exists(marca));
    EXPECT_EQ(ConteudoPasta(d), QStringList{Zip});
}

// The durations only feed the next countdown: a CONFIG.ini that refuses the
// write costs the run nothing.
TEST_F(BackupFalso, DuracaoRecusadaNaoDerrubaOBackup)
{
    config = dir.path() + QStringLiteral("/programa/CONFIG.ini");
    ASSERT_TRUE(QDir().mkpath(config));  // a folder by that name: every write fails
    const QString d = Pasta(QStringLiteral("d"));
    const QString mensagem = Executa(QString(), d, {}, {}, true, false, 0, QStringLiteral("/dados/BASE.FDB"),
                                     QStringLiteral("agendado"));
    QDir().rmdir(config);
    EXPECT_EQ(mensagem, QString());
    EXPECT_EQ(ConteudoPasta(d), QStringList{Zip});
}

// The durations are read from and written to the state beside the CONFIG.ini
// the caller names, nowhere else: the countdown expects the last run's figures
// (here still the old keys of CONFIG.ini, taken over), and this run's replace
// them there. CONFIG.ini stays as it was; nothing is written beside the
// program that runs.
TEST_F(BackupFalso, DuracoesFicamJuntoAoConfigIndicado)
{
    config = Pasta(QStringLiteral("programa")) + QStringLiteral("CONFIG.ini");
    const QByteArray antigas = "[Sistema]\r\nTBckpagendadoBASE=77\r\nTRestagendadoBASE=55\r\n";
    ASSERT_TRUE(GravaArquivo(config, antigas));
    const QString d = Pasta(QStringLiteral("d"));
    ASSERT_EQ(Executa(QString(), d, {}, {}, true, false, 0, QStringLiteral("/dados/BASE.FDB"), QStringLiteral("agendado")),
              QString());
    QList<int> esperados;
    for (const auto& t : progresso.tempos)
        if (!esperados.contains(t.second))
            esperados << t.second;
    EXPECT_EQ(esperados, (QList<int>{77, 55}));
    EXPECT_EQ(LeArquivo(config), antigas);
    const Duracoes medidas(QStringLiteral("agendado"), QStringLiteral("BASE"), config);
    EXPECT_NE(medidas.backup(), 77);
    EXPECT_GE(medidas.backup(), 0);
    EXPECT_NE(medidas.restauracao(), 55);
    EXPECT_GE(medidas.restauracao(), 0);
    EXPECT_TRUE(DuracoesGuardadas(config, QStringLiteral("BASE")).contains(QStringLiteral("Restauracao="))) << "measured";
    EXPECT_FALSE(QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/CONFIG.ini")));
    EXPECT_FALSE(QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/estado.ini")));
}


// Once the archive is made, what earlier runs of this database left in the watch
// folder and in the destination goes (case A: one folder; case D: the share gbak
// writes to, and the destination). A failed run removes nothing, and a run given
// no start removes nothing either.
TEST_F(BackupFalso, SucessoApagaSobrasDeExecucoesAnteriores)
{
    const QStringList sobras{QStringLiteral("BASE-24-12-2023-0930.bkp"), QStringLiteral("BASE-24-12-2023-0930.log"),
                             QStringLiteral("BASE-24-12-2023-0930.bkp.tst"),
                             QStringLiteral(".BASE-23-12-2023-0930.bkp.zip.5x1k"),
                             QStringLiteral(".BASE-22-12-2023-0930.bkp.zip.5x1k.a0z9q1")};
    const QStringList alheios{QStringLiteral("BASE-23-12-2023-0930.bkp.zip"), QStringLiteral("BASE.bkp"),
                              QStringLiteral("OUTRA-24-12-2023-0930.bkp"), QStringLiteral("BASE2-24-12-2023-0930.log")};
    const QString novo = QStringLiteral("BASE-26-12-2023-0930.log");  // modified after the start
    const struct {
        const char* nome;
        bool casoD;
        QString modos;
        bool comInicio;
    } casos[] = {
        {"A sucesso", false, QString(), true},
        {"D sucesso", true, QString(), true},
        {"A falha", false, QStringLiteral("erro_log"), true},
        {"D falha", true, QStringLiteral("erro_log"), true},
        {"A sem inicio", false, QString(), false},
    };
    for (const auto& c : casos) {
        const QString nome = QString::fromUtf8(c.nome);
        const QString d = Pasta(nome + QStringLiteral(" destino"));
        const QString r = c.casoD ? Pasta(nome + QStringLiteral(" rede")) : QString();
        QFile::remove(dir.path() + QStringLiteral("/servidor"));
        const QString l = c.casoD ? VisaoServidor(r) : QString();
        inicio = c.comInicio ? QDateTime::currentDateTime() : QDateTime();
        for (const QString& pasta : c.casoD ? QStringList{d, r} : QStringList{d}) {
            CriaArquivosAntigos(pasta, sobras + alheios);
            GravaArquivo(pasta + novo, "later run");
            QFile f(pasta + novo);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime);
        }

        const QString mensagem = Executa(c.modos, d, l, r, true);
        EXPECT_EQ(mensagem.isEmpty(), c.modos.isEmpty()) << c.nome << " " << mensagem.toStdString();

        const bool apaga = c.modos.isEmpty() && c.comInicio;
        const QStringList restam = alheios + QStringList{novo} + (apaga ? QStringList() : sobras);
        QStringList emD = restam, emR = restam;
        if (c.modos.isEmpty())
            emD << Zip;
        else
            (c.casoD ? emR : emD) << Log;  // the failure's report, kept for inspection; its backup goes
        emD.sort();
        emR.sort();
        EXPECT_EQ(ConteudoPasta(d), emD) << c.nome;
        if (c.casoD) {
            EXPECT_EQ(ConteudoPasta(r), emR) << c.nome;
        }
    }
}

}
