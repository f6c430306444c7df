// The restore window against the real Firebird server and gbak: backups and the
// runner's archives restored over an existing database, rows counted after; a
// backup that does not restore leaves the database as it was. The stand-in gbak
// plays only the faults the real one cannot show on demand.
#include "Dialogos.h"
#include "Un_Recupera.h"
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Instalacao.h"
#include "apoio/Processos.h"
#include "apoio/Texto.h"
#include "arquivos/Compacta.h"
#include "retencao/Poda.h"
#include "arquivos/Sobras.h"
#include "restauracao/Restauracao.h"
#include "janelas/TFilenameEdit.h"
#include "plataforma/Plataforma.h"
#include "plataforma/TextoLocal.h"

#include <QEventLoop>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSysInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int LinhasBackup = 250;
constexpr int LinhasExistentes = 100;
const QString Sim = QStringLiteral("&SIM, processar arquivo.");
const QString VerificarProcesso = QStringLiteral("&Verificar processo.");
const QString AlertaFalha = QStringLiteral("ATENÇÃO ! Falha na execução da rotina !\nEntre em contato com a Ardenza "
                                           "Informática para análise do registro de backup.");

class Recupera : public ::testing::Test {
protected:
    // One real backup of a database of LinhasBackup rows, shared by the tests.
    static inline std::unique_ptr<QTemporaryDir> origem;
    static inline QString backupReal;

    static void SetUpTestSuite()
    {
        origem = std::make_unique<QTemporaryDir>();
        AbreParaServidor(origem->path());
        backupReal = BackupReal(PastaTeste(*origem, QStringLiteral("origem")), QStringLiteral("ORIGEM.bkp"), LinhasBackup);
        ASSERT_FALSE(backupReal.isEmpty());
    }
    static void TearDownTestSuite() { origem.reset(); }

    QTemporaryDir dir;
    QString programa;  // restore.log and Restaura
    QString destino;   // the backups' folder: the replaced database's copy
    // The settings the window is given, as the settings window's boxes would hold them.
    Configuracao valores;
    std::unique_ptr<TFm_Recupera> janela;

    void SetUp() override
    {
        QApplication::setQuitOnLastWindowClosed(false);
        AbreParaServidor(dir.path());
        programa = PastaTeste(dir, QStringLiteral("programa")) + QLatin1Char('/');
        valores.GBAK = LocalizaPrograma(QStringLiteral("gbak"));
        valores.Host = QStringLiteral("localhost:");
        valores.SYSDBAPass = "bluefjord";
        destino = PastaTeste(dir, QStringLiteral("destino"));
        valores.Destino = destino;
        janela = std::make_unique<TFm_Recupera>([this] { return valores; }, programa);
    }

    // A database of LinhasExistentes rows in a folder of the scratch folder.
    QString BancoExistente(const QString& sub)
    {
        const QString banco = PastaTeste(dir, sub) + QStringLiteral("/BASE.FDB");
        AbreParaServidor(QFileInfo(banco).absolutePath());
        CriaBanco(banco, LinhasExistentes);
        return banco;
    }

    // The shared backup copied into a folder, or packed there as the runner packs it.
    QString Backup(const QString& sub, bool compactado, const QByteArray& senhaZip = {})
    {
        const QString arquivo = PastaTeste(dir, sub) + QStringLiteral("/BASE-01-02-2024-0930.bkp");
        EXPECT_TRUE(QFile::copy(backupReal, arquivo));
        if (!compactado)
            return arquivo;
        EXPECT_TRUE(Compacta(arquivo, arquivo + QStringLiteral(".zip"), senhaZip).ok());
        return arquivo + QStringLiteral(".zip");
    }

    TFm_Recupera& Janela() { return *janela; }

    // The restore runs on a worker thread: this thread's loop turns (stage
    // texts, the outcome's dialogs) until its outcome is on the window.
    void EsperaRestauracao()
    {
        if (!Janela().restaurando())
            return;
        QEventLoop laco;
        QObject::connect(&Janela(), &TFm_Recupera::restauracaoTerminada, &laco, &QEventLoop::quit);
        laco.exec();
    }

    // Opens the restore window as the settings window does, names the files and
    // presses "Recuperar backup", answering the dialogs.
    QStringList Restaura(const QString& backup, const QString& banco, const QStringList& respostas)
    {
        valores.Origem = banco;
        TFm_Recupera& r = Janela();
        r.show();
        r.FeBackup->setText(backup);
        RespondeDialogos dialogos(respostas);
        r.botaoRecuperar->click();
        EsperaRestauracao();
        EXPECT_TRUE(dialogos.inesperados.isEmpty()) << dialogos.inesperados.join(QLatin1Char('|')).toStdString();
        return dialogos.mensagens;
    }

    void ConfereSucesso()
    {
        TFm_Recupera& r = Janela();
        EXPECT_EQ(r.LbCopia->text(), QStringLiteral("[ Backup Restaurado. ]")) << r.relatorio->toPlainText().toStdString();
        EXPECT_FALSE(r.botaoRecuperar->isVisible());
        EXPECT_TRUE(r.botaoFechar->isVisible());
        EXPECT_FALSE(r.relatorio->isVisible());
    }

    // "[ FALHA ]" in red, the alert, and the log filling the window under
    // "[ FALHA ]" and the reason, in one line.
    void ConfereFalha(const QStringList& mensagens, const QString& noRegistro, const QString& motivo)
    {
        TFm_Recupera& r = Janela();
        EXPECT_EQ(r.LbCopia->text(), QStringLiteral("[ FALHA ]"));
        EXPECT_TRUE(r.LbCopia->styleSheet().contains(QStringLiteral("#ff0000")));
        // The alert names the reason first, the one beside "[ FALHA ]", and the
        // call to the vendor after it.
        const QString porque = r.LbMotivo->text().mid(QStringLiteral("[ FALHA ] ").size());
        EXPECT_FALSE(porque.isEmpty());
        EXPECT_EQ(mensagens.value(1), porque + QStringLiteral("\n\n") + AlertaFalha);
        EXPECT_TRUE(r.relatorio->isVisible());
        EXPECT_FALSE(r.botaoRecuperar->isVisible());
        EXPECT_FALSE(r.botaoFechar->isVisible());
        EXPECT_TRUE(r.relatorio->toPlainText().contains(noRegistro)) << r.relatorio->toPlainText().toStdString();
        EXPECT_TRUE(r.LbMotivo->isVisible());
        EXPECT_TRUE(r.LbMotivo->styleSheet().contains(QStringLiteral("#ff0000")));
        const QString texto = r.LbMotivo->text();
        EXPECT_TRUE(texto.startsWith(QStringLiteral("[ FALHA ] ")) && texto.contains(motivo)) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QLatin1Char('\n'))) << texto.toStdString();
    }
};

struct CasoCaminho {
    const char* nome;
    const char* pastaBackup;
    const char* pastaBanco;
    bool compactado;
};

void PrintTo(const CasoCaminho& caso, std::ostream* os) { *os << caso.nome; }

class RecuperaCaminhos : public Recupera, public ::testing::WithParamInterface<CasoCaminho> {};

// The backup or the runner's archive replaces the existing database, wherever the
// files are.
TEST_P(RecuperaCaminhos, SubstituiABaseExistente)
{
    const CasoCaminho& caso = GetParam();
    const QString banco = BancoExistente(QString::fromUtf8(caso.pastaBanco));
    const QString backup = Backup(QString::fromUtf8(caso.pastaBackup), caso.compactado);
    // Leftovers of an earlier unpacking go before this one.
    ASSERT_TRUE(QDir().mkpath(programa + QStringLiteral("Restaura")));
    ASSERT_TRUE(GravaArquivo(programa + QStringLiteral("Restaura/velho.bkp"), "resto"));

    Restaura(backup, banco, {Sim});
    ConfereSucesso();
    EXPECT_EQ(ContaClientes(banco), LinhasBackup);
    EXPECT_FALSE(QFile::exists(BancoProvisorio(banco))) << "the scratch database stays behind";
    EXPECT_TRUE(QFile::exists(programa + QStringLiteral("restore.log")));
    // gbak's report names every table with its count: not readable by others.
    EXPECT_EQ(ModoDe(programa + QStringLiteral("restore.log")), 0600);
    // The unpacked backup is the whole database, uncompressed: it goes with the
    // restore, and so do the leftovers of an earlier unpacking.
    EXPECT_EQ(ConteudoPasta(programa + QStringLiteral("Restaura")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RecuperaCaminhos,
    ::testing::Values(CasoCaminho{"Backup", "copias", "dados", false},
                      CasoCaminho{"ArquivoDoExecutor", "copias", "dados", true},
                      CasoCaminho{"BackupComBrancos", "com espaço/cópias x", "base com espaço", false},
                      CasoCaminho{"ArquivoComBrancos", "com espaço", "base com espaço", true},
                      CasoCaminho{"PastaComPontoZ", "dados.zona", "dados", false}),
    [](const ::testing::TestParamInfo<CasoCaminho>& i) { return std::string(i.param.nome); });

// An encrypted archive opens with the password of the settings only; a wrong or
// missing one is said in a sentence of its own and the database stays as it was.
TEST_F(Recupera, ArquivoCifradoAbreSoComASenhaConfigurada)
{
    const struct {
        const char* caso;
        QByteArray configurada;
        bool restaura;
        QString motivo;
    } casos[] = {
        {"senha certa", "Cofre çã 9!", true, {}},
        {"senha errada", "Cofre çã 8!", false,
         QStringLiteral("A senha de arquivos compactados configurada (ZipSenha) não abre o arquivo ")},
        {"sem senha", {}, false, QStringLiteral(" é protegido por senha, e nenhuma senha de arquivos compactados (ZipSenha) está configurada.")},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString pasta = QStringLiteral("caso%1").arg(++n);
        const QString banco = BancoExistente(pasta + QStringLiteral("/dados"));
        const QString arquivo = Backup(pasta + QStringLiteral("/copias"), true, "Cofre çã 9!");
        valores.ZipSenha = c.configurada;
        janela = std::make_unique<TFm_Recupera>([this] { return valores; }, programa);
        if (c.restaura) {
            Restaura(arquivo, banco, {Sim});
            ConfereSucesso();
            EXPECT_EQ(ContaClientes(banco), LinhasBackup);
            continue;
        }
        const QStringList mensagens = Restaura(arquivo, banco, {Sim, VerificarProcesso});
        ConfereFalha(mensagens, c.motivo, c.motivo);
        EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
        EXPECT_FALSE(QFile::exists(BancoProvisorio(banco)));
        EXPECT_EQ(ConteudoPasta(programa + QStringLiteral("Restaura")), QStringList());
    }
}

TEST_F(Recupera, BackupDanificadoMantemABase)
{
    const QString banco = BancoExistente(QStringLiteral("dados"));
    const QString backup = Backup(QStringLiteral("copias"), false);
    QByteArray bytes = LeArquivo(backup);
    ASSERT_TRUE(GravaArquivo(backup, bytes.left(bytes.size() / 2)));

    const QStringList mensagens = Restaura(backup, banco, {Sim, VerificarProcesso});
    // gbak stops where the backup ends and says no more than its exit code.
    ConfereFalha(mensagens, QStringLiteral("a base de dados existente não foi alterada"),
                 QStringLiteral("[ FALHA ] O gbak terminou com o código de erro 1."));
    EXPECT_TRUE(Janela().relatorio->toPlainText().contains(QStringLiteral("gbak:"))) << "gbak's report is shown";
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
    EXPECT_FALSE(QFile::exists(BancoProvisorio(banco)));
}

// The server refuses the login: what that means stands beside "[ FALHA ]",
// gbak's own words after it.
TEST_F(Recupera, SenhaErradaMostraOMotivoDoGbak)
{
    const QString banco = BancoExistente(QStringLiteral("dados"));
    valores.SYSDBAPass = "errada";
    const QStringList mensagens = Restaura(Backup(QStringLiteral("copias"), false), banco, {Sim, VerificarProcesso});
    ConfereFalha(mensagens, QStringLiteral("Your user name and password are not defined"),
                 QStringLiteral("[ FALHA ] o servidor Firebird recusou o usuário SYSDBA ou a senha (SYSDBAPass) [gbak: "
                                "Your user name and password are not defined."));
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
}

// The restored database keeps the page size its backup carries: a 4 KB one stays
// 4 KB, larger ones are not shrunk, and an 8 KB UTF8 database whose index keys
// do not fit a 4 KB page restores at all.
TEST_F(Recupera, MantemOTamanhoDePaginaDoBackup)
{
    const struct {
        int pagina;
        FormatoBanco formato;
    } casos[] = {
        {4096, {.pagina = 4096}},
        {8192, {.pagina = 8192, .conjunto = "UTF8", .indiceLargo = true}},
        {16384, {.pagina = 16384, .conjunto = "UTF8", .indiceLargo = true}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pagina);
        const QString sufixo = QString::number(c.pagina);
        const QString original = PastaTeste(dir, QStringLiteral("origem") + sufixo) + QStringLiteral("/ORIGEM.FDB");
        CriaBanco(original, LinhasBackup, c.formato);
        ASSERT_EQ(TamanhoPagina(original), c.pagina);
        const QString backup = PastaTeste(dir, QStringLiteral("copias") + sufixo) + QStringLiteral("/BASE.bkp");
        ASSERT_TRUE(FazBackup(original, backup));
        const QString banco = BancoExistente(QStringLiteral("dados") + sufixo);

        Restaura(backup, banco, {Sim});
        ConfereSucesso();
        EXPECT_EQ(TamanhoPagina(banco), c.pagina);
        EXPECT_EQ(ContaClientes(banco), LinhasBackup);
        Janela().close();
    }
}

// The last warning names what is about to be destroyed and by what: the
// database with its server, the backup file, and the date the runner put in the
// backup's name (or, when the name has none, the file's own date, said to be
// that). Refused, nothing changes.
TEST_F(Recupera, UltimoAvisoNomeiaBaseBackupEDataERecusadoNadaMuda)
{
    const QString banco = BancoExistente(QStringLiteral("dados"));
    const QString semData = PastaTeste(dir, QStringLiteral("avulso")) + QStringLiteral("/copia manual.bkp");
    ASSERT_TRUE(QFile::copy(backupReal, semData));
    const QString desfazer = PastaTeste(dir, QStringLiteral("destino")) + QStringLiteral("/BASE-antes-da-restauracao-03-04-2025-1415-2.bkp");
    ASSERT_TRUE(QFile::copy(backupReal, desfazer));
    const QDateTime modificado(QDate(2023, 7, 14), QTime(18, 5));
    {
        QFile f(semData);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modificado, QFileDevice::FileModificationTime));
    }
    const struct {
        const char* caso;
        QString backup;
        QString host;
        QString data;
    } casos[] = {
        {"backup do executor", Backup(QStringLiteral("copias"), false), QStringLiteral("localhost:"),
         QStringLiteral("01/02/2024 09:30")},
        {"arquivo do executor", Backup(QStringLiteral("zip"), true), QStringLiteral("servidor:"),
         QStringLiteral("01/02/2024 09:30")},
        {"cópia de antes de uma restauração", desfazer, QStringLiteral("localhost:"), QStringLiteral("03/04/2025 14:15")},
        {"nome sem data", semData, QString(),
         QStringLiteral("não consta do nome do arquivo; arquivo modificado em 14/07/2023 18:05")},
        {"arquivo ausente", programa + QStringLiteral("sumiu.bkp"), QStringLiteral("localhost:"),
         QStringLiteral("não consta do nome do arquivo")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        valores.Host = c.host;
        janela = std::make_unique<TFm_Recupera>([this] { return valores; }, programa);
        const QStringList mensagens = Restaura(c.backup, banco, {QStringLiteral("&Não! Verificar informações.")});
        EXPECT_EQ(mensagens,
                  QStringList{QStringLiteral("ATENÇÃO! ÚLTIMO AVISO !!!\n\nEstá rotina irá DESTRUIR a base existente, "
                                             "sobrepondo com a base recuperada de um backup.\n\nBase de dados: %1\n"
                                             "Arquivo de backup: %2\nData do backup: %3\n\n"
                                             "Você tem CERTEZA que deseja continuar?")
                                  .arg(c.host + banco, c.backup, c.data)});
        EXPECT_TRUE(Janela().botaoRecuperar->isVisible());
        EXPECT_TRUE(Janela().botaoFechar->isVisible());
        EXPECT_EQ(Janela().LbCopia->text(), QString());
        EXPECT_FALSE(QFile::exists(programa + QStringLiteral("restore.log")));
        EXPECT_EQ(ConteudoPasta(destino), QStringList{QFileInfo(desfazer).fileName()});
        EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
        Janela().close();
    }
}

// Faults the real gbak cannot show on demand, and bad input: each ends in
// "[ FALHA ]" with a clear text, and the database file stays byte for byte.
TEST_F(Recupera, FalhasDaoTextoClaroEMantemABase)
{
    const QString banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
    const QByteArray original = "the existing database";
    const struct {
        const char* nome;
        QString gbak;
        QByteArray modos;
        QString backup;
        const char* texto;
        const char* motivo;
    } casos[] = {
        {"gbak ausente", programa + QStringLiteral("nao_existe/gbak"), "", Backup(QStringLiteral("a"), false),
         "Não foi possível executar a ferramenta gbak", "[ FALHA ] Não foi possível executar a ferramenta gbak: "},
        {"código de erro", GbakFalso(), "codigo_restauracao=3", Backup(QStringLiteral("b"), false),
         "O gbak terminou com o código de erro 3.", "[ FALHA ] o gbak terminou com o código de erro 3 [gbak: "},
        {"sem registro", GbakFalso(), "sem_log_restauracao", Backup(QStringLiteral("c"), false), "O gbak não gerou o registro",
         "[ FALHA ] O gbak terminou com o código de erro 1."},
        {"erro no registro", GbakFalso(), "erro_restauracao", Backup(QStringLiteral("d"), false),
         "gbak: error: restore failed",
         "[ FALHA ] o gbak terminou com o código de erro 1 [gbak: restore failed, database may be damaged]"},
        {"backup ausente", GbakFalso(), "", programa + QStringLiteral("nao_existe.bkp"), "Arquivo de backup não encontrado",
         "[ FALHA ] Arquivo de backup não encontrado: "},
        {"arquivo danificado", GbakFalso(), "", QString(), "Não foi possível descompactar",
         "[ FALHA ] Não foi possível descompactar"},
    };
    const QString danificado = PastaTeste(dir, QStringLiteral("e")) + QStringLiteral("/BASE.bkp.zip");
    ASSERT_TRUE(GravaArquivo(danificado, QByteArray("PK\x03\x04", 4) + QByteArray(64, 'x')));
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ASSERT_TRUE(GravaArquivo(banco, original));
        const Variavel modos("GBAK_FALSO", caso.modos);
        valores.GBAK = caso.gbak;
        const QStringList mensagens =
            Restaura(caso.backup.isEmpty() ? danificado : caso.backup, banco, {Sim, VerificarProcesso});
        ConfereFalha(mensagens, QString::fromUtf8(caso.texto), QString::fromUtf8(caso.motivo));
        EXPECT_EQ(LeArquivo(banco), original);
        Janela().close();
    }
}

// The account reaches gbak through its environment only; every path is one
// argument, blanks and all; the backup is proved in the scratch database before
// the database is replaced.
TEST_F(Recupera, ContaPeloAmbienteECaminhosInteiros)
{
    const QString args = programa + QStringLiteral("args.txt");
    const Variavel registro("GBAK_FALSO_ARGS", QFile::encodeName(args));
    valores.GBAK = GbakFalso();
    valores.SYSDBAPass = ParaTextoLocal(QStringLiteral("s3nhá secreta"));
    valores.Host = QStringLiteral("srv");  // typed, not saved: no colon
    const QString banco = PastaTeste(dir, QStringLiteral("base x")) + QStringLiteral("/BASE 1.FDB");
    const QString backup = Backup(QStringLiteral("cópias y"), false);
    valores.Origem = banco;
    Janela().show();
    Janela().correcaoVersao->setChecked(true);
    Restaura(QLatin1Char('"') + backup + QLatin1Char('"'), banco, {Sim});
    ConfereSucesso();
    EXPECT_EQ(Janela().FeBackup->text(), backup) << "the quotes are dropped from the box";

    const QString log = programa + QStringLiteral("restore.log");
    auto chamada = [&](const QString& destino) {
        return QStringList{QStringLiteral("ISC_USER=SYSDBA"), QStringLiteral("ISC_PASSWORD=s3nhá secreta"),
                           QStringLiteral("-r"), QStringLiteral("-rep"), QStringLiteral("-v"), QStringLiteral("-y"), log,
                           QStringLiteral("-fix_fss_m"),
                           QStringLiteral("ISO8859_1"), backup, QStringLiteral("srv") + destino, QString()};
    };
    // While the backup is proved, the database as it stands is backed up by
    // gbak as a client (the copy is written here even when the server is
    // elsewhere): the two in either order, the restore over the database last.
    const QStringList copias = ConteudoPasta(destino);
    ASSERT_EQ(copias.size(), 1);
    const QStringList copia{QStringLiteral("ISC_USER=SYSDBA"), QStringLiteral("ISC_PASSWORD=s3nhá secreta"),
                            QStringLiteral("-v"), QStringLiteral("-y"), programa + QStringLiteral("copia-anterior.log"),
                            QStringLiteral("srv") + banco, destino + QLatin1Char('/') + copias.first(), QString()};
    const QStringList prova = chamada(BancoProvisorio(banco));
    const QStringList linhas = QString::fromUtf8(LeArquivo(args)).split(QLatin1Char('\n'));
    const QStringList primeiras = linhas.mid(0, prova.size() + copia.size());
    EXPECT_TRUE(primeiras == prova + copia || primeiras == copia + prova) << linhas.join(u'|').toStdString();
    EXPECT_EQ(linhas.mid(primeiras.size(), prova.size()), chamada(banco));
}

// The proof passed but the restore over the database failed, and so did putting
// the copy taken before back (this gbak fails every restore over the database):
// the database may be half written. The way back is named, and the scratch
// database goes as after a good restore: the backup itself restores again.
TEST_F(Recupera, RestauracaoFinalQueFalhaNomeiaACopiaEApagaAProvisoria)
{
    const QString banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
    ASSERT_TRUE(GravaArquivo(banco, "the existing database"));
    const Variavel modos("GBAK_FALSO", "erro_restauracao_final");
    valores.GBAK = GbakFalso();
    valores.Host.clear();  // a local path: the stand-in writes where gbak would
    const QStringList mensagens = Restaura(Backup(QStringLiteral("copias"), false), banco, {Sim, VerificarProcesso});
    ConfereFalha(mensagens, QStringLiteral("A base de dados pode ter ficado incompleta: restaure a cópia da base anterior"),
                 QStringLiteral("[ FALHA ] o gbak terminou com o código de erro 1 [gbak: restore failed, database may be "
                                "damaged]"));
    // The copy was tried at once, and why it did not go back is told.
    EXPECT_TRUE(Janela().relatorio->toPlainText().contains(QStringLiteral("(a cópia não pôde ser reposta sozinha: ")))
        << Janela().relatorio->toPlainText().toStdString();
    EXPECT_FALSE(QFile::exists(BancoProvisorio(banco)));
    // The way back is named too: the database as it was before gbak began.
    const QStringList copias = ConteudoPasta(destino);
    ASSERT_EQ(copias.size(), 1);
    EXPECT_TRUE(Janela().relatorio->toPlainText().contains(QStringLiteral("Cópia da base anterior: ") + destino
                                                       + QLatin1Char('/') + copias.first()));
    EXPECT_EQ(LeArquivo(destino + QLatin1Char('/') + copias.first()), QByteArray("stand-in backup of ") + banco.toUtf8() + '\n');
}

// A database in use: after the last warning, the window asks in plain words
// whether to shut it down for the restore. Shut down, the restore goes through
// and the database takes connections again; cancelled, the form is back as it
// was filled in, with why, and the database and its users are untouched.
TEST_F(Recupera, BaseEmUsoPerguntaAntesDeDesligar)
{
    const struct {
        const char* caso;
        QString resposta;
        int linhas;
    } casos[] = {
        {"desligar", QStringLiteral("&Desligar a base e restaurar."), LinhasBackup},
        {"cancelar", QStringLiteral("&Cancelar a restauração."), LinhasExistentes},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString banco = BancoExistente(QStringLiteral("dados%1").arg(++n));
        ConexaoAberta primeira(banco);
        ConexaoAberta segunda(banco);
        ASSERT_TRUE(primeira.conectada() && segunda.conectada());
        janela = std::make_unique<TFm_Recupera>([this] { return valores; }, programa);
        const QStringList copiasAntes = ConteudoPasta(destino);
        const QStringList mensagens = Restaura(Backup(QStringLiteral("copias%1").arg(n), false), banco, {Sim, c.resposta});
        ASSERT_EQ(mensagens.size(), 2);
        EXPECT_TRUE(mensagens[1].startsWith(
            QStringLiteral("A base está em uso por 2 conexões:\nlocalhost:%1\n").arg(banco)))
            << mensagens[1].toStdString();
        EXPECT_EQ(ContaClientes(banco), c.linhas);
        if (c.linhas == LinhasBackup) {
            ConfereSucesso();
            EXPECT_FALSE(primeira.Responde());
            continue;
        }
        EXPECT_TRUE(Janela().botaoRecuperar->isVisible());
        EXPECT_TRUE(Janela().botaoFechar->isVisible());
        EXPECT_FALSE(Janela().relatorio->isVisible());
        EXPECT_EQ(Janela().LbNotas->text(), QStringLiteral("Restauração cancelada: a base de dados não foi alterada."));
        EXPECT_EQ(ConteudoPasta(destino), copiasAntes);
        EXPECT_TRUE(primeira.Responde());
        EXPECT_TRUE(segunda.Responde());
    }
}

// gbak works on a worker thread: the window's own thread keeps turning (its
// timers fire, it repaints, its stage texts arrive) while a slow restore runs,
// and it cannot be closed under it.
TEST_F(Recupera, JanelaRespondeEnquantoOGbakTrabalha)
{
    const QString banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
    const Variavel modos("GBAK_FALSO", "lento=2");
    valores.GBAK = GbakFalso();
    valores.Host.clear();
    int batidas = 0;
    QStringList textos;
    bool fechou = true;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        ++batidas;
        textos << Janela().LbCopia->text();
        if (batidas == 3)
            fechou = Janela().close();
    });
    relogio.start(200);
    Restaura(Backup(QStringLiteral("copias"), false), banco, {Sim});
    relogio.stop();
    ConfereSucesso();
    // One gbak run of 2 s (the database is new: the proven file takes its
    // place, nothing to copy): about 10 beats, not none.
    EXPECT_GE(batidas, 5);
    EXPECT_TRUE(textos.contains(QStringLiteral("[ Validando backup ]"))) << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(fechou);
}

TEST_F(Recupera, DepoisDaFalhaAJanelaVoltaAoNormal)
{
    const QString banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
    const Variavel modos("GBAK_FALSO", "erro_restauracao");
    valores.GBAK = GbakFalso();
    Restaura(Backup(QStringLiteral("copias"), false), banco, {Sim, VerificarProcesso});
    ASSERT_TRUE(Janela().relatorio->isVisible());
    Janela().close();
    Janela().show();
    EXPECT_FALSE(Janela().relatorio->isVisible());
    EXPECT_TRUE(Janela().botaoRecuperar->isVisible());
    EXPECT_TRUE(Janela().botaoFechar->isVisible());
    EXPECT_EQ(Janela().LbCopia->text(), QString());
    EXPECT_EQ(Janela().FeBackup->text(), QString());
    EXPECT_TRUE(Janela().LbCopia->styleSheet().contains(QStringLiteral("#008000"))) << "a new restore starts green";
}

// The restore can be undone: the database it replaced was backed up first, and
// that copy restores to the rows the database held just before. Both when the
// server is named "localhost" and when it is named otherwise (this machine by
// its own name: the same server, reached as any other would be), where the
// scratch database can only be dropped through the server.
class RecuperaServidor : public Recupera, public ::testing::WithParamInterface<const char*> {
protected:
    QString Host() const
    {
        return GetParam() == std::string("localhost") ? QStringLiteral("localhost:")
                                                      : QSysInfo::machineHostName() + QLatin1Char(':');
    }
};

TEST_P(RecuperaServidor, CopiaDaBaseAnteriorDesfazARestauracao)
{
    valores.Host = Host();
    const QString banco = BancoExistente(QStringLiteral("dados"));  // rows A
    const QString x = PastaTeste(dir, QStringLiteral("copias")) + QStringLiteral("/BASE-01-02-2024-0930.bkp");
    ASSERT_TRUE(FazBackup(banco, x));
    ASSERT_TRUE(ExecutaSql(banco, "delete from clientes where id > 40;\ncommit;\n"));  // rows B
    // Names another restore took this minute (and the next) are not taken again.
    const QDateTime agora = QDateTime::currentDateTime();
    const QStringList ocupados{NomeCopiaAnterior(banco, agora), NomeCopiaAnterior(banco, agora.addSecs(60))};
    for (const QString& nome : ocupados)
        ASSERT_TRUE(GravaArquivo(destino + QLatin1Char('/') + nome, "outra restauração"));

    Restaura(x, banco, {Sim});
    ConfereSucesso();
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
    EXPECT_FALSE(QFile::exists(BancoProvisorio(banco))) << Janela().LbNotas->text().toStdString();

    QStringList novos = ConteudoPasta(destino);
    for (const QString& nome : ocupados) {
        EXPECT_EQ(LeArquivo(destino + QLatin1Char('/') + nome), QByteArray("outra restauração"));
        novos.removeOne(nome);
    }
    ASSERT_EQ(novos.size(), 1) << ConteudoPasta(destino).join(QLatin1Char('|')).toStdString();
    const QString copia = destino + QLatin1Char('/') + novos.first();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\ABASE-antes-da-restauracao-\\d\\d-\\d\\d-\\d{4}-\\d{4}-2\\.bkp\\z"))
                    .match(novos.first())
                    .hasMatch())
        << novos.first().toStdString();
    EXPECT_EQ(ModoDe(copia), 0600);
    EXPECT_EQ(Janela().LbNotas->text(), QStringLiteral("Cópia da base anterior: ") + copia);

    const QString terceira = PastaTeste(dir, QStringLiteral("terceira")) + QStringLiteral("/DESFEITA.FDB");
    ASSERT_TRUE(RestauraBackup(copia, terceira));
    EXPECT_EQ(ContaClientes(terceira), 40);
}

// A relative Destino is the program folder's, as the runner takes it: the copy
// of the replaced database lands there, whatever folder the tool was started in,
// and nothing is made in that working folder.
TEST_F(Recupera, DestinoRelativoEDaPastaDoPrograma)
{
    const struct {
        const char* destino;  // as typed in the settings
        const char* pasta;    // where the copy lands, under the program folder
    } casos[] = {
        {"copias", "copias"},
        {"./copias/antigas/", "copias/antigas"},
        {"sub/../outras", "outras"},
    };
    const QString atual = PastaTeste(dir, QStringLiteral("atual"));
    AbreParaServidor(atual);
    const QString antes = QDir::currentPath();
    QDir::setCurrent(atual);
    for (const auto& c : casos) {
        const QString esperada = programa + QString::fromUtf8(c.pasta);
        ASSERT_TRUE(QDir().mkpath(esperada));
        AbreParaServidor(esperada);
        valores.Destino = QString::fromUtf8(c.destino);
        janela = std::make_unique<TFm_Recupera>([this] { return valores; }, programa);
        const QString banco = BancoExistente(QStringLiteral("dados-") + QString::fromUtf8(c.pasta).replace(u'/', u'-'));
        Restaura(Backup(QStringLiteral("backup-") + QString::fromUtf8(c.pasta).replace(u'/', u'-'), false), banco, {Sim});
        ConfereSucesso();
        const QStringList copias = ConteudoPasta(esperada);
        ASSERT_EQ(copias.size(), 1) << c.destino << ": " << Janela().LbNotas->text().toStdString();
        EXPECT_TRUE(copias.first().startsWith(QStringLiteral("BASE-antes-da-restauracao-"))) << copias.first().toStdString();
        EXPECT_EQ(Janela().LbNotas->text(), QStringLiteral("Cópia da base anterior: ") + esperada + QLatin1Char('/') + copias.first())
            << c.destino;
        EXPECT_EQ(ContaClientes(banco), LinhasBackup) << c.destino;
    }
    QDir::setCurrent(antes);
    EXPECT_TRUE(ConteudoPasta(atual).isEmpty()) << ConteudoPasta(atual).join(u'|').toStdString();
}

// A first restore onto a new machine: no database yet, nothing to copy, and the
// outcome says so.
TEST_P(RecuperaServidor, BaseAusenteNaoTemCopiaEDizPorQue)
{
    valores.Host = Host();
    const QString banco = PastaTeste(dir, QStringLiteral("nova")) + QStringLiteral("/BASE.FDB");
    AbreParaServidor(QFileInfo(banco).absolutePath());
    Restaura(Backup(QStringLiteral("copias"), false), banco, {Sim});
    ConfereSucesso();
    EXPECT_EQ(ContaClientes(banco), LinhasBackup);
    EXPECT_EQ(ConteudoPasta(destino), QStringList());
    EXPECT_EQ(Janela().LbNotas->text(),
              QStringLiteral("Cópia da base anterior: nenhuma, a base de dados %1 ainda não existe.").arg(Host() + banco));
    EXPECT_FALSE(QFile::exists(BancoProvisorio(banco)));
}

// The copy cannot be made: the restore stops before the database is touched, with
// the reason, and the scratch database goes. A file that is no database is not
// taken for a missing one: on this machine it is moved aside, kept byte for
// byte, and the restore goes on, said in the window's notes; through a server
// elsewhere (whose files this process cannot move) gbak's refusal stops it.
TEST_P(RecuperaServidor, FalhaDaCopiaParaAntesDeTocarABase)
{
    valores.Host = Host();
    const QString estorvo = PastaTeste(dir, QStringLiteral("estorvo")) + QStringLiteral("/arquivo");
    ASSERT_TRUE(GravaArquivo(estorvo, "no way through"));
    const QString naoBase = PastaTeste(dir, QStringLiteral("nao base")) + QStringLiteral("/BASE.FDB");
    AbreParaServidor(QFileInfo(naoBase).absolutePath());
    const struct {
        const char* caso;
        QString destino;
        bool baseReal;
        QString motivo;
    } casos[] = {
        {"pasta de destino impossível", estorvo + QStringLiteral("/copias"), true,
         QStringLiteral("Não foi possível criar a pasta %1/copias para a cópia da base atual.").arg(estorvo)},
        {"destino não informado", QString(), true, QStringLiteral("Informe a pasta de destino dos backups (Destino)")},
        {"arquivo que não é base", destino, false, QStringLiteral("gbak: ")},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ++n;
        QString banco = naoBase;
        const QByteArray lixo = "not a database";
        if (c.baseReal)
            banco = BancoExistente(QStringLiteral("dados%1").arg(n));
        else
            ASSERT_TRUE(GravaArquivo(banco, lixo));
        valores.Destino = c.destino;
        janela = std::make_unique<TFm_Recupera>([this] { return valores; }, programa);
        const QStringList mensagens = Restaura(Backup(QStringLiteral("copias%1").arg(n), false), banco, {Sim, VerificarProcesso});
        if (!c.baseReal && GetParam() == std::string("localhost")) {
            ConfereSucesso();
            EXPECT_EQ(ContaClientes(banco), LinhasBackup);
            const QStringList guardada =
                QDir(QFileInfo(banco).absolutePath()).entryList({QStringLiteral("BASE-danificada-*.FDB")}, QDir::Files);
            ASSERT_EQ(guardada.size(), 1);
            EXPECT_EQ(LeArquivo(QFileInfo(banco).absolutePath() + QLatin1Char('/') + guardada.first()), lixo);
            EXPECT_TRUE(Janela().LbNotas->text().contains(QStringLiteral("não é mais uma base de dados")))
                << Janela().LbNotas->text().toStdString();
            Janela().close();
            continue;
        }
        ConfereFalha(mensagens, QStringLiteral("A base atual não pôde ser copiada antes da restauração: a base de dados "
                                               "existente não foi alterada."),
                     c.motivo);
        if (c.baseReal)
            EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
        else
            EXPECT_EQ(LeArquivo(banco), lixo);
        EXPECT_FALSE(QFile::exists(BancoProvisorio(banco)));
        EXPECT_EQ(ConteudoPasta(destino), QStringList()) << "a failed copy is not left as if it were one";
        Janela().close();
    }
}

// A scratch database the server cannot be asked to drop (no isql beside gbak nor
// on the search path) stays as large as the database: the outcome names it.
TEST_F(Recupera, BaseProvisoriaQueFicaENomeada)
{
    valores.Host = QSysInfo::machineHostName() + QLatin1Char(':');
    const QString ferramentas = PastaTeste(dir, QStringLiteral("ferramentas"));
    valores.GBAK = ferramentas + QStringLiteral("/gbak");
    ASSERT_TRUE(QFile::link(LocalizaPrograma(QStringLiteral("gbak")), valores.GBAK));
    const QString banco = BancoExistente(QStringLiteral("dados"));
    const QString backup = Backup(QStringLiteral("copias"), false);
    {
        const Variavel caminhos("PATH", QFile::encodeName(ferramentas));
        Restaura(backup, banco, {Sim});
    }
    ConfereSucesso();
    EXPECT_EQ(ContaClientes(banco), LinhasBackup);
    EXPECT_TRUE(QFile::exists(BancoProvisorio(banco)));
    EXPECT_TRUE(Janela().LbNotas->text().endsWith(
        QStringLiteral("\nA base provisória %1 não pôde ser removida (ferramenta isql não localizada): apague-a para "
                       "liberar o espaço.")
            .arg(valores.Host + BancoProvisorio(banco))))
        << Janela().LbNotas->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servidores, RecuperaServidor, ::testing::Values("localhost", "PeloNome"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// Nothing of one restore passes for the next one's: a report left by an earlier
// restore goes as the next begins, even when it stops before gbak runs, and the
// unpacked backup goes however the restore ends.
TEST_F(Recupera, NadaDeUmaRestauracaoFicaParaTras)
{
    const QString banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
    ASSERT_TRUE(GravaArquivo(banco, "the existing database"));
    valores.GBAK = GbakFalso();
    const struct {
        const char* caso;
        QByteArray modos;
        QString backup;
        const char* noRegistro;
        const char* motivo;
    } casos[] = {
        {"backup ausente", "", programa + QStringLiteral("nao_existe.bkp"), "Arquivo de backup não encontrado",
         "Arquivo de backup não encontrado"},
        {"arquivo que não restaura", "erro_restauracao", Backup(QStringLiteral("zip"), true),
         "gbak: error: restore failed", "gbak: restore failed, database may be damaged"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(GravaArquivo(programa + QStringLiteral("restore.log"), "gbak:finishing, closing, and going home\n"));
        ASSERT_TRUE(GravaArquivo(programa + QStringLiteral("copia-anterior.log"), "gbak:closing file\n"));
        const Variavel modos("GBAK_FALSO", c.modos);
        janela = std::make_unique<TFm_Recupera>([this] { return valores; }, programa);
        const QStringList mensagens = Restaura(c.backup, banco, {Sim, VerificarProcesso});
        ConfereFalha(mensagens, QString::fromUtf8(c.noRegistro), QString::fromUtf8(c.motivo));
        EXPECT_FALSE(QFile::exists(programa + QStringLiteral("copia-anterior.log")));
        if (c.modos.isEmpty()) {
            EXPECT_FALSE(QFile::exists(programa + QStringLiteral("restore.log")));
        }
        EXPECT_EQ(ConteudoPasta(programa + QStringLiteral("Restaura")), QStringList());
        EXPECT_EQ(LeArquivo(banco), QByteArray("the existing database"));
    }
}

// From the report of a failure, "Voltar" leads back to the form as it was filled
// in, with both buttons: the cause is mended and the restore tried again.
TEST_F(Recupera, VoltarDepoisDaFalhaMantemOsCamposETentaDeNovo)
{
    const QString banco = BancoExistente(QStringLiteral("dados"));
    const QString backup = Backup(QStringLiteral("copias"), false);
    valores.SYSDBAPass = "errada";
    Restaura(backup, banco, {Sim, VerificarProcesso});
    TFm_Recupera& r = Janela();
    r.correcaoVersao->setChecked(false);
    ASSERT_TRUE(r.relatorio->isVisible());
    ASSERT_TRUE(r.BtVoltar->isVisible());
    r.BtVoltar->click();
    EXPECT_FALSE(r.relatorio->isVisible());
    EXPECT_FALSE(r.LbMotivo->isVisible());
    EXPECT_TRUE(r.botaoRecuperar->isVisible());
    EXPECT_TRUE(r.botaoFechar->isVisible());
    EXPECT_EQ(r.LbCopia->text(), QString());
    EXPECT_EQ(r.FeBackup->text(), backup);
    EXPECT_EQ(r.FeBase->text(), banco);
    EXPECT_EQ(r.caixaHost->text(), QStringLiteral("localhost:"));

    valores.SYSDBAPass = "bluefjord";
    RespondeDialogos dialogos({Sim});
    r.botaoRecuperar->click();
    EsperaRestauracao();
    ConfereSucesso();
    EXPECT_EQ(ContaClientes(banco), LinhasBackup);
}

// The copy of a replaced database is the operator's, not a run's: neither the
// pruning of archives nor the sweep of a run's leftovers takes it, however old,
// while they still take the runner's own files beside it.
TEST_F(Recupera, CopiaAnteriorNaoEPodadaNemVarrida)
{
    const QString pasta = PastaTeste(dir, QStringLiteral("destino"));
    const QDateTime antiga(QDate(2020, 3, 4), QTime(5, 6));
    const QString copia = NomeCopiaAnterior(QStringLiteral("/dados/BASE.FDB"), antiga);
    ASSERT_EQ(copia, QStringLiteral("BASE-antes-da-restauracao-04-03-2020-0506.bkp"));
    const QString segunda = QStringLiteral("BASE-antes-da-restauracao-04-03-2020-0506-2.bkp");
    const QStringList doExecutor{QStringLiteral("BASE-01-02-2020-0930.bkp"), QStringLiteral("BASE-01-02-2020-0930.bkp.zip"),
                                 QStringLiteral("BASE-02-02-2020-0930.bkp.zip")};
    for (const QString& nome : QStringList{copia, segunda} + doExecutor) {
        QFile f(pasta + QLatin1Char('/') + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();
        ASSERT_TRUE(f.setFileTime(antiga, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(ListaArquivos(pasta + QStringLiteral("/") + PadraoArquivos(QStringLiteral("BASE"))).size(), 2);
    ApagaAntigos(pasta, PadraoArquivos(QStringLiteral("BASE")), 1);
    ApagaSobras({pasta}, QStringLiteral("BASE"), QDateTime::currentDateTime());
    EXPECT_EQ(ConteudoPasta(pasta), (QStringList{segunda, copia}));
}

}  // namespace

namespace {

// While gbak works the window's own loop keeps running: the press returns at
// once, the window refuses to close, and the outcome is shown when the restore
// ends, after which the window closes as usual.
TEST_F(Recupera, RestauracaoCorreForaDaJanelaQueNaoFechaNoMeio)
{
    const QString banco = BancoExistente(QStringLiteral("dados"));
    const QString backup = Backup(QStringLiteral("copias"), false);
    valores.Origem = banco;
    TFm_Recupera& r = Janela();
    r.show();
    r.FeBackup->setText(backup);
    RespondeDialogos dialogos({Sim});
    r.botaoRecuperar->click();
    ASSERT_TRUE(r.restaurando());
    EXPECT_FALSE(r.close());
    EXPECT_TRUE(r.isVisible());
    EsperaRestauracao();
    EXPECT_FALSE(r.restaurando());
    ConfereSucesso();
    EXPECT_EQ(ContaClientes(banco), LinhasBackup);
    EXPECT_TRUE(r.close());
}

}  // namespace
