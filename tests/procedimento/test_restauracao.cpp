// The restore without any window, against the real Firebird server, gbak, isql
// and gfix: a database held open by users' connections is shut down for the
// restore only when the operator agrees, and is back on line after, however the
// restore ended; nothing of the restore's own outlives it; the copies of the
// database taken before it are owner-only and only the newest are kept.
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Processos.h"
#include "arquivos/Compacta.h"
#include "configuracao/Configuracao.h"
#include "TravaExecucao.h"
#include "plataforma/Plataforma.h"
#include "restauracao/BaseDanificada.h"
#include "estado/DiarioRestauracao.h"
#include "estado/ExecucaoEmAndamento.h"
#include "restauracao/Restauracao.h"
#include "restauracao/RestauracaoInterrompida.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QLockFile>

#include <csignal>
#include <functional>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int LinhasBackup = 250;
constexpr int LinhasExistentes = 100;
const QString EtapaFinal = QStringLiteral("[ Restaurando Base de Dados ]");

// What a test does to the backup gbak is about to read when the restore over
// the database begins (the proof has passed by then, and with the database in
// use it has been shut down): the faults a disk or a server can bring at that
// moment.
enum class Dano {
    Nenhum,
    Lixo,     // no backup at all: gbak stops before it drops the database
    Metade,   // cut in half: gbak drops the database and stops half way
};

void Danifica(const QString& arquivo, Dano dano)
{
    if (dano == Dano::Lixo) {
        ASSERT_TRUE(GravaArquivo(arquivo, QByteArray(4096, 'x')));
    }
    if (dano == Dano::Metade) {
        const QByteArray bytes = LeArquivo(arquivo);
        ASSERT_TRUE(GravaArquivo(arquivo, bytes.left(bytes.size() / 2)));
    }
}

class Restauracao : public ::testing::Test {
protected:
    // One real backup of a database of LinhasBackup rows, shared by the tests.
    static inline std::unique_ptr<QTemporaryDir> origem;
    static inline QString backupReal;
    // A backup of a database of LinhasExistentes rows: the database each case
    // starts from, restored wherever it is wanted.
    static inline QString backupExistente;

    static void SetUpTestSuite()
    {
        origem = std::make_unique<QTemporaryDir>();
        AbreParaServidor(origem->path());
        backupReal = BackupReal(PastaTeste(*origem, QStringLiteral("origem")), QStringLiteral("ORIGEM.bkp"), LinhasBackup);
        backupExistente =
            BackupReal(PastaTeste(*origem, QStringLiteral("existente")), QStringLiteral("BASE.bkp"), LinhasExistentes);
        ASSERT_FALSE(backupReal.isEmpty() || backupExistente.isEmpty());
    }
    static void TearDownTestSuite() { origem.reset(); }

    QTemporaryDir dir;
    QString programa;
    QString destino;
    QString banco;

    // The journal a restore leaves when it is killed with `banco` shut down.
    DiarioRestauracao DiarioDaBaseDesligada() const
    {
        DiarioRestauracao d;
        d.etapa = EtapaRestauracao::Desligada;
        d.host = QStringLiteral("localhost:");
        d.banco = banco;
        d.gbak = LocalizaPrograma(QStringLiteral("gbak"));
        return d;
    }
    QStringList perguntas;  // the texts of the questions asked
    QStringList etapas;

    void SetUp() override
    {
        AbreParaServidor(dir.path());
        programa = PastaTeste(dir, QStringLiteral("programa")) + QLatin1Char('/');
        destino = PastaTeste(dir, QStringLiteral("destino"));
        NovaBase(0);
    }

    // A database of LinhasExistentes rows, a new one for each case, in a
    // folder whose name holds blanks and quotes: every tool gets it whole.
    void NovaBase(int caso)
    {
        banco = PastaTeste(dir, QStringLiteral("dados com espaço e 'aspas' %1").arg(caso)) + QStringLiteral("/BASE.FDB");
        ASSERT_TRUE(RestauraBackup(backupExistente, banco));
        ASSERT_EQ(ContaClientes(banco), LinhasExistentes);
    }

    // The shared backup in a folder of its own, packed as the runner packs it
    // when asked.
    QString Backup(bool compactado = false)
    {
        const QString arquivo = PastaTeste(dir, QStringLiteral("copias")) + QStringLiteral("/BASE-01-02-2024-0930.bkp");
        QFile::remove(arquivo);
        EXPECT_TRUE(QFile::copy(backupReal, arquivo));
        if (!compactado)
            return arquivo;
        EXPECT_TRUE(Compacta(arquivo, arquivo + QStringLiteral(".zip")).ok());
        QFile::remove(arquivo);
        return arquivo + QStringLiteral(".zip");
    }

    PedidoRestauracao Pedido(const QString& backup)
    {
        PedidoRestauracao p;
        p.gbak = LocalizaPrograma(QStringLiteral("gbak"));
        p.senha = "bluefjord";
        p.backup = backup;
        p.host = QStringLiteral("localhost:");
        p.banco = banco;
        p.pastaPrograma = programa;
        p.destino = destino;
        p.etapa = [this](const QString& texto) { etapas << texto; };
        return p;
    }

    // The restore, answering its questions with `resposta` and doing `dano` to
    // the file gbak restores from just before the restore over the database.
    ResultadoRestauracao Restaura(PedidoRestauracao p, bool resposta, Dano dano = Dano::Nenhum)
    {
        p.pergunta = [this, resposta](const PerguntaRestauracao& pergunta) {
            perguntas << pergunta.texto;
            return resposta;
        };
        // The faults strike gbak's restore over the database, the way taken
        // when the proven file cannot be moved into place (a server elsewhere).
        if (dano != Dano::Nenhum)
            p.trocaPelaProvisoria = false;
        const QString backup = p.backup;
        const QString restaura = programa + QStringLiteral("Restaura");
        p.etapa = [this, backup, restaura, dano](const QString& texto) {
            etapas << texto;
            if (texto != EtapaFinal)
                return;
            // The unpacked copy when it was an archive, else the file itself.
            const QStringList unpacked = ConteudoPasta(restaura);
            Danifica(unpacked.isEmpty() ? backup : restaura + QLatin1Char('/') + unpacked.last(), dano);
        };
        return ::Restaura(p);
    }

    // A new connection works: the database is on line.
    bool AceitaConexoes() { return ExecutaSql(banco, "select 1 from rdb$database;\n"); }

    void ConfereNadaFicou()
    {
        EXPECT_FALSE(QFile::exists(BancoProvisorio(banco))) << "scratch database left behind";
        EXPECT_EQ(ConteudoPasta(programa + QStringLiteral("Restaura")), QStringList()) << "unpacked backup left behind";
        EXPECT_FALSE(QFile::exists(ArquivoDiarioRestauracao(programa))) << "journal of a restore that ended";
        EXPECT_FALSE(QFile::exists(ArquivoTravaRestauracao(programa))) << "restore lock still held";
    }

    // The program folder's CONFIG.ini, holding the administrator's password.
    void GravaSenha(const QByteArray& senha)
    {
        Configuracao c;
        c.SYSDBAPass = senha;
        EXPECT_TRUE(GravaConfiguracao(programa + QStringLiteral("CONFIG.ini"), c).ok());
    }

    QStringList CopiasDeSeguranca() const
    {
        return QDir(destino).entryList({QStringLiteral("BASE-antes-da-restauracao-*")}, QDir::Files);
    }
};

// A database held by two users' connections: the operator is told in plain
// words, before any work, and the answer decides. Shut down, the restore goes
// through, and the database is back on line after, also when the restore over it
// fails (before gbak dropped it, or half way: then the copy taken before is put
// back, and the database is as it was); cancelled, nothing changes, and
// the users' connections were never cut.
TEST_F(Restauracao, BaseEmUsoDesligadaParaARestauracaoEReligadaDepois)
{
    const struct {
        const char* caso;
        bool desligar;
        Dano dano;
        bool restaurado;
        int linhas;  // rows after
    } casos[] = {
        {"desligada e restaurada", true, Dano::Nenhum, true, LinhasBackup},
        {"desligada e o backup some antes de o gbak começar", true, Dano::Lixo, false, LinhasExistentes},
        // gbak dropped the database and wrote part of it: the copy taken before is put back.
        {"desligada e o gbak para no meio", true, Dano::Metade, false, LinhasExistentes},
        {"cancelada", false, Dano::Nenhum, false, LinhasExistentes},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        perguntas.clear();
        etapas.clear();
        NovaBase(++n);
        std::vector<std::unique_ptr<ConexaoAberta>> usuarios;
        for (int i = 0; i < 2; ++i) {
            usuarios.push_back(std::make_unique<ConexaoAberta>(banco));
            ASSERT_TRUE(usuarios.back()->conectada());
        }
        const QString backup = Backup();
        const QStringList copiasAntes = ConteudoPasta(destino);
        const ResultadoRestauracao r = Restaura(Pedido(backup), c.desligar, c.dano);

        ASSERT_EQ(perguntas.size(), 1) << perguntas.join(u'|').toStdString();
        EXPECT_TRUE(perguntas.first().startsWith(
            QStringLiteral("A base está em uso por 2 conexões:\rlocalhost:%1\r").arg(banco)))
            << perguntas.first().toStdString();
        EXPECT_EQ(r.restaurado(), c.restaurado) << r.motivo().toStdString() << "\n" << r.relatorio.constData();
        EXPECT_EQ(r.cancelado, !c.desligar);
        EXPECT_TRUE(AceitaConexoes()) << "the database is back on line";
        if (c.linhas >= 0) {
            EXPECT_EQ(ContaClientes(banco), c.linhas);
        }
        ConfereNadaFicou();
        if (!c.desligar) {
            EXPECT_FALSE(etapas.contains(QStringLiteral("[ Validando backup ]"))) << "asked before any work";
            EXPECT_EQ(ConteudoPasta(destino), copiasAntes) << "no copy of a restore that never began";
            for (auto& u : usuarios)
                EXPECT_TRUE(u->Responde()) << "a cancelled restore cuts nobody";
        } else {
            for (auto& u : usuarios)
                EXPECT_FALSE(u->Responde()) << "the shutdown cut the users' connections";
        }
        if (!c.restaurado && c.desligar) {
            EXPECT_FALSE(r.motivo().isEmpty());
            EXPECT_TRUE(r.notas.join(u'|').contains(QStringLiteral("A base de dados anterior foi reposta a partir de ")))
                << r.notas.join(u'|').toStdString();
        }
    }
}

// Users who connect while the backup is proved are found before the database is
// replaced: the question comes then. Cancelled there, the work done so far goes
// (the scratch database, the copy of a restore that did not happen) and the
// users keep their connections; agreed, the restore goes through.
TEST_F(Restauracao, ConexoesQueChegamDuranteAProvaPerguntamAntesDeSubstituir)
{
    for (const bool desligar : {false, true}) {
        SCOPED_TRACE(desligar ? "desligar" : "cancelar");
        NovaBase(desligar ? 1 : 2);
        perguntas.clear();
        const QStringList copiasAntes = ConteudoPasta(destino);
        std::vector<std::unique_ptr<ConexaoAberta>> usuarios;
        PedidoRestauracao p = Pedido(Backup());
        p.pergunta = [this, desligar](const PerguntaRestauracao& pergunta) {
            perguntas << pergunta.texto;
            return desligar;
        };
        p.etapa = [this, &usuarios](const QString& texto) {
            if (texto != QStringLiteral("[ Validando backup ]"))
                return;
            for (int i = 0; i < 2; ++i)
                usuarios.push_back(std::make_unique<ConexaoAberta>(banco));
        };
        const ResultadoRestauracao r = ::Restaura(p);
        ASSERT_EQ(usuarios.size(), 2u);
        ASSERT_EQ(perguntas.size(), 1);
        EXPECT_TRUE(perguntas.first().startsWith(QStringLiteral("A base está em uso por 2 conexões")));
        EXPECT_EQ(r.restaurado(), desligar) << r.relatorio.constData();
        EXPECT_EQ(r.cancelado, !desligar);
        EXPECT_EQ(ContaClientes(banco), desligar ? LinhasBackup : LinhasExistentes);
        ConfereNadaFicou();
        if (!desligar) {
            EXPECT_EQ(ConteudoPasta(destino), copiasAntes);
            for (auto& u : usuarios)
                EXPECT_TRUE(u->Responde());
        }
    }
}

// The shutdown agreed to cannot be done (no gfix beside gbak nor on the search
// path): the restore stops with that reason before the database is touched, and
// nothing of it stays.
TEST_F(Restauracao, DesligamentoImpossivelParaAntesDeTocarABase)
{
    const QString ferramentas = PastaTeste(dir, QStringLiteral("ferramentas"));
    for (const char* nome : {"gbak", "isql-fb"})
        ASSERT_TRUE(QFile::link(LocalizaPrograma(QString::fromLatin1(nome)), ferramentas + QLatin1Char('/') + QLatin1String(nome)));
    ConexaoAberta usuario(banco);
    ASSERT_TRUE(usuario.conectada());
    PedidoRestauracao p = Pedido(Backup());
    p.gbak = ferramentas + QStringLiteral("/gbak");
    const QStringList copiasAntes = ConteudoPasta(destino);
    ResultadoRestauracao r;
    {
        const Variavel caminhos("PATH", QFile::encodeName(ferramentas));
        r = Restaura(p, true);
    }
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas.first().startsWith(QStringLiteral("A base está em uso por 1 conexão:\r")));
    EXPECT_FALSE(r.restaurado());
    EXPECT_EQ(r.motivo(), QStringLiteral("A base não pôde ser desligada para a restauração: ferramenta gfix não localizada"));
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
    EXPECT_TRUE(usuario.Responde());
    EXPECT_EQ(ConteudoPasta(destino), copiasAntes);
    ConfereNadaFicou();
}

// Nobody else connected: no question, no shutdown.
TEST_F(Restauracao, BaseLivreNaoPerguntaNemDesliga)
{
    const ResultadoRestauracao r = Restaura(Pedido(Backup()), false);
    EXPECT_TRUE(r.restaurado()) << r.relatorio.constData();
    EXPECT_EQ(perguntas, QStringList());
    EXPECT_FALSE(etapas.contains(QStringLiteral("[ Desligando a base ]")));
    EXPECT_EQ(ContaClientes(banco), LinhasBackup);
    ConfereNadaFicou();
}

// The proven scratch database itself becomes the database (the same file: no
// second restore), with nobody cut and the database on line. A database reached
// through a symbolic link is restored by gbak through the link instead: the link
// stays a link, and its target gets the rows.
TEST_F(Restauracao, BaseProvadaTomaOLugarDaAtual)
{
    for (const bool ligacao : {false, true}) {
        SCOPED_TRACE(ligacao ? "ligação simbólica" : "caminho");
        NovaBase(ligacao ? 2 : 1);
        const QString real = banco;
        if (ligacao) {
            banco = PastaTeste(dir, QStringLiteral("ligada")) + QStringLiteral("/BASE.FDB");
            AbreParaServidor(QFileInfo(banco).absolutePath());  // the scratch database goes beside the link
            ASSERT_TRUE(QFile::link(real, banco));
        }
        ino_t provada = 0;
        PedidoRestauracao p = Pedido(Backup());
        p.etapa = [this, &provada](const QString& texto) {
            etapas << texto;
            struct stat st {};
            if (texto == EtapaFinal && ::stat(QFile::encodeName(BancoProvisorio(banco)).constData(), &st) == 0)
                provada = st.st_ino;
        };
        const ResultadoRestauracao r = ::Restaura(p);
        EXPECT_TRUE(r.restaurado()) << r.relatorio.constData();
        EXPECT_TRUE(r.relatorio.contains("finishing, closing, and going home")) << r.relatorio.constData();
        ASSERT_NE(provada, ino_t(0)) << "proved before the database is replaced";
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(banco).constData(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), ligacao);
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
        EXPECT_EQ(st.st_ino == provada, !ligacao);
        EXPECT_EQ(ContaClientes(real), LinhasBackup);
        EXPECT_TRUE(AceitaConexoes());
        EXPECT_FALSE(etapas.contains(QStringLiteral("[ Desligando a base ]")));
        ConfereNadaFicou();
    }
    EXPECT_EQ(ConteudoPasta(destino).size(), 2) << "each replaced database was copied first";
}

// A user who connects in the moment between the last check and the swap is not
// cut: nobody agreed to that. The database is not closed under them; gbak, as
// for a server elsewhere, finds it in use, and it stays as it was.
TEST_F(Restauracao, QuemChegaNaHoraDaTrocaNaoECortado)
{
    std::unique_ptr<ConexaoAberta> usuario;
    PedidoRestauracao p = Pedido(Backup());
    p.etapa = [this, &usuario](const QString& texto) {
        etapas << texto;
        if (texto == EtapaFinal)
            usuario = std::make_unique<ConexaoAberta>(banco);
    };
    const ResultadoRestauracao r = ::Restaura(p);
    ASSERT_TRUE(usuario && usuario->conectada());
    EXPECT_FALSE(r.restaurado()) << r.relatorio.constData();
    EXPECT_FALSE(r.motivo().isEmpty());
    EXPECT_TRUE(usuario->Responde()) << "the late user was cut";
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
    EXPECT_TRUE(AceitaConexoes());
    ConfereNadaFicou();
}

// However the restore fails, the scratch database (as large as the database) and
// the unpacked backup go as they do after a good one: when the backup does not
// prove, and when the restore over the database fails after the proof.
TEST_F(Restauracao, FalhaNaoDeixaBaseProvisoriaNemBackupDescompactado)
{
    const struct {
        const char* caso;
        bool compactado;
        bool quebradoDesdeOInicio;
        Dano dano;
    } casos[] = {
        {"arquivo que não prova", true, true, Dano::Nenhum},
        {"restauração final falha, arquivo", true, false, Dano::Lixo},
        {"restauração final falha no meio, arquivo", true, false, Dano::Metade},
        {"restauração final falha, backup", false, false, Dano::Metade},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        NovaBase(++n);
        QString backup = Backup(c.compactado);
        if (c.quebradoDesdeOInicio) {
            // An archive whose one entry holds half a backup.
            const QString metade = PastaTeste(dir, QStringLiteral("metade")) + QStringLiteral("/BASE-01-02-2024-0930.bkp");
            const QByteArray bytes = LeArquivo(backupReal);
            ASSERT_TRUE(GravaArquivo(metade, bytes.left(bytes.size() / 2)));
            EXPECT_TRUE(Compacta(metade, metade + QStringLiteral(".zip")).ok());
            backup = metade + QStringLiteral(".zip");
        }
        const ResultadoRestauracao r = Restaura(Pedido(backup), true, c.dano);
        EXPECT_FALSE(r.restaurado());
        EXPECT_FALSE(r.cancelado);
        ConfereNadaFicou();
    }
}

// The copies taken before a restore hold the whole database: each is
// owner-only, and only the newest CopiasAntesRestauracao are kept (0: all), by
// the moment in their names. Nothing else in the folder is touched: another
// database's copies, the runner's archives, look-alike names.
TEST_F(Restauracao, CopiasAnterioresSoDoDonoEAsMaisNovas)
{
    const QDateTime base(QDate(2024, 5, 6), QTime(7, 8));
    // Oldest first.
    const QStringList antigas{
        NomeCopiaAnterior(banco, base.addDays(-3)),
        NomeCopiaAnterior(banco, base.addDays(-2)),
        NomeCopiaAnterior(banco, base.addDays(-2), 2),
        NomeCopiaAnterior(banco, base.addDays(-1)),
    };
    const QStringList alheios{
        QStringLiteral("OUTRA-antes-da-restauracao-01-01-2020-0000.bkp"),
        QStringLiteral("BASE-01-01-2020-0000.bkp.zip"),
        QStringLiteral("BASE-antes-da-restauracao-01-01-2020-0000.txt"),
        QStringLiteral("BASE-antes-da-restauracao-31-02-2020-0000.bkp"),
        QStringLiteral("BASE2-antes-da-restauracao-01-01-2020-0000.bkp"),
    };
    const struct {
        int manter;
        int antigasMantidas;  // the newest of them
    } casos[] = {{3, 2}, {1, 0}, {0, 4}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.manter);
        QDir(destino).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(destino));
        for (const QString& nome : antigas + alheios) {
            ASSERT_TRUE(GravaArquivo(destino + QLatin1Char('/') + nome, nome.toUtf8()));
            ASSERT_TRUE(QFile::setPermissions(destino + QLatin1Char('/') + nome,
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ReadOther));
        }
        PedidoRestauracao p = Pedido(Backup());
        p.copiasAnteriores = c.manter;
        const ResultadoRestauracao r = Restaura(p, false);
        ASSERT_TRUE(r.restaurado()) << r.relatorio.constData();

        QStringList esperado = alheios + antigas.mid(antigas.size() - c.antigasMantidas);
        QStringList novas = ConteudoPasta(destino);
        for (const QString& nome : esperado)
            EXPECT_TRUE(novas.removeOne(nome)) << nome.toStdString();
        ASSERT_EQ(novas.size(), 1) << novas.join(u'|').toStdString();
        EXPECT_TRUE(LeCopiaAnterior(novas.first(), banco, Qt::CaseSensitive).has_value()) << novas.first().toStdString();
        for (const QString& nome : antigas.mid(antigas.size() - c.antigasMantidas) + novas)
            EXPECT_EQ(ModoDe(destino + QLatin1Char('/') + nome), 0600) << nome.toStdString();
        for (const QString& nome : alheios) {
            EXPECT_EQ(ModoDe(destino + QLatin1Char('/') + nome), 0644) << nome.toStdString();
            EXPECT_EQ(LeArquivo(destino + QLatin1Char('/') + nome), nome.toUtf8());
        }
    }
}

// A signal that asks the program to end (a service manager's SIGTERM, a
// terminal's SIGHUP or Ctrl-C) while the restore runs ends the restore at its
// next step, not the program in the middle of one: whatever it had done is
// undone (the database back on line, the scratch database and the copy of a
// database that was never touched removed), the reason is said and kept in
// restore.log. Once gbak restores over the database it is let finish: the
// database is then the whole restored one, never half of one.
TEST_F(Restauracao, SinalTerminaARestauracaoSemDeixarABaseDesligada)
{
    const struct {
        const char* caso;
        int sinal;
        QString etapa;        // raised as this stage is told
        bool usuario;         // a user connected: the restore shuts the database down
        bool porCima;         // gbak restores over the database (no swap)
        bool restaurado;
    } casos[] = {
        {"SIGTERM antes da prova", SIGTERM, QStringLiteral("[ Validando backup ]"), false, false, false},
        {"SIGHUP ao desligar a base", SIGHUP, QStringLiteral("[ Desligando a base ]"), true, false, false},
        {"SIGINT com o gbak sobre a base", SIGINT, EtapaFinal, true, true, true},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        NovaBase(++n);
        etapas.clear();
        const qsizetype copiasAntes = CopiasDeSeguranca().size();
        std::unique_ptr<ConexaoAberta> usuario;
        if (c.usuario) {
            usuario = std::make_unique<ConexaoAberta>(banco);
            ASSERT_TRUE(usuario->conectada());
        }
        PedidoRestauracao p = Pedido(Backup(true));
        p.trocaPelaProvisoria = !c.porCima;
        p.pergunta = [](const PerguntaRestauracao&) { return true; };
        p.etapa = [this, &c](const QString& texto) {
            etapas << texto;
            if (texto == c.etapa)
                std::raise(c.sinal);
        };
        const ResultadoRestauracao r = ::Restaura(p);
        EXPECT_EQ(r.sinal, c.sinal);
        EXPECT_EQ(r.restaurado(), c.restaurado) << r.relatorio.constData();
        EXPECT_TRUE(AceitaConexoes()) << "the database is back on line";
        EXPECT_FALSE(DesligadaNoCabecalho(banco));
        EXPECT_EQ(ContaClientes(banco), c.restaurado ? LinhasBackup : LinhasExistentes);
        EXPECT_EQ(CopiasDeSeguranca().size(), copiasAntes + (c.restaurado ? 1 : 0)) << "a copy only of a database replaced";
        ConfereNadaFicou();
        if (!c.restaurado) {
            const QString motivo = QStringLiteral("Restauração interrompida pelo sinal %1.")
                                       .arg(QLatin1String(c.sinal == SIGTERM ? "SIGTERM" : "SIGHUP"));
            EXPECT_EQ(r.motivo(), motivo);
            EXPECT_TRUE(QString::fromUtf8(LeArquivo(programa + QStringLiteral("restore.log"))).contains(motivo))
                << LeArquivo(programa + QStringLiteral("restore.log")).constData();
            EXPECT_FALSE(etapas.contains(EtapaFinal)) << "stopped before the database was replaced";
        }
    }
    // Caught only while a restore runs: the program's own handling is back.
    struct sigaction agora {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &agora), 0);
    EXPECT_EQ(agora.sa_handler, SIG_DFL);
}

// A signal while gbak proves the backup stops that gbak at once (it and
// whatever it started), rather than waiting for a proof that may take hours:
// the stand-in holds the proof back until it is killed, and is gone after.
TEST_F(Restauracao, SinalParaOGbakQueProva)
{
    const QString marca = dir.filePath(QStringLiteral("gbak.pid"));
    const Variavel lentas("FERRAMENTAS_LENTAS", "prova");
    const Variavel pid("FERRAMENTAS_PID", QFile::encodeName(marca));
    PedidoRestauracao p = Pedido(Backup());
    p.gbak = QStringLiteral(VAULTRUN_TESTS_DIR "/pares/ferramentas_lentas/gbak");
    std::thread quemMata([&marca] {
        if (Aguarda([&marca] { return QFile::exists(marca); }))
            ::kill(::getpid(), SIGTERM);
    });
    const ResultadoRestauracao r = ::Restaura(p);
    quemMata.join();
    ASSERT_TRUE(QFile::exists(marca)) << "the proof never started: " << r.relatorio.constData();
    const qint64 gbak = LeArquivo(marca).toLongLong();
    EXPECT_TRUE(ProcessoAcabou(gbak)) << "gbak " << gbak << " still runs";
    EXPECT_EQ(r.sinal, SIGTERM);
    EXPECT_FALSE(r.restaurado());
    EXPECT_EQ(r.motivo(), QStringLiteral("Restauração interrompida pelo sinal SIGTERM."));
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
    EXPECT_TRUE(CopiasDeSeguranca().isEmpty());
    ConfereNadaFicou();
    if (!ProcessoAcabou(gbak))
        ::kill(pid_t(gbak), SIGKILL);
}

// A database someone shut down by hand (gfix -shut) cannot be copied before it
// is replaced: the restore says it is shut down and how to bring it back, not
// that a copy failed, and leaves it as it found it.
TEST_F(Restauracao, BaseDesligadaPorOutroDizComoReligar)
{
    ASSERT_TRUE(DesligaAMao(banco));
    const ResultadoRestauracao r = Restaura(Pedido(Backup()), true);
    EXPECT_FALSE(r.restaurado());
    const QString frase = QStringLiteral("a base está desligada (shutdown); para religar: gfix -online localhost:%1").arg(banco);
    EXPECT_EQ(r.motivo(), frase);
    EXPECT_TRUE(QString::fromUtf8(r.relatorio).contains(frase)) << r.relatorio.constData();
    EXPECT_FALSE(QString::fromUtf8(r.relatorio).contains(QStringLiteral("não pôde ser copiada"))) << r.relatorio.constData();
    EXPECT_TRUE(DesligadaNoCabecalho(banco)) << "not this restore's to bring back";
    EXPECT_TRUE(CopiasDeSeguranca().isEmpty());
    ConfereNadaFicou();
    ASSERT_TRUE(ReligaAMao(banco));
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
}

// What a restore killed outright (SIGKILL, a power cut) left, as its journal
// tells it, is put right by the next start of either program: the database
// back on line, or the copy taken before put back over a database gbak was
// writing; the scratch database goes, and the copy of a database that was never
// touched; the journal goes once that is done, and what cannot be put right is
// said with what to do.
TEST_F(Restauracao, RestauracaoMortaEDesfeitaNaProximaPartida)
{
    GravaSenha("bluefjord");
    const struct {
        const char* caso;
        EtapaRestauracao etapa;
        bool desligada;       // the database left shut down
        bool restaurada;      // the file at the path is the restored one (LinhasBackup rows)
        bool provisoria;      // a scratch database beside it
        bool copia;           // the copy taken before (a real backup of the old database)
        DesfechoRecuperacao desfecho;
        int linhas;           // rows after
        bool copiaFica;
        QString texto;
    } casos[] = {
        {"morta na prova", EtapaRestauracao::Provando, false, false, true, true, DesfechoRecuperacao::Recuperada,
         LinhasExistentes, false, QStringLiteral("não chegou a ser alterada")},
        {"morta com a base desligada", EtapaRestauracao::Desligada, true, false, true, true,
         DesfechoRecuperacao::Recuperada, LinhasExistentes, false,
         QStringLiteral("foi religada; ela está como antes da restauração.")},
        {"morta depois da troca", EtapaRestauracao::Trocando, false, true, false, true, DesfechoRecuperacao::Recuperada,
         LinhasBackup, true, QStringLiteral("ela já é a base restaurada")},
        {"morta antes da troca", EtapaRestauracao::Trocando, true, false, true, true, DesfechoRecuperacao::Recuperada,
         LinhasExistentes, false, QStringLiteral("foi religada; ela está como antes da restauração.")},
        {"morta com o gbak sobre a base", EtapaRestauracao::PorCima, true, true, true, true,
         DesfechoRecuperacao::Recuperada, LinhasExistentes, true, QStringLiteral("a base anterior foi reposta a partir de ")},
        {"morta ao repor a cópia", EtapaRestauracao::Repondo, true, true, false, true, DesfechoRecuperacao::Recuperada,
         LinhasExistentes, true, QStringLiteral("a base anterior foi reposta a partir de ")},
        {"morta sobre uma base que não existia", EtapaRestauracao::PorCima, true, true, false, false,
         DesfechoRecuperacao::Falhou, LinhasBackup, false,
         QStringLiteral("pode ter ficado incompleta e não havia base anterior a repor: restaure o backup de novo.")},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        NovaBase(++n);
        DiarioRestauracao d;
        d.etapa = c.etapa;
        d.host = QStringLiteral("localhost:");
        d.banco = banco;
        d.gbak = LocalizaPrograma(QStringLiteral("gbak"));
        d.pid = 1;
        if (c.copia) {
            d.copia = destino + QLatin1Char('/') + NomeCopiaAnterior(banco, QDateTime::currentDateTime(), n + 1);
            ASSERT_TRUE(FazBackup(banco, d.copia));
        }
        if (c.restaurada) {
            ASSERT_TRUE(RestauraBackup(backupReal, banco));
        }
        if (c.provisoria) {
            d.provisorio = BancoProvisorio(banco);
            ASSERT_TRUE(RestauraBackup(backupReal, d.provisorio));
        } else if (c.etapa == EtapaRestauracao::Trocando) {
            d.provisorio = BancoProvisorio(banco);  // renamed into place
        }
        if (c.desligada) {
            ASSERT_TRUE(DesligaAMao(banco));
        }
        ASSERT_TRUE(GravaDiario(programa, d).ok());

        const RecuperacaoRestauracao r = RecuperaRestauracaoInterrompida(programa, programa + QStringLiteral("CONFIG.ini"));
        EXPECT_EQ(r.desfecho, c.desfecho) << r.texto.toStdString();
        EXPECT_EQ(r.alvo, QStringLiteral("localhost:") + banco);
        EXPECT_TRUE(r.texto.startsWith(QStringLiteral("restauração interrompida encontrada: "))) << r.texto.toStdString();
        EXPECT_TRUE(r.texto.contains(c.texto)) << r.texto.toStdString();
        EXPECT_FALSE(DesligadaNoCabecalho(banco) && c.desfecho == DesfechoRecuperacao::Recuperada);
        if (c.desfecho == DesfechoRecuperacao::Recuperada) {
            EXPECT_TRUE(AceitaConexoes());
            EXPECT_EQ(ContaClientes(banco), c.linhas);
        }
        EXPECT_FALSE(QFile::exists(BancoProvisorio(banco)));
        if (c.copia) {
            EXPECT_EQ(QFile::exists(d.copia), c.copiaFica);
        }
        EXPECT_FALSE(QFile::exists(ArquivoDiarioRestauracao(programa)));
        // Nothing left to do: the next start finds nothing.
        EXPECT_EQ(RecuperaRestauracaoInterrompida(programa, programa + QStringLiteral("CONFIG.ini")).desfecho,
                  DesfechoRecuperacao::Nenhuma);
        if (DesligadaNoCabecalho(banco))
            ReligaAMao(banco);
    }
}

// The journal of a restore that is running now (its process holds the lock) is
// left alone, and so is its database; a database that cannot be brought back
// keeps the journal, for the next start to try again, with the command that
// does it.
TEST_F(Restauracao, RestauracaoEmAndamentoOuBaseQueNaoReligaFicamComODiario)
{
    ASSERT_TRUE(DesligaAMao(banco));
    const DiarioRestauracao d = DiarioDaBaseDesligada();
    ASSERT_TRUE(GravaDiario(programa, d).ok());
    const QString config = programa + QStringLiteral("CONFIG.ini");
    {
        QLockFile emAndamento(ArquivoTravaRestauracao(programa));
        ASSERT_TRUE(emAndamento.tryLock(0));
        const RecuperacaoRestauracao r = RecuperaRestauracaoInterrompida(programa, config);
        EXPECT_EQ(r.desfecho, DesfechoRecuperacao::EmAndamento);
        EXPECT_EQ(r.alvo, QStringLiteral("localhost:") + banco);
        EXPECT_TRUE(r.texto.isEmpty());
        EXPECT_TRUE(DesligadaNoCabecalho(banco)) << "a running restore's database was touched";
        EXPECT_TRUE(QFile::exists(ArquivoDiarioRestauracao(programa)));
        // Nor does a scheduled backup of that database run meanwhile.
        EXPECT_EQ(RecuperaAntesDoBackup(programa, config, QStringLiteral("localhost:") + banco).impede,
                  Falha{QStringLiteral("Uma restauração de localhost:%1 está em andamento (Zozedad): o backup não foi feito.")
                            .arg(banco)});
        EXPECT_EQ(RecuperaAntesDoBackup(programa, config, QStringLiteral("localhost:/outra/BASE.FDB")).impede, std::nullopt);
    }
    // The wrong password: gfix cannot bring it back.
    GravaSenha("errada");
    const RecuperacaoRestauracao r = RecuperaRestauracaoInterrompida(programa, config);
    EXPECT_EQ(r.desfecho, DesfechoRecuperacao::Falhou);
    EXPECT_TRUE(r.texto.startsWith(QStringLiteral("restauração interrompida encontrada: a base localhost:%1 continua desligada (")
                                       .arg(banco)))
        << r.texto.toStdString();
    EXPECT_TRUE(r.texto.endsWith(QStringLiteral("para religar: gfix -online localhost:%1").arg(banco))) << r.texto.toStdString();
    EXPECT_TRUE(QFile::exists(ArquivoDiarioRestauracao(programa)));
    // The run is stopped with the same sentence.
    EXPECT_TRUE(RecuperaAntesDoBackup(programa, config, QStringLiteral("localhost:") + banco)
                    .impede.value_or(Falha{})
                    .texto()
                    .endsWith(QStringLiteral("para religar: gfix -online localhost:%1").arg(banco)));

    GravaSenha("bluefjord");
    const RestauracaoAntesDoBackup antes = RecuperaAntesDoBackup(programa, config, QStringLiteral("localhost:") + banco);
    EXPECT_EQ(antes.impede, std::nullopt);
    EXPECT_EQ(antes.nota, QStringLiteral("restauração interrompida encontrada: a base localhost:%1 foi religada; ela está "
                                         "como antes da restauração.")
                              .arg(banco));
    EXPECT_TRUE(AceitaConexoes());
    EXPECT_FALSE(QFile::exists(ArquivoDiarioRestauracao(programa)));
}

// Each database of CONFIG.ini has its own journal and lock. A journal of
// FISCAL (the first database keeps the old names) is undone with FISCAL's own
// administrator password, Sistema's being wrong; while FISCAL's restore runs,
// a backup of another file goes on and one of the file it writes over does
// not; FISCAL's journal that cannot be undone stops FISCAL's backup only.
TEST_F(Restauracao, DiarioETravaDeCadaBase)
{
    const QString config = programa + QStringLiteral("CONFIG.ini");
    const QString fiscal = QStringLiteral("FISCAL");
    const auto grava = [&](const QByteArray& senhaSistema, const QByteArray& senhaFiscal) {
        GravaSenha(senhaSistema);
        Configuracao c = LeConfiguracao(ArquivoDoBanco{config, fiscal});
        c.Banco = fiscal;
        c.Origem = banco;
        c.SYSDBAPass = senhaFiscal;
        ASSERT_TRUE(GravaChavesDoBanco(config, c, {QStringLiteral("Origem"), QStringLiteral("SYSDBAPass")}).ok());
    };
    grava("errada", "bluefjord");
    EXPECT_EQ(QFileInfo(ArquivoDiarioRestauracao(programa)).fileName(), QStringLiteral(".Zozedad.restauracao"));
    EXPECT_EQ(QFileInfo(ArquivoTravaRestauracao(programa, fiscal)).fileName(), QStringLiteral(".Zozedad.restauracao-FISCAL.lock"));

    ASSERT_TRUE(DesligaAMao(banco));
    const DiarioRestauracao d = DiarioDaBaseDesligada();
    ASSERT_TRUE(GravaDiario(programa, fiscal, d).ok());
    EXPECT_FALSE(QFile::exists(ArquivoDiarioRestauracao(programa))) << "the first database's journal";
    EXPECT_EQ(BancosComDiario(programa), QStringList{fiscal});
    const QString alvo = QStringLiteral("localhost:") + banco;
    {
        QLockFile emAndamento(ArquivoTravaRestauracao(programa, fiscal));
        ASSERT_TRUE(emAndamento.tryLock(0));
        // The first database's own lock is free: its restore would begin.
        QLockFile primeira(ArquivoTravaRestauracao(programa));
        EXPECT_TRUE(primeira.tryLock(0));
        primeira.unlock();
        EXPECT_EQ(RecuperaAntesDoBackup(programa, QString(), LeConfiguracao(ArquivoDoBanco{config}).SYSDBAPass, QStringLiteral("localhost:/outra/BASE.FDB")).impede,
                  std::nullopt);
        EXPECT_EQ(RecuperaAntesDoBackup(programa, QString(), LeConfiguracao(ArquivoDoBanco{config}).SYSDBAPass, alvo).impede,
                  Falha{QStringLiteral("Uma restauração de %1 está em andamento (Zozedad): o backup não foi feito.").arg(alvo)});
        EXPECT_TRUE(DesligadaNoCabecalho(banco));
    }

    // FISCAL's own password wrong too: its journal stays, and stops its backup alone.
    grava("errada", "errada");
    EXPECT_EQ(RecuperaAntesDoBackup(programa, QString(), LeConfiguracao(ArquivoDoBanco{config}).SYSDBAPass, QStringLiteral("localhost:/outra/BASE.FDB")).impede,
              std::nullopt);
    EXPECT_TRUE(RecuperaAntesDoBackup(programa, fiscal, LeConfiguracao(ArquivoDoBanco{config, fiscal}).SYSDBAPass, alvo)
                    .impede.value_or(Falha{})
                    .texto()
                    .endsWith(QStringLiteral("para religar: gfix -online %1").arg(alvo)));
    EXPECT_EQ(BancosComDiario(programa), QStringList{fiscal});

    grava("errada", "bluefjord");
    const QList<RecuperacaoRestauracao> todas = RecuperaRestauracoesInterrompidas(programa, config);
    ASSERT_EQ(todas.size(), 1);
    EXPECT_EQ(todas[0].banco, fiscal);
    EXPECT_EQ(todas[0].desfecho, DesfechoRecuperacao::Recuperada) << todas[0].texto.toStdString();
    EXPECT_TRUE(AceitaConexoes());
    EXPECT_TRUE(BancosComDiario(programa).isEmpty());
}

// A restore that finds the journal of one that did not end puts that right
// first and says so; one started while another runs changes nothing.
TEST_F(Restauracao, RestauracaoComecaDesfazendoAAnterior)
{
    ASSERT_TRUE(DesligaAMao(banco));
    const DiarioRestauracao d = DiarioDaBaseDesligada();
    ASSERT_TRUE(GravaDiario(programa, d).ok());
    {
        QLockFile emAndamento(ArquivoTravaRestauracao(programa));
        ASSERT_TRUE(emAndamento.tryLock(0));
        const ResultadoRestauracao r = Restaura(Pedido(Backup()), true);
        EXPECT_FALSE(r.restaurado());
        EXPECT_TRUE(r.motivo().startsWith(QStringLiteral("Outra restauração desta base está em andamento")))
            << r.motivo().toStdString();
        EXPECT_TRUE(DesligadaNoCabecalho(banco));
        EXPECT_TRUE(etapas.isEmpty()) << etapas.join(u'|').toStdString();
    }
    const ResultadoRestauracao r = Restaura(Pedido(Backup()), true);
    EXPECT_TRUE(r.restaurado()) << r.relatorio.constData();
    EXPECT_EQ(r.notas.first(), QStringLiteral("restauração interrompida encontrada: a base localhost:%1 foi religada; ela "
                                              "está como antes da restauração.")
                                   .arg(banco));
    EXPECT_EQ(ContaClientes(banco), LinhasBackup);
    ConfereNadaFicou();
}
namespace {

// Random bytes of `tamanho`, as an encryption leaves a file.
QByteArray BytesAleatorios(qsizetype tamanho)
{
    std::mt19937 gerador(static_cast<unsigned>(tamanho));
    QByteArray bytes(tamanho, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(gerador() & 0xff);
    return bytes;
}

// The page size a database file's header gives.
qsizetype PaginaDe(const QByteArray& base)
{
    return static_cast<unsigned char>(base.at(16)) | (static_cast<unsigned char>(base.at(17)) << 8);
}

}  // namespace

// A database file that is no longer a database (encrypted over, cut short) is
// no dead end: the copy of it cannot be made, so it is moved aside in its own
// folder under a name that says so, byte for byte as it was, and the restore
// brings the archive's rows back. Said in the notes and in restore.log. A
// second one in the same minute takes a name of its own; the first is kept.
TEST_F(Restauracao, BaseQueNaoEMaisBaseFicaGuardadaEARestauracaoSegue)
{
    const struct {
        const char* caso;
        std::function<QByteArray(const QByteArray&)> dano;
    } casos[] = {
        {"criptografada (bytes aleatórios)", [](const QByteArray& b) { return BytesAleatorios(b.size()); }},
        {"cortada no meio", [](const QByteArray& b) { return b.left(b.size() / 2 + 100); }},
        {"cortada numa divisa de página", [](const QByteArray& b) { return b.left(b.size() / 2 - (b.size() / 2) % PaginaDe(b)); }},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        NovaBase(++n);
        const QString pasta = QFileInfo(banco).absolutePath();
        QStringList guardadas;
        // Twice in a row, in the same minute as far as the names go: the second
        // restore's damaged file never takes the first one's name.
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez);
            const QByteArray danificada = c.dano(LeArquivo(banco));
            ASSERT_TRUE(GravaArquivo(banco, danificada));
            EXPECT_FALSE(PareceBaseFirebird(banco) && n < 3);
            etapas.clear();
            const ResultadoRestauracao r = Restaura(Pedido(Backup(true)), true);
            ASSERT_TRUE(r.restaurado()) << r.relatorio.constData();
            EXPECT_EQ(ContaClientes(banco), LinhasBackup);
            const QStringList agora = QDir(pasta).entryList({QStringLiteral("BASE-danificada-*.FDB")}, QDir::Files, QDir::Name);
            ASSERT_EQ(agora.size(), vez) << agora.join(u' ').toStdString();
            QString nova;
            for (const QString& nome : agora)
                if (!guardadas.contains(nome))
                    nova = nome;
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^BASE-danificada-\\d{8}-\\d{4}(-\\d+)?\\.FDB$")).match(nova).hasMatch())
                << nova.toStdString();
            const QString caminho = pasta + QLatin1Char('/') + nova;
            EXPECT_EQ(LeArquivo(caminho), danificada) << "kept byte for byte";
            for (const QString& antiga : guardadas)
                EXPECT_TRUE(QFile::exists(pasta + QLatin1Char('/') + antiga)) << "an earlier one written over";
            guardadas << nova;
            const QString frase = TextoBaseDanificada(banco, caminho);
            EXPECT_TRUE(r.notas.contains(frase)) << r.notas.join(u'|').toStdString();
            EXPECT_TRUE(QString::fromUtf8(r.relatorio).contains(frase));
            EXPECT_TRUE(QString::fromUtf8(LeArquivo(programa + QStringLiteral("restore.log"))).contains(frase));
            EXPECT_TRUE(CopiasDeSeguranca().isEmpty()) << "no copy of what is not a database";
            ConfereNadaFicou();
        }
    }
}

// The file's first page decides what is a database: a real one, of any page
// size the server writes, is; bytes of another kind, a file cut short or
// empty are not. A real database gbak could not copy for a reason that is not
// the file's (a refused login) stays a database, and the restore stops as it
// always did.
TEST_F(Restauracao, SoOQueNaoEBaseEAfastado)
{
    const QByteArray real = LeArquivo(banco);
    const QString outro = dir.filePath(QStringLiteral("outro.FDB"));
    const struct {
        const char* caso;
        QByteArray bytes;
        bool base;
    } casos[] = {
        {"base real", real, true},
        {"aleatória", BytesAleatorios(real.size()), false},
        {"cortada", real.left(real.size() - 1), false},
        {"só o cabeçalho pela metade", real.left(10), false},
        {"vazia", QByteArray(), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(GravaArquivo(outro, c.bytes));
        EXPECT_EQ(PareceBaseFirebird(outro), c.base);
        EXPECT_EQ(NaoEhBase(outro, "gbak: ERROR:Your user name and password are not defined.\n"), !c.base);
    }
    EXPECT_TRUE(NaoEhBase(banco, "gbak: ERROR:    File size is less than expected\n"));
    EXPECT_FALSE(NaoEhBase(dir.filePath(QStringLiteral("nenhum.FDB")), "gbak: ERROR:file is not a valid database\n"))
        << "no file at all is a new database, not a damaged one";
    EXPECT_EQ(QFileInfo(NomeBaseDanificada(QStringLiteral("/d/BASE.FDB"), QDateTime(QDate(2026, 12, 14), QTime(10, 5)))).fileName(),
              QStringLiteral("BASE-danificada-20261214-1005.FDB"));
    EXPECT_EQ(QFileInfo(NomeBaseDanificada(QStringLiteral("/d/base.dos.dados"), QDateTime(QDate(2026, 1, 2), QTime(3, 4)), 3))
                  .fileName(),
              QStringLiteral("base.dos-danificada-20260102-0304-3.dados"));

    // Two in one minute: the second never takes the first one's name.
    const QDateTime minuto(QDate(2026, 12, 14), QTime(10, 5));
    QStringList afastadas;
    for (const QByteArray& bytes : {QByteArray("primeira"), QByteArray("segunda")}) {
        ASSERT_TRUE(GravaArquivo(outro, bytes));
        const Resultado<QString> afastada = AfastaBaseDanificada(outro, minuto);
        ASSERT_TRUE(afastada) << afastada.falha().texto().toStdString();
        afastadas << *afastada;
        EXPECT_FALSE(QFile::exists(outro));
    }
    EXPECT_EQ(afastadas, QStringList({NomeBaseDanificada(outro, minuto), NomeBaseDanificada(outro, minuto, 2)}));
    EXPECT_EQ(LeArquivo(afastadas.at(0)), "primeira");
    EXPECT_EQ(LeArquivo(afastadas.at(1)), "segunda");

    // The server may not open the file: gbak cannot copy it, the file is a
    // database all the same, and stays where it is.
    const QFileDevice::Permissions modo = QFile::permissions(banco);
    ASSERT_TRUE(QFile::setPermissions(banco, QFileDevice::Permissions()));
    const ResultadoRestauracao r = Restaura(Pedido(Backup()), true);
    ASSERT_TRUE(QFile::setPermissions(banco, modo));
    EXPECT_FALSE(r.restaurado());
    EXPECT_TRUE(QString::fromUtf8(r.relatorio).contains(QStringLiteral("A base atual não pôde ser copiada antes da restauração")))
        << r.relatorio.constData();
    EXPECT_EQ(ConteudoPasta(QFileInfo(banco).absolutePath()), QStringList{QStringLiteral("BASE.FDB")});
    EXPECT_EQ(LeArquivo(banco), real);
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
}

// A restore never replaces the database under a backup or a recovery point of
// it: it takes the database's run lock, as a run does. A run holding it (the
// runner's own lock, in another thread) is waited for a short while; one that
// ends meanwhile lets the restore go through, one that does not makes it
// refuse, nothing changed. While the restore holds it, a run of the database
// finds it taken; no record of a run is left behind.
TEST_F(Restauracao, RestauracaoEExecucaoDaMesmaBaseNuncaSeSobrepoem)
{
    const struct {
        const char* caso;
        int espera;       // the restore's wait, ms
        int execucaoDura; // how long the run holds its lock after the restore starts, ms; <0: throughout
        bool restaurado;
    } casos[] = {
        {"execução que não termina", 400, -1, false},
        {"execução que termina durante a espera", 60'000, 700, true},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        NovaBase(++n);
        etapas.clear();
        std::atomic<bool> tomada = false;
        std::atomic<bool> solta = false;
        std::thread execucao([&] {
            TravaExecucao trava(programa);
            tomada = trava.adquire(QDateTime::currentDateTime());
            while (!solta)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
        ASSERT_TRUE(Aguarda([&] { return tomada.load(); }, 10'000));
        std::thread fim;
        if (c.execucaoDura >= 0)
            fim = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.execucaoDura));
                solta = true;
            });
        bool execucaoDuranteARestauracao = true;
        bool restauracaoVista = false;
        PedidoRestauracao p = Pedido(Backup(true));
        p.esperaExecucao = c.espera;
        p.etapa = [&](const QString& texto) {
            etapas << texto;
            if (texto == QStringLiteral("[ Validando backup ]")) {
                TravaExecucao outra(programa);
                execucaoDuranteARestauracao = outra.adquire(QDateTime::currentDateTime());
                // What a refused run then says it was refused for.
                restauracaoVista = RestauracaoEmAndamento(programa);
            }
        };
        const ResultadoRestauracao r = ::Restaura(p);
        solta = true;
        execucao.join();
        if (fim.joinable())
            fim.join();
        EXPECT_EQ(r.restaurado(), c.restaurado) << r.relatorio.constData();
        EXPECT_TRUE(etapas.contains(QStringLiteral("[ Aguardando o fim do backup ou ponto de recuperação desta base ]")))
            << etapas.join(u'|').toStdString();
        EXPECT_FALSE(RestauracaoEmAndamento(programa));
        if (c.restaurado) {
            EXPECT_TRUE(restauracaoVista);
            EXPECT_EQ(ContaClientes(banco), LinhasBackup);
            EXPECT_FALSE(execucaoDuranteARestauracao) << "a run began while the restore held the lock";
        } else {
            EXPECT_EQ(r.motivo(), MensagemExecucaoDuranteRestauracao);
            EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
            EXPECT_FALSE(etapas.contains(EtapaFinal));
        }
        EXPECT_FALSE(ExecucaoEmAndamento(programa)) << "the run lock let go";
        EXPECT_FALSE(QFile::exists(ArquivoInicioExecucao(programa))) << "a run's record, left by a restore";
        ConfereNadaFicou();
    }
}

// A restore killed after it moved a file that was no longer a database aside
// and before the proven one took its place: the next start says where that
// file is (the database's path is empty until a restore puts one there), and
// removes what was unpacked, naming it; nothing else is said to be removed.
TEST_F(Restauracao, MortaDepoisDeAfastarABaseDanificadaDizOndeElaEsta)
{
    GravaSenha("bluefjord");
    const QString guardada = NomeBaseDanificada(banco, QDateTime::currentDateTime());
    ASSERT_TRUE(QFile::rename(banco, guardada));
    const QString restaura = programa + QStringLiteral("Restaura");
    ASSERT_TRUE(QDir().mkpath(restaura));
    ASSERT_TRUE(GravaArquivo(restaura + QStringLiteral("/BASE-01-02-2024-0930.bkp"), "descompactado"));
    DiarioRestauracao d;
    d.etapa = EtapaRestauracao::Provando;
    d.host = QStringLiteral("localhost:");
    d.banco = banco;
    d.gbak = LocalizaPrograma(QStringLiteral("gbak"));
    d.danificada = guardada;
    d.pid = 1;
    ASSERT_TRUE(GravaDiario(programa, d).ok());
    EXPECT_EQ(ModoDe(ArquivoDiarioRestauracao(programa)), 0600);

    const RecuperacaoRestauracao r = RecuperaRestauracaoInterrompida(programa, programa + QStringLiteral("CONFIG.ini"));
    EXPECT_EQ(r.desfecho, DesfechoRecuperacao::Recuperada) << r.texto.toStdString();
    EXPECT_EQ(r.texto, QStringLiteral("restauração interrompida encontrada: a base localhost:%1 não chegou a ser alterada; o "
                                      "arquivo descompactado em %2 foi apagado. O arquivo que estava no lugar da base e "
                                      "não era mais uma base de dados está guardado como %3.")
                           .arg(banco, restaura, guardada));
    EXPECT_EQ(ConteudoPasta(restaura), QStringList());
    EXPECT_TRUE(QFile::exists(guardada));
    EXPECT_FALSE(QFile::exists(ArquivoDiarioRestauracao(programa)));
}

// The journal and the restore's lock name the database's files: owner-only,
// also where the umask would let others read them.
TEST_F(Restauracao, DiarioETravaSoDoDono)
{
    const mode_t antes = ::umask(022);
    int modoDiario = -1;
    int modoTrava = -1;
    PedidoRestauracao p = Pedido(Backup(true));
    p.etapa = [&](const QString& texto) {
        if (texto == QStringLiteral("[ Validando backup ]")) {
            modoDiario = ModoDe(ArquivoDiarioRestauracao(programa));
            modoTrava = ModoDe(ArquivoTravaRestauracao(programa));
        }
    };
    const ResultadoRestauracao r = ::Restaura(p);
    ::umask(antes);
    EXPECT_TRUE(r.restaurado()) << r.relatorio.constData();
    EXPECT_EQ(modoDiario, 0600);
    EXPECT_EQ(modoTrava, 0600);
    ConfereNadaFicou();
}

// The journal is read back as it was written, whatever the paths hold (line
// ends, '%', blanks, accents), for every stage; a file that is not a journal
// this program wrote is no stage to act on, and the recovery says what to do.
TEST(DiarioRestauracao, LidoComoFoiGravado)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + QLatin1Char('/');
    for (const EtapaRestauracao etapa : {EtapaRestauracao::Provando, EtapaRestauracao::Desligada, EtapaRestauracao::Trocando,
                                         EtapaRestauracao::PorCima, EtapaRestauracao::Repondo, EtapaRestauracao::Religando}) {
        DiarioRestauracao d;
        d.etapa = etapa;
        d.host = QStringLiteral("servidor:");
        d.banco = QStringLiteral("/dados/ação 100%/linha\nnova/BASE.FDB");
        d.gbak = QStringLiteral("/opt/firebird/bin/gbak");
        d.provisorio = d.banco + QStringLiteral(".restaura.tmp");
        d.copia = QStringLiteral("/backups/BASE-antes-da-restauracao-01-02-2024-0930.bkp");
        d.danificada = QStringLiteral("/dados/ação 100%/BASE-danificada-20240201-0930.FDB");
        d.pid = 4321;
        d.inicio = QDateTime(QDate(2024, 2, 1), QTime(9, 30, 1, 250));
        d.quando = d.inicio.addSecs(75);
        ASSERT_TRUE(GravaDiario(pasta, d).ok());
        const LeituraDiario l = LeDiario(pasta);
        ASSERT_TRUE(l.existe);
        ASSERT_TRUE(l.diario.has_value()) << l.erro.toStdString();
        EXPECT_EQ(l.diario->etapa, etapa);
        EXPECT_EQ(l.diario->alvo(), QStringLiteral("servidor:/dados/ação 100%/linha\nnova/BASE.FDB"));
        EXPECT_EQ(l.diario->provisorio, d.provisorio);
        EXPECT_EQ(l.diario->copia, d.copia);
        EXPECT_EQ(l.diario->danificada, d.danificada);
        EXPECT_EQ(l.diario->gbak, d.gbak);
        EXPECT_EQ(l.diario->pid, 4321);
        EXPECT_EQ(l.diario->inicio, d.inicio);
        EXPECT_EQ(l.diario->quando, d.quando);
    }
    EXPECT_TRUE(RemoveDiario(pasta));
    EXPECT_FALSE(LeDiario(pasta).existe);

    ASSERT_TRUE(GravaArquivo(ArquivoDiarioRestauracao(pasta), "etapa=outra\ncaminho=/dados/BASE.FDB\n"));
    const LeituraDiario estranho = LeDiario(pasta);
    EXPECT_TRUE(estranho.existe);
    EXPECT_FALSE(estranho.diario.has_value());
    const RecuperacaoRestauracao r = RecuperaRestauracaoInterrompida(pasta, pasta + QStringLiteral("CONFIG.ini"));
    EXPECT_EQ(r.desfecho, DesfechoRecuperacao::Falhou);
    EXPECT_TRUE(r.texto.startsWith(QStringLiteral("restauração interrompida encontrada: ") + ArquivoDiarioRestauracao(pasta)))
        << r.texto.toStdString();
    EXPECT_TRUE(r.texto.endsWith(QStringLiteral("confira se a base de dados aceita conexões (gfix -online) e apague o "
                                                "arquivo.")))
        << r.texto.toStdString();
}

// The names of the copies, made and read back by one rule.
TEST(CopiasAnteriores, NomeLidoDeVolta)
{
    const QDateTime quando(QDate(2025, 4, 3), QTime(14, 15));
    const QString banco = QStringLiteral("/dados/BASE.FDB");
    EXPECT_EQ(NomeCopiaAnterior(banco, quando), QStringLiteral("BASE-antes-da-restauracao-03-04-2025-1415.bkp"));
    EXPECT_EQ(NomeCopiaAnterior(banco, quando, 2), QStringLiteral("BASE-antes-da-restauracao-03-04-2025-1415-2.bkp"));
    for (int ordem : {1, 2, 17}) {
        const auto lida = LeCopiaAnterior(NomeCopiaAnterior(banco, quando, ordem), banco, Qt::CaseSensitive);
        ASSERT_TRUE(lida.has_value()) << ordem;
        EXPECT_EQ(lida->momento, quando);
        EXPECT_EQ(lida->ordem, ordem);
    }
    const char* const estranhos[] = {
        "BASE-antes-da-restauracao-03-04-2025-1415-1.bkp",  // the first carries no number
        "BASE-antes-da-restauracao-03-04-2025-1415-x.bkp",
        "BASE-antes-da-restauracao-03-04-2025-2515.bkp",
        "BASE-antes-da-restauracao-03-04-2025-1415.bkp.zip",
        "BASE-03-04-2025-1415.bkp",
        "BASEX-antes-da-restauracao-03-04-2025-1415.bkp",
    };
    for (const char* nome : estranhos)
        EXPECT_FALSE(LeCopiaAnterior(QString::fromUtf8(nome), banco, Qt::CaseSensitive).has_value()) << nome;
    EXPECT_FALSE(LeCopiaAnterior(QStringLiteral("base-antes-da-restauracao-03-04-2025-1415.bkp"), banco, Qt::CaseSensitive));
    EXPECT_TRUE(LeCopiaAnterior(QStringLiteral("base-antes-da-restauracao-03-04-2025-1415.bkp"), banco, Qt::CaseInsensitive));
}

// The database's folder has no room for the scratch database the backup is
// proven in (a real tmpfs): the restore says the disk is full, with the folder
// and what is free, rather than gbak's exit code, and the database stays.
TEST_F(Restauracao, DiscoCheioNaPastaDaBaseDitoComoTal)
{
    const qint64 atual = QFileInfo(banco).size();
    const QString medida = PastaTeste(dir, QStringLiteral("medida")) + QStringLiteral("/M.FDB");
    ASSERT_TRUE(RestauraBackup(backupReal, medida));
    const qint64 restaurada = QFileInfo(medida).size();
    const QString pasta = dir.path() + QStringLiteral("/pequeno/");
    DiscoPequeno disco(pasta, QStringLiteral("%1k").arg((atual + restaurada / 2) / 4096 * 4));
    if (!disco.ok())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    AbreParaServidor(pasta);
    const QString original = banco;
    banco = pasta + QStringLiteral("BASE.FDB");
    ASSERT_TRUE(QFile::copy(original, banco));
    AbreParaServidor(banco);

    const ResultadoRestauracao r = Restaura(Pedido(Backup()), true);
    ASSERT_FALSE(r.restaurado());
    const QRegularExpression cheio(
        QStringLiteral("disco cheio em %1 \\(restam [0-9,]+ (bytes|kB|MB) livres\\)").arg(QRegularExpression::escape(pasta)));
    EXPECT_TRUE(cheio.match(r.motivo()).hasMatch()) << r.motivo().toStdString();
    EXPECT_FALSE(r.motivo().contains(QStringLiteral("código de erro"))) << r.motivo().toStdString();
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
}

}  // namespace
