// Zozedad --restaurar --ponto, run as the built program in a scratch folder
// (its CONFIG.ini beside it) against the real Firebird server and its real
// gbak, nbackup and gfix, and a real FTP server (pyftpdlib): a database with
// rows added between a full archive and the recovery points made after it is
// brought back to each moment with exactly that moment's rows; damaged levels
// are refused with the database untouched; the points are fetched from FTP;
// and a restore killed with the database shut down is undone by the next start.
#include "ProgramaZozedad.h"
#include "PontosDeTeste.h"
#include "apoio/Arquivos.h"
#include "apoio/ArquivosNomeados.h"
#include "apoio/ContasFtp.h"
#include "apoio/Firebird.h"
#include "apoio/ParS3.h"
#include "apoio/Processos.h"
#include "apoio/RestauracaoNoFirebird.h"
#include "arquivos/ArquivoZip.h"
#include "arquivos/Compacta.h"
#include "arquivos/NomeArquivo.h"
#include "configuracao/Configuracao.h"
#include "nbackup/NivelNbackup.h"
#include "plataforma/Plataforma.h"
#include "restauracao/BuscaRemota.h"
#include "estado/DiarioRestauracao.h"
#include "restauracao/Restauracao.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

constexpr int LinhasAtuais = 40;  // the database the restores replace

void TrocaUmByteNoMeio(const QString& arquivo)
{
    QByteArray bytes = LeArquivo(arquivo);
    ASSERT_GT(bytes.size(), 100);
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
    ASSERT_TRUE(GravaArquivo(arquivo, bytes));
}

// What says a file was not touched: its bytes, size and modification time.
struct Marca {
    QByteArray hash;
    QDateTime modificado;
    bool operator==(const Marca&) const = default;
};

Marca MarcaDe(const QString& arquivo)
{
    return {QCryptographicHash::hash(LeArquivo(arquivo), QCryptographicHash::Sha256),
            QFileInfo(arquivo).lastModified()};
}

class RestauracaoPonto : public RestauracaoNoFirebird {
protected:
    static inline std::unique_ptr<PontosDeTeste> pontos;
    static void SetUpTestSuite() { pontos = FazPontosDeTeste(); }
    static void TearDownTestSuite() { pontos.reset(); }

    QString completo, zero, umA, umB;

    // The database has LinhasAtuais rows; Destino gets the archives and points.
    void SetUp() override
    {
        ASSERT_TRUE(pontos->ok());
        completo = pontos->completo;
        zero = pontos->zero;
        umA = pontos->umA;
        umB = pontos->umB;
        ASSERT_NO_FATAL_FAILURE(PreparaRestauracao(LinhasAtuais, SenhaZip));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VAULTRUN_BUILD_DIR "/settings/Zozedad"), pasta + QStringLiteral("Zozedad")));
        Grava();
    }

    void Grava()
    {
        Configuracao c = cfg;
        EXPECT_TRUE(GravaConfiguracao(pasta + QStringLiteral("CONFIG.ini"), c).ok());
    }

    void PoeNoDestino(const QStringList& nomes) const
    {
        for (const QString& n : nomes)
            ASSERT_TRUE(QFile::copy(pontos->caminho(n), destino + QLatin1Char('/') + n));
    }

    Saida Roda(const QStringList& argumentos) const { return RodaZozedad(pasta + QStringLiteral("Zozedad"), argumentos); }

    Saida RodaPonto(const QString& quando, const QStringList& mais = {}) const
    {
        return Roda(QStringList{QStringLiteral("--restaurar"), QStringLiteral("--ponto"), quando, QStringLiteral("--sim")}
                    + mais);
    }

    QStringList CopiasDeSeguranca() const
    {
        return QDir(destino).entryList({QStringLiteral("BASE-antes-da-restauracao-*")}, QDir::Files);
    }

    bool Diario() const { return QFile::exists(ArquivoDiarioRestauracao(pasta)); }

    // Nothing of the restore's own is left: unpacked levels, fetched copies,
    // the scratch database, the journal.
    void NadaSobrou() const
    {
        EXPECT_TRUE(ConteudoPasta(pasta + QStringLiteral("Restaura")).isEmpty())
            << ConteudoPasta(pasta + QStringLiteral("Restaura")).join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(QFileInfo::exists(PastaBuscados(pasta)));
        EXPECT_FALSE(QFile::exists(BancoProvisorio(banco)));
        EXPECT_FALSE(QFile::exists(banco + QStringLiteral(".restaura.tmp.delta")));
        EXPECT_FALSE(Diario());
    }
};

// Each moment brings back exactly the rows of the newest point made at or
// before it: the full archive while it is the newest, then the level 0 alone,
// then the chain of the level 1 of that hour. The point and its files in order
// are printed first; the restored file is the server's, as the database was;
// the database's safety copy is taken before it is replaced.
TEST_F(RestauracaoPonto, CadaMomentoRestauraAsLinhasDoSeuPonto)
{
    PoeNoDestino({completo, zero, umA, umB});
    const QFileInfo antes(banco);
    const int modo = ModoDe(banco);
    const struct {
        const char* quando;
        int clientes;
        QStringList arquivos;  // in the order applied
        const char* tipo;
    } casos[] = {
        {"2026-12-13 02:30", 10, {completo}, "Backup completo de 13/12/2026 02:00"},
        {"2026-12-13 03:00", 15, {zero}, "Ponto de recuperação de 13/12/2026 03:00 (nível 0)"},
        {"2026-12-13 14:59", 22, {zero, umA}, "Ponto de recuperação de 13/12/2026 14:00 (nível 1)"},
        {"ultimo", 30, {zero, umB}, "Ponto de recuperação de 13/12/2026 15:00 (nível 1)"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.quando);
        const Saida s = RodaPonto(QString::fromLatin1(caso.quando));
        const QString erros = QString::fromUtf8(s.erros);
        ASSERT_EQ(s.codigo, 0) << erros.toStdString();
        EXPECT_EQ(ContaClientes(banco), caso.clientes);
        EXPECT_TRUE(erros.contains(QString::fromUtf8(caso.tipo))) << erros.toStdString();
        qsizetype onde = erros.indexOf(QString::fromUtf8(caso.tipo));
        for (const QString& arquivo : caso.arquivos) {
            const qsizetype proximo = erros.indexOf(QStringLiteral("  ") + arquivo, onde);
            EXPECT_GT(proximo, onde) << arquivo.toStdString() << " listed in its place";
            onde = proximo;
        }
        EXPECT_TRUE(erros.contains(QStringLiteral("[ Backup Restaurado. ]")));
        EXPECT_EQ(QFileInfo(banco).ownerId(), antes.ownerId());
        EXPECT_EQ(QFileInfo(banco).groupId(), antes.groupId());
        EXPECT_EQ(ModoDe(banco), modo);
        EXPECT_FALSE(CopiasDeSeguranca().isEmpty());
        NadaSobrou();
    }
}

// A moment older than every point, or no point at all, is a clear sentence and
// touches nothing; a QUANDO that is no moment is a wrong argument.
TEST_F(RestauracaoPonto, MomentoSemPontoOuMalEscritoNaoTocaNaBase)
{
    const struct {
        const char* caso;
        QStringList noDestino;
        const char* quando;
        int codigo;
        const char* frase;
    } casos[] = {
        {"antes de todos", {completo, zero, umA}, "2026-12-13 01:59", 1,
         "não há backup nem ponto de recuperação desta base até 13/12/2026 01:59: o mais antigo é de 13/12/2026 02:00."},
        // The level 1 without its level 0 restores nothing.
        {"nenhum ponto inteiro", {umA}, "ultimo", 1, "não há backup nem ponto de recuperação desta base que possa ser restaurado."},
        {"palavra", {}, "ontem", 2, "--ponto: o momento \"ontem\" não é \"ultimo\" nem uma data e hora AAAA-MM-DD HH:MM"},
        {"data impossível", {}, "2026-02-30 10:00", 2, "não é \"ultimo\" nem uma data"},
    };
    const Marca antes = MarcaDe(banco);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        for (const QString& f : QDir(destino).entryList(QDir::Files))
            QFile::remove(destino + QLatin1Char('/') + f);
        PoeNoDestino(caso.noDestino);
        const Saida s = RodaPonto(QString::fromUtf8(caso.quando));
        EXPECT_EQ(s.codigo, caso.codigo) << s.erros.constData();
        EXPECT_TRUE(QString::fromUtf8(s.erros).contains(QString::fromUtf8(caso.frase))) << s.erros.constData();
        EXPECT_EQ(MarcaDe(banco), antes);
        NadaSobrou();
    }
    EXPECT_EQ(ContaClientes(banco), LinhasAtuais);
}

// A damaged level is passed over naming its archive and why, and the newest
// earlier moment that restores is taken, the note saying which moment was
// reached against the one asked (on stderr and in restore.log). The damage
// inside the level is found by nbackup or gfix; the damage of the archive by
// reading it whole (CRC of a plain entry, AES code of an encrypted one); an
// archive in clear while ZipSenha is set is not the runner's. When no earlier
// moment restores either, the restore fails before the database is even
// opened: its bytes, size and time are as they were, no safety copy was
// taken, nothing is left in the scratch folder nor beside the database.
TEST_F(RestauracaoPonto, NivelDanificadoDaLugarAoMomentoAnterior)
{
    const QString nivelUmCru = pontos->nivelUmCru;
    const int pagina = pontos->pagina;
    const struct {
        const char* caso;
        std::function<void(const QString& zip)> estraga;
        const char* frase;
    } casos[] = {
        {"páginas de dados trocadas dentro do nível",
         [&](const QString& zip) {
             const QString copia = zip + QStringLiteral(".cru/") + QFileInfo(zip).completeBaseName();
             ASSERT_TRUE(QDir().mkpath(QFileInfo(copia).absolutePath()));
             ASSERT_TRUE(QFile::copy(nivelUmCru, copia));
             EstragaPaginasDeDados(copia, pagina, 40, pagina - 192, 0x55);
             QFile::remove(zip);
             ASSERT_TRUE(Compacta(copia, zip, SenhaZip).ok());
             QDir(QFileInfo(copia).absolutePath()).removeRecursively();
         },
         "não restaura uma base íntegra"},
        {"ZIP sem senha com ZipSenha definida",
         [&](const QString& zip) {
             QFile::remove(zip);
             const QString copia = zip.chopped(4);
             ASSERT_TRUE(QFile::copy(nivelUmCru, copia));
             ASSERT_TRUE(Compacta(copia, zip, {}).ok());
         },
         "não é cifrado"},
        {"ZIP cifrado adulterado", [](const QString& zip) { TrocaUmByteNoMeio(zip); }, "danificado"},
        {"lixo sob o nome", [](const QString& zip) { ASSERT_TRUE(GravaArquivo(zip, QByteArray(4000, 'x'))); }, "danificado"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        for (const QString& f : QDir(destino).entryList(QDir::Files))
            QFile::remove(destino + QLatin1Char('/') + f);
        AcrescentaClientes(banco, 1000, 1004);  // whatever it holds, it is not the level 0's 15 rows
        PoeNoDestino({completo, zero, umA});
        caso.estraga(destino + QLatin1Char('/') + umA);
        const Saida s = RodaPonto(QStringLiteral("2026-12-13 14:30"));
        const QString erros = QString::fromUtf8(s.erros);
        ASSERT_EQ(s.codigo, 0) << erros.toStdString();
        EXPECT_EQ(ContaClientes(banco), 15) << "the level 0's rows";
        EXPECT_TRUE(erros.contains(umA)) << "names the damaged archive: " << erros.toStdString();
        EXPECT_TRUE(erros.contains(QString::fromUtf8(caso.frase))) << erros.toStdString();
        const QString alcancado = QStringLiteral("restaurado ao ponto de 03:00; o pedido era 14:00");
        EXPECT_TRUE(erros.contains(alcancado)) << erros.toStdString();
        EXPECT_TRUE(QString::fromUtf8(LeArquivo(pasta + QStringLiteral("restore.log"))).contains(alcancado));
        NadaSobrou();
    }

    // Nothing earlier restores: the level 0 under the chain is garbage too, and
    // there is no full archive.
    for (const QString& f : QDir(destino).entryList(QDir::Files))
        QFile::remove(destino + QLatin1Char('/') + f);
    AcrescentaClientes(banco, 2000, 2004);
    const int linhas = ContaClientes(banco);
    const Marca antes = MarcaDe(banco);
    PoeNoDestino({zero, umA});
    ASSERT_TRUE(GravaArquivo(destino + QLatin1Char('/') + zero, QByteArray(4000, 'x')));
    const Saida s = RodaPonto(QStringLiteral("ultimo"));
    const QString erros = QString::fromUtf8(s.erros);
    EXPECT_EQ(s.codigo, 1) << erros.toStdString();
    const QString falha = erros.mid(erros.indexOf(QStringLiteral("[ FALHA ] ")));
    EXPECT_TRUE(falha.contains(zero)) << falha.toStdString();
    EXPECT_TRUE(falha.contains(QStringLiteral("não foi alterada"))) << falha.toStdString();
    EXPECT_EQ(MarcaDe(banco), antes);
    EXPECT_EQ(ContaClientes(banco), linhas);
    EXPECT_TRUE(CopiasDeSeguranca().isEmpty());
    NadaSobrou();
}

// The test's full archive and points packed again under names of minutes
// ago (their entries named after them, as the runner packs), as a bucket
// holds them when they were just sent: a version stored long after its
// name's moment is not taken for the runner's.
struct PontosRecentes {
    QDateTime completo, zero, umA, umB;
    QString nomeCompleto, nomeZero, nomeUmA, nomeUmB;
};

PontosRecentes Recentes()
{
    const QDateTime agora = QDateTime::currentDateTime();
    const QDateTime minuto(agora.date(), QTime(agora.time().hour(), agora.time().minute()));
    PontosRecentes r;
    r.completo = minuto.addSecs(-50 * 60);
    r.zero = minuto.addSecs(-40 * 60);
    r.umA = minuto.addSecs(-30 * 60);
    r.umB = minuto.addSecs(-20 * 60);
    r.nomeCompleto = NomeArquivoBackup(QStringLiteral("BASE"), r.completo);
    r.nomeZero = NomePontoDeRecuperacao(QStringLiteral("BASE"), r.zero, 0);
    r.nomeUmA = NomePontoDeRecuperacao(QStringLiteral("BASE"), r.umA, 1, r.zero);
    r.nomeUmB = NomePontoDeRecuperacao(QStringLiteral("BASE"), r.umB, 1, r.zero);
    return r;
}

// A well-formed archive of the runner's kind (its entry named after it,
// encrypted with the settings' password) holding no backup at all.
QByteArray ZipSemBackup(const QString& pasta, const QString& nome)
{
    const QString entrada = pasta + QLatin1Char('/') + EntradaDoArquivo(nome);
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(quint64(i) * 2654435761u >> 11);
    EXPECT_TRUE(GravaArquivo(entrada, bytes));
    EXPECT_TRUE(Compacta(entrada, entrada + QStringLiteral(".zip"), SenhaZip).ok());
    return LeArquivo(entrada + QStringLiteral(".zip"));
}

// Someone with the account's keys went after the points in the bucket: garbage
// and the chain's older level 1 written over the newest level's name, a
// well-formed archive with no backup in it over the level 0, delete markers,
// and a copy of the level 0 planted as a point named hours ahead. The first
// written version of each name is the runner's, and "ultimo" is the newest
// point the runner made. Where a member has no version of the runner's left,
// the newest earlier moment that restores is reached, and the note says it. A
// full run stored after a point of the same minute is the newer of the two.
TEST_F(RestauracaoPonto, PontosNoS3AtacadosRestauramOQueERealmenteNosso)
{
    ASSERT_EQ(GaranteParS3(), QString());
    const PontosRecentes p = Recentes();
    const QString trabalho = PastaTeste(dir, QStringLiteral("pacotes"));
    const QByteArray completoB = LeArquivo(ComONome(pontos->caminho(completo), p.nomeCompleto, SenhaZip));
    const QByteArray zeroB = LeArquivo(ComONome(pontos->caminho(zero), p.nomeZero, SenhaZip));
    const QByteArray umAB = LeArquivo(ComONome(pontos->caminho(umA), p.nomeUmA, SenhaZip));
    const QByteArray umBB = LeArquivo(ComONome(pontos->caminho(umB), p.nomeUmB, SenhaZip));
    const QByteArray lixo = QByteArray("isto não é um ponto de recuperação ").repeated(100);
    const QString prefixo = QStringLiteral("copias/");
    const auto poe = [&](const QString& bucket, const QString& nome, const QByteArray& bytes) {
        ASSERT_TRUE(PoeObjetoS3(bucket, prefixo + nome, bytes)) << nome.toStdString();
    };
    const auto marca = [&](const QString& bucket, const QString& nome) {
        ASSERT_EQ(CurlS3(QStringLiteral("DELETE"), QStringLiteral("/%1/%2%3").arg(bucket, prefixo, nome)).status, 204);
    };
    const auto hora = [](const QDateTime& t) { return t.toString(QStringLiteral("HH:mm")); };

    // The originals under the attacker's versions and markers.
    {
        QString erro;
        const QString bucket = NovoBucketS3(true, &erro);
        ASSERT_FALSE(bucket.isEmpty()) << erro.toStdString();
        for (const auto& [nome, bytes] : {std::pair{p.nomeCompleto, completoB}, std::pair{p.nomeZero, zeroB},
                                          std::pair{p.nomeUmA, umAB}, std::pair{p.nomeUmB, umBB}})
            poe(bucket, nome, bytes);
        poe(bucket, p.nomeUmB, lixo);
        poe(bucket, p.nomeUmB, LeArquivo(ComONome(pontos->caminho(umA), p.nomeUmA, SenhaZip)));
        poe(bucket, p.nomeZero, ZipSemBackup(trabalho, p.nomeZero));
        marca(bucket, p.nomeZero);
        marca(bucket, p.nomeUmB);
        const QString futuro = NomePontoDeRecuperacao(QStringLiteral("BASE"), p.umB.addSecs(5 * 3600), 0);
        poe(bucket, futuro, LeArquivo(ComONome(pontos->caminho(zero), futuro, SenhaZip)));
        marca(bucket, futuro);
        ConfiguraDestinoS3(cfg, bucket, prefixo);
        Grava();
        const Saida s = RodaPonto(QStringLiteral("ultimo"), {QStringLiteral("--servidor")});
        const QString erros = QString::fromUtf8(s.erros);
        ASSERT_EQ(s.codigo, 0) << erros.toStdString();
        EXPECT_EQ(ContaClientes(banco), 30) << erros.toStdString();
        EXPECT_TRUE(erros.contains(QStringLiteral("Ponto de recuperação de %1").arg(p.umB.toString(QStringLiteral("dd/MM/yyyy HH:mm")))))
            << erros.toStdString();
        EXPECT_FALSE(erros.contains(QStringLiteral("restaurado ao ponto de"))) << erros.toStdString();
        NadaSobrou();
    }

    // No version of the runner's of the newest level, nor of the one before:
    // garbage under one name, a well-formed archive without a backup under the
    // other. The level 0 alone is the newest moment that restores.
    {
        QString erro;
        const QString bucket = NovoBucketS3(false, &erro);
        ASSERT_FALSE(bucket.isEmpty()) << erro.toStdString();
        poe(bucket, p.nomeCompleto, completoB);
        poe(bucket, p.nomeZero, zeroB);
        poe(bucket, p.nomeUmA, ZipSemBackup(trabalho, p.nomeUmA));
        poe(bucket, p.nomeUmB, lixo);
        ConfiguraDestinoS3(cfg, bucket, prefixo);
        Grava();
        AcrescentaClientes(banco, 3000, 3004);
        const Saida s = RodaPonto(QStringLiteral("ultimo"), {QStringLiteral("--servidor")});
        const QString erros = QString::fromUtf8(s.erros);
        ASSERT_EQ(s.codigo, 0) << erros.toStdString();
        EXPECT_EQ(ContaClientes(banco), 15) << erros.toStdString();
        EXPECT_TRUE(erros.contains(QStringLiteral("S3 %1").arg(p.nomeUmB))) << erros.toStdString();
        EXPECT_TRUE(erros.contains(QStringLiteral("S3 %1").arg(p.nomeUmA))) << erros.toStdString();
        const QString nota = QStringLiteral("restaurado ao ponto de %1; o pedido era %2").arg(hora(p.zero), hora(p.umB));
        EXPECT_TRUE(erros.contains(nota)) << erros.toStdString();
        EXPECT_TRUE(QString::fromUtf8(LeArquivo(pasta + QStringLiteral("restore.log"))).contains(nota));
        NadaSobrou();
    }

    // A point and then a full run in the same minute: the full run's archive,
    // stored last, is the newest.
    {
        QString erro;
        const QString bucket = NovoBucketS3(false, &erro);
        ASSERT_FALSE(bucket.isEmpty()) << erro.toStdString();
        poe(bucket, p.nomeZero, zeroB);
        poe(bucket, p.nomeUmB, umBB);
        const QString completoNoMinuto = NomeArquivoBackup(QStringLiteral("BASE"), p.umB);
        QThread::msleep(1100);  // the server dates versions to the second
        poe(bucket, completoNoMinuto, LeArquivo(ComONome(pontos->caminho(completo), completoNoMinuto, SenhaZip)));
        ConfiguraDestinoS3(cfg, bucket, prefixo);
        Grava();
        const Saida s = RodaPonto(QStringLiteral("ultimo"), {QStringLiteral("--servidor")});
        const QString erros = QString::fromUtf8(s.erros);
        ASSERT_EQ(s.codigo, 0) << erros.toStdString();
        EXPECT_EQ(ContaClientes(banco), 10) << erros.toStdString();
        EXPECT_TRUE(erros.contains(QStringLiteral("Backup completo de %1").arg(p.umB.toString(QStringLiteral("dd/MM/yyyy HH:mm")))))
            << erros.toStdString();
        NadaSobrou();
    }
}

// With --servidor the points come from the destinations' lists (the folder
// holds nothing): each file of the chain fetched, read whole, applied; the
// fetched copies go.
TEST_F(RestauracaoPonto, PontoBuscadoNoServidorFtp)
{
    ContaFtpTeste conta = IniciaContaFtp(ProtocoloTeste::Ftp, PastaTeste(dir, QStringLiteral("servidor")));
    ASSERT_TRUE(conta.servidor && conta.servidor->ok());
    conta.Configura(cfg);
    Grava();
    for (const QString& n : {completo, zero, umA, umB})
        ASSERT_TRUE(conta.Guarda(pontos->caminho(n), n));

    const struct {
        const char* quando;
        QStringList mais;
        int clientes;
    } casos[] = {
        {"2026-12-13 14:00", {QStringLiteral("--servidor")}, 22},
        {"ultimo", {QStringLiteral("--servidor"), QStringLiteral("--destino"), QStringLiteral("ftp")}, 30},
        {"2026-12-13 02:00", {QStringLiteral("--servidor")}, 10},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.quando);
        const Saida s = RodaPonto(QString::fromLatin1(caso.quando), caso.mais);
        const QString erros = QString::fromUtf8(s.erros);
        ASSERT_EQ(s.codigo, 0) << erros.toStdString();
        EXPECT_TRUE(erros.contains(QStringLiteral(", em FTP"))) << erros.toStdString();
        EXPECT_EQ(ContaClientes(banco), caso.clientes);
        NadaSobrou();
    }
    // --destino without --servidor: a wrong argument, as for an archive.
    EXPECT_EQ(RodaPonto(QStringLiteral("ultimo"), {QStringLiteral("--destino"), QStringLiteral("FTP")}).codigo, 2);
}

// Killed outright (SIGKILL) with the database shut down for the swap (a user
// connected, --sim agreeing to cut him): the journal says so, the proven
// chain waits beside the database; the next start of Zozedad brings the
// database back on line as it was and removes what the restore left.
TEST_F(RestauracaoPonto, MortaComABaseDesligadaEDesfeitaNaProximaPartida)
{
    PoeNoDestino({zero, umA});
    cfg.GBAK = QStringLiteral(VAULTRUN_TESTS_DIR "/pares/ferramentas_lentas/gbak");
    Grava();
    {
        ConexaoAberta usuario(banco);
        ASSERT_TRUE(usuario.conectada());
        QProcessEnvironment amb = Instalacao::AmbienteSemDisplay();
        amb.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        amb.insert(QStringLiteral("FERRAMENTAS_LENTAS"), QStringLiteral("desliga"));
        QProcess zozedad;
        zozedad.setProcessEnvironment(amb);
        zozedad.setWorkingDirectory(pasta);
        zozedad.start(pasta + QStringLiteral("Zozedad"),
                      {QStringLiteral("--restaurar"), QStringLiteral("--ponto"), QStringLiteral("ultimo"), QStringLiteral("--sim")});
        ASSERT_TRUE(zozedad.waitForStarted());
        // fbstat -h polled until the header says the database is shut down.
        ASSERT_TRUE(Aguarda([&] { return DesligadaNoCabecalho(banco) || zozedad.state() == QProcess::NotRunning; }));
        ASSERT_TRUE(DesligadaNoCabecalho(banco)) << zozedad.readAllStandardError().constData();
        ::kill(pid_t(zozedad.processId()), SIGKILL);
        ASSERT_TRUE(zozedad.waitForFinished(60000));
    }
    ASSERT_TRUE(Diario());
    EXPECT_TRUE(QString::fromUtf8(LeArquivo(ArquivoDiarioRestauracao(pasta))).contains(QStringLiteral("etapa=base-desligada")));
    EXPECT_TRUE(QFile::exists(BancoProvisorio(banco))) << "the proven chain, left by the kill";

    const Saida s = Roda({QStringLiteral("--mostrar")});
    EXPECT_EQ(s.codigo, 0) << s.erros.constData();
    EXPECT_TRUE(QString::fromUtf8(s.erros).contains(QStringLiteral("restauração interrompida encontrada: a base localhost:%1 foi "
                                                                   "religada; ela está como antes da restauração.")
                                                        .arg(banco)))
        << s.erros.constData();
    EXPECT_FALSE(DesligadaNoCabecalho(banco));
    EXPECT_EQ(ContaClientes(banco), LinhasAtuais);
    EXPECT_TRUE(CopiasDeSeguranca().isEmpty());
    NadaSobrou();
}

}  // namespace
