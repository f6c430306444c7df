// The restore without any window, against the real Firebird server, gbak, isql
// and gfix: a database held open by users' connections is shut down for the
// restore only when the operator agrees, and is back on line after, however the
// restore ended; nothing of the restore's own outlives it; the copies of the
// database taken before it are owner-only and only the newest are kept.
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Processos.h"
#include "arquivos/Compacta.h"
#include "plataforma/Plataforma.h"
#include "procedimento/Restauracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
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
        Compacta(arquivo, arquivo + QStringLiteral(".zip"));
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
        EXPECT_EQ(r.restaurado, c.restaurado) << r.motivo.toStdString() << "\n" << r.relatorio.constData();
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
            EXPECT_FALSE(r.motivo.isEmpty());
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
        EXPECT_EQ(r.restaurado, desligar) << r.relatorio.constData();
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
    EXPECT_FALSE(r.restaurado);
    EXPECT_EQ(r.motivo, QStringLiteral("A base não pôde ser desligada para a restauração: ferramenta gfix não localizada"));
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
    EXPECT_TRUE(usuario.Responde());
    EXPECT_EQ(ConteudoPasta(destino), copiasAntes);
    ConfereNadaFicou();
}

// Nobody else connected: no question, no shutdown.
TEST_F(Restauracao, BaseLivreNaoPerguntaNemDesliga)
{
    const ResultadoRestauracao r = Restaura(Pedido(Backup()), false);
    EXPECT_TRUE(r.restaurado) << r.relatorio.constData();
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
        EXPECT_TRUE(r.restaurado) << r.relatorio.constData();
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
    EXPECT_FALSE(r.restaurado) << r.relatorio.constData();
    EXPECT_FALSE(r.motivo.isEmpty());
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
            Compacta(metade, metade + QStringLiteral(".zip"));
            backup = metade + QStringLiteral(".zip");
        }
        const ResultadoRestauracao r = Restaura(Pedido(backup), true, c.dano);
        EXPECT_FALSE(r.restaurado);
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
        ASSERT_TRUE(r.restaurado) << r.relatorio.constData();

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

}  // namespace
