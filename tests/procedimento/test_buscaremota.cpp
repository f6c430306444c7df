// An archive brought back from an off-site destination and restored, against the
// real peers (pyftpdlib for FTP and FTPS, OpenSSH for SFTP, the RADOS Gateway for
// S3) and the real Firebird server: the rows come back. A copy damaged on the
// server's disk, cut short, or one the password does not open is refused before
// any restore starts, and nothing of it is left behind; among several copies the
// newest one that reads whole is taken, each passed over named with why; a fetch
// that fails says the server's reason or this disk's.
#include "apoio/Arquivos.h"
#include "apoio/ArquivosNomeados.h"
#include "apoio/ContasFtp.h"
#include "apoio/Firebird.h"
#include "apoio/ParS3.h"
#include "apoio/ProgressoGravador.h"
#include "apoio/Servidores.h"
#include "configuracao/Configuracao.h"
#include "restauracao/BuscaRemota.h"
#include "plataforma/Plataforma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int LinhasBackup = 250;
constexpr int LinhasExistentes = 100;
const QByteArray SenhaZip = "Cofre çã 9!";
const QString Antigo = QStringLiteral("BASE-01-02-2024-0930.bkp.zip");
const QString Novo = QStringLiteral("BASE-05-02-2024-2210.bkp.zip");

class BuscaRemota : public ::testing::Test {
protected:
    // One real backup of LinhasBackup rows, packed as the runner packs it, plain
    // and encrypted; shared by the tests.
    static inline std::unique_ptr<QTemporaryDir> origem;
    static inline QString arquivoSimples;
    static inline QString arquivoCifrado;
    // The same backup packed with a password that is not the settings': what
    // someone else may put under an archive's name.
    static inline QString arquivoOutraSenha;

    static void SetUpTestSuite()
    {
        origem = std::make_unique<QTemporaryDir>();
        arquivoSimples = ArquivoDeBackupReal(origem->path(), QStringLiteral("ORIGEM.bkp"), LinhasBackup);
        arquivoCifrado = ArquivoDeBackupReal(origem->path(), QStringLiteral("cifrado.bkp"), LinhasBackup, SenhaZip);
        arquivoOutraSenha = ArquivoDeBackupReal(origem->path(), QStringLiteral("outra.bkp"), LinhasBackup, "de outro");
        ASSERT_FALSE(arquivoSimples.isEmpty() || arquivoCifrado.isEmpty() || arquivoOutraSenha.isEmpty());
    }
    static void TearDownTestSuite() { origem.reset(); }
    // The backup as the runner packs the archive `nome` (its entry named after
    // it): what a restore takes for one of its own.
    static QString Simples(const QString& nome) { return ComONome(arquivoSimples, nome); }
    static QString Cifrado(const QString& nome) { return ComONome(arquivoCifrado, nome, SenhaZip); }
    static QString OutraSenha(const QString& nome) { return ComONome(arquivoOutraSenha, nome, "de outro"); }

    QTemporaryDir dir;
    QString programa;  // Restaura, restore.log
    QString config;
    QString banco;     // the database restored over, LinhasExistentes rows
    ContaFtpTeste conta;

    void SetUp() override
    {
        AbreParaServidor(dir.path());
        programa = PastaTeste(dir, QStringLiteral("programa")) + QLatin1Char('/');
        config = programa + QStringLiteral("CONFIG.ini");
        banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
        AbreParaServidor(QFileInfo(banco).absolutePath());
        CriaBanco(banco, LinhasExistentes);
    }

    void Inicia(ProtocoloTeste protocolo)
    {
        conta = IniciaContaFtp(protocolo, PastaTeste(dir, QStringLiteral("servidor")));
        ASSERT_TRUE(conta.servidor) << "the SFTP peer needs root to make its account";
        ASSERT_TRUE(conta.servidor->ok()) << conta.servidor->Erros().toStdString();
        Configuracao cfg;
        conta.Configura(cfg);
        cfg.Origem = banco;
        cfg.Host = QStringLiteral("localhost:");
        cfg.GBAK = LocalizaPrograma(QStringLiteral("gbak"));
        cfg.SYSDBAPass = "bluefjord";
        cfg.Destino = PastaTeste(dir, QStringLiteral("destino"));
        cfg.ZipSenha = SenhaZip;
        EXPECT_TRUE(GravaConfiguracao(config, cfg).ok());
    }

    ListaDestinos Destinos() const { return DestinosDe(LeConfiguracao(config), config); }

    // The FTP account and an S3 bucket of the test's own, both configured; the
    // S3 copies under `prefixo`.
    QString bucket;
    void IniciaFtpES3()
    {
        ASSERT_EQ(GaranteParS3(), QString());
        QString erro;
        bucket = NovoBucketS3(false, &erro);
        ASSERT_FALSE(bucket.isEmpty()) << erro.toStdString();
        Inicia(ProtocoloTeste::Ftp);
        UsaPastaS3(QStringLiteral("copias/"));
    }
    void UsaPastaS3(const QString& prefixo)
    {
        Configuracao cfg = LeConfiguracao(config);
        ConfiguraDestinoS3(cfg, bucket, prefixo);
        EXPECT_TRUE(GravaConfiguracao(config, cfg).ok());
    }

    PedidoRestauracao Pedido() const
    {
        const Configuracao cfg = LeConfiguracao(config);
        PedidoRestauracao p;
        p.gbak = cfg.GBAK;
        p.senha = cfg.SYSDBAPass;
        p.senhaZip = cfg.ZipSenha;
        p.host = cfg.Host;
        p.banco = cfg.Origem;
        p.pastaPrograma = programa;
        p.destino = cfg.Destino;
        return p;
    }
};

class BuscaDeCadaDestino : public BuscaRemota, public ::testing::WithParamInterface<ProtocoloTeste> {};

// Listed newest first with date and size, fetched with its progress, checked,
// restored over the database with the safety copy first: the backup's rows are
// back, and neither the fetched copy nor the unpacked backup stays.
TEST_P(BuscaDeCadaDestino, ListaBuscaERestaura)
{
    Inicia(GetParam());
    const QString arquivoSimples = Simples(Antigo);
    const QString arquivoCifrado = Cifrado(Novo);
    ASSERT_TRUE(conta.Guarda(arquivoSimples, Antigo));
    ASSERT_TRUE(conta.Guarda(arquivoCifrado, Novo));
    ASSERT_TRUE(conta.Guarda(arquivoSimples, QStringLiteral("OUTRA-05-02-2024-2210.bkp.zip")));

    ListaDestinos destinos = Destinos();
    const ArquivosVistos vistos = ArquivosNosDestinos(destinos);
    EXPECT_TRUE(vistos.falhas.isEmpty()) << vistos.falhas.value(0).motivo.toStdString();
    EXPECT_EQ(vistos.lugares, 1);
    ASSERT_EQ(vistos.arquivos.size(), 2) << "only this database's archives";
    EXPECT_EQ(vistos.arquivos[0].nome.nome, Novo);
    EXPECT_EQ(vistos.arquivos[1].nome.nome, Antigo);
    EXPECT_EQ(vistos.arquivos[0].origem, QStringLiteral("FTP"));
    EXPECT_EQ(vistos.arquivos[0].tamanho, QFileInfo(arquivoCifrado).size());
    EXPECT_EQ(vistos.arquivos[1].tamanho, QFileInfo(arquivoSimples).size());
    EXPECT_EQ(DataDoArquivo(vistos.arquivos[0]), QStringLiteral("05/02/2024 22:10"));

    // What a fetch that was killed left behind.
    ASSERT_TRUE(QDir().mkpath(PastaBuscados(programa)));
    ASSERT_TRUE(GravaArquivo(PastaBuscados(programa) + Antigo, "a fetch cut short"));
    ProgressoGravador progresso;
    const ArquivoBuscado buscado =
        BuscaEVerifica(destinos, {vistos.arquivos[0], programa, SenhaZip, OrigemSenhaZip::Configuracao}, progresso);
    ASSERT_TRUE(buscado.ok) << buscado.motivo.toStdString();
    EXPECT_EQ(buscado.arquivo, PastaBuscados(programa) + Novo);
    EXPECT_TRUE(LeArquivo(buscado.arquivo) == LeArquivo(arquivoCifrado));
    EXPECT_EQ(ModoDe(buscado.arquivo), 0600) << "the copy is the database";
    EXPECT_EQ(progresso.etapas, (QStringList{QStringLiteral("[ Buscando %1 em FTP ]").arg(Novo),
                                             QStringLiteral("[ Verificando arquivo ]")}));
    ASSERT_FALSE(progresso.bytesEnviados.isEmpty());
    EXPECT_EQ(progresso.bytesEnviados.last(),
              qMakePair(QFileInfo(arquivoCifrado).size(), QFileInfo(arquivoCifrado).size()));
    for (qsizetype i = 1; i < progresso.bytesEnviados.size(); ++i)
        EXPECT_LE(progresso.bytesEnviados[i - 1].first, progresso.bytesEnviados[i].first) << "counts only grow";

    QStringList etapas;
    PedidoRestauracao pedido = Pedido();
    pedido.etapa = [&](const QString& t) { etapas << t; };
    const ResultadoRestauracao r = RestauraBuscado(pedido, buscado);
    ASSERT_TRUE(r.restaurado()) << r.relatorio.constData();
    EXPECT_EQ(ContaClientes(banco), LinhasBackup);
    EXPECT_TRUE(etapas.contains(QStringLiteral("[ Copiando a base atual ]"))) << etapas.join(u'|').toStdString();
    EXPECT_TRUE(r.notas.value(0).startsWith(QStringLiteral("Cópia da base anterior: "))) << r.notas.value(0).toStdString();
    EXPECT_FALSE(QFile::exists(buscado.arquivo));
    EXPECT_FALSE(QFileInfo::exists(PastaBuscados(programa)));
    EXPECT_EQ(ConteudoPasta(programa + QStringLiteral("Restaura")), QStringList());
    EXPECT_TRUE(LeArquivo(conta.pasta + QLatin1Char('/') + Novo) == LeArquivo(arquivoCifrado)) << "the server's copy stays";
}

INSTANTIATE_TEST_SUITE_P(Protocolos, BuscaDeCadaDestino,
                         ::testing::Values(ProtocoloTeste::Ftp, ProtocoloTeste::Ftps, ProtocoloTeste::Sftp),
                         [](const ::testing::TestParamInfo<ProtocoloTeste>& i) {
                             return std::string(NomeProtocolo(i.param)) == "SFTP" ? std::string("Sftp")
                                                                                   : std::string(NomeProtocolo(i.param));
                         });

// What the server holds is not what the run sent: one byte changed (in a plain
// archive the CRC, in an encrypted one the authentication code finds it), the
// end cut off, a password that does not open it, an archive in clear while a
// password is set, or another moment's archive under the name (its entry
// says so). Each is refused with its reason, the fetched copy goes, and the
// database is as it was.
TEST_F(BuscaRemota, CopiaQueNaoSeLeInteiraERecusada)
{
    Inicia(ProtocoloTeste::Ftp);
    const struct {
        const char* caso;
        QString arquivo;
        std::function<QByteArray(QByteArray)> estraga;
        QByteArray senha;
        OrigemSenhaZip origem;
        EstadoZip estado;
        QString motivo;
    } casos[] = {
        {"um byte trocado", Simples(Novo),
         [](QByteArray b) { b[b.size() / 2] = char(b[b.size() / 2] ^ 0x5a); return b; }, {},
         OrigemSenhaZip::Configuracao, EstadoZip::Danificado, QStringLiteral("Não foi possível descompactar ")},
        {"um byte trocado, cifrado", Cifrado(Novo),
         [](QByteArray b) { b[b.size() / 2] = char(b[b.size() / 2] ^ 0x5a); return b; }, SenhaZip,
         OrigemSenhaZip::Configuracao, EstadoZip::Danificado, QStringLiteral("Não foi possível descompactar ")},
        {"cortado", Simples(Novo), [](QByteArray b) { return b.left(b.size() - 200); }, SenhaZip,
         OrigemSenhaZip::Configuracao, EstadoZip::Danificado, QStringLiteral("Não foi possível descompactar ")},
        {"senha errada da janela", Cifrado(Novo), [](QByteArray b) { return b; }, "antiga",
         OrigemSenhaZip::Restauracao, EstadoZip::SenhaErrada,
         QStringLiteral("A senha informada em \"Senha do arquivo\" não abre o arquivo ")},
        {"sem senha", Cifrado(Novo), [](QByteArray b) { return b; }, {}, OrigemSenhaZip::Configuracao,
         EstadoZip::SemSenha, QStringLiteral("nenhuma senha de arquivos compactados (ZipSenha) está configurada")},
        // Whole, and still not what this program packed under the name.
        {"sem cifra, e ZipSenha definida", Simples(Novo), [](QByteArray b) { return b; }, SenhaZip,
         OrigemSenhaZip::Configuracao, EstadoZip::Alheio,
         QStringLiteral("não é cifrado, e uma senha de arquivos compactados está definida")},
        {"o arquivo de outro momento sob o nome", Cifrado(Antigo), [](QByteArray b) { return b; }, SenhaZip,
         OrigemSenhaZip::Configuracao, EstadoZip::Alheio,
         QStringLiteral("deveria conter só %1 e contém %2").arg(EntradaDoArquivo(Novo), EntradaDoArquivo(Antigo))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(GravaArquivo(conta.pasta + QLatin1Char('/') + Novo, c.estraga(LeArquivo(c.arquivo))));
        ListaDestinos destinos = Destinos();
        const ArquivosVistos vistos = ArquivosNosDestinos(destinos);
        ASSERT_EQ(vistos.arquivos.size(), 1);
        ProgressoGravador progresso;
        const ArquivoBuscado buscado = BuscaEVerifica(destinos, {vistos.arquivos[0], programa, c.senha, c.origem}, progresso);
        EXPECT_FALSE(buscado.ok);
        EXPECT_EQ(buscado.estado, c.estado);
        EXPECT_TRUE(buscado.motivo.contains(c.motivo)) << buscado.motivo.toStdString();
        EXPECT_TRUE(buscado.motivo.contains(Novo)) << "names the file";
        EXPECT_TRUE(buscado.arquivo.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(PastaBuscados(programa))) << "nothing of the copy is left";
        // Nothing to restore from: a failed fetch restores nothing.
        const ResultadoRestauracao r = RestauraBuscado(Pedido(), buscado);
        EXPECT_FALSE(r.restaurado());
        EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
        EXPECT_FALSE(QFile::exists(programa + QStringLiteral("restore.log"))) << "gbak never ran";
    }
}

QByteArray UmByteTrocado(QByteArray b)
{
    b[b.size() / 2] = char(b[b.size() / 2] ^ 0x5a);
    return b;
}

// The same archive on FTP and S3, and an older one: the copies are fetched
// newest first across destinations and each is read whole before it is taken.
// A damaged copy, one that is gone from the server by the time it is fetched,
// or one packed with another password while the same archive is elsewhere, is
// passed over with why (told as it happens) and the next is tried; a password
// that opens no copy of the newest archive stops there, without fetching the
// older ones; with no copy intact, each one's reason is said.
TEST_F(BuscaRemota, PrimeiraCopiaIntegraEntreFtpES3)
{
    IniciaFtpES3();
    const QByteArray integro = LeArquivo(Cifrado(Novo));
    const QByteArray antigo = LeArquivo(Cifrado(Antigo));
    const QByteArray outraSenha = LeArquivo(OutraSenha(Novo));
    struct Copia {
        QString nome;
        QByteArray bytes;
    };
    const struct {
        const char* caso;
        QList<Copia> ftp, s3;
        std::function<void()> depoisDaListagem;
        QByteArray senha;
        QString escolhida;       // "<destination> <name>"; empty: none
        QStringList puladas;     // the start of each copy passed over, in order
        QStringList naoBuscadas; // "<name> em <destination>" never fetched
        bool senhaRecusada;
        QString motivo;          // in the reason when none was taken
    } casos[] = {
        {"danificada no FTP, íntegra no S3", {{Novo, UmByteTrocado(integro)}, {Antigo, antigo}}, {{Novo, integro}}, {},
         SenhaZip, QStringLiteral("S3 ") + Novo, {QStringLiteral("FTP %1: danificado (").arg(Novo)},
         {QStringLiteral("%1 em FTP").arg(Antigo)}, false, {}},
        {"a mais nova danificada nos dois, a antiga íntegra",
         {{Novo, UmByteTrocado(integro)}, {Antigo, antigo}}, {{Novo, integro.left(integro.size() - 300)}}, {}, SenhaZip,
         QStringLiteral("FTP ") + Antigo,
         {QStringLiteral("FTP %1: danificado (").arg(Novo), QStringLiteral("S3 %1: danificado (").arg(Novo)}, {}, false, {}},
        {"sumiu do FTP depois da listagem", {{Novo, integro}}, {{Novo, integro}},
         [&] { QFile::remove(conta.pasta + QLatin1Char('/') + Novo); }, SenhaZip, QStringLiteral("S3 ") + Novo,
         {QStringLiteral("FTP %1: a busca falhou: o arquivo não existe no servidor [550 ").arg(Novo)}, {}, false, {}},
        {"outra senha sob o nome no FTP, a original no S3", {{Novo, outraSenha}}, {{Novo, integro}}, {}, SenhaZip,
         QStringLiteral("S3 ") + Novo, {QStringLiteral("FTP %1: senha incorreta").arg(Novo)}, {}, false, {}},
        {"senha errada não busca as antigas", {{Novo, integro}, {Antigo, antigo}}, {{Novo, integro}}, {}, "errada", {},
         {QStringLiteral("FTP %1: senha incorreta").arg(Novo), QStringLiteral("S3 %1: senha incorreta").arg(Novo)},
         {QStringLiteral("%1 em FTP").arg(Antigo)}, true,
         QStringLiteral("A senha de arquivos compactados configurada (ZipSenha) não abre o arquivo ")},
        {"nenhuma íntegra", {{Novo, UmByteTrocado(integro)}}, {{Antigo, antigo.left(antigo.size() - 300)}}, {}, SenhaZip,
         {}, {QStringLiteral("FTP %1: danificado (").arg(Novo), QStringLiteral("S3 %1: danificado (").arg(Antigo)}, {},
         false, QStringLiteral("Nenhuma das 2 cópias tentadas pôde ser usada:\nFTP %1: danificado (").arg(Novo)},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const QString& nome : QDir(conta.pasta).entryList(QDir::Files))
            QFile::remove(conta.pasta + QLatin1Char('/') + nome);
        const QString prefixo = QStringLiteral("caso%1/").arg(++n);
        UsaPastaS3(prefixo);
        for (const Copia& f : c.ftp)
            ASSERT_TRUE(GravaArquivo(conta.pasta + QLatin1Char('/') + f.nome, f.bytes));
        for (const Copia& o : c.s3)
            ASSERT_TRUE(PoeObjetoS3(bucket, prefixo + o.nome, o.bytes));

        ListaDestinos destinos = Destinos();
        const ArquivosVistos vistos = ArquivosNosDestinos(destinos);
        ASSERT_TRUE(vistos.falhas.isEmpty()) << vistos.falhas.value(0).motivo.toStdString();
        ASSERT_EQ(vistos.arquivos.size(), c.ftp.size() + c.s3.size());
        if (c.depoisDaListagem)
            c.depoisDaListagem();
        ProgressoGravador progresso;
        const CopiaIntegra r = BuscaAPrimeiraIntegra(
            destinos, {Candidatos(vistos.arquivos), programa, c.senha, OrigemSenhaZip::Configuracao}, progresso);

        EXPECT_EQ(r.buscado.ok, !c.escolhida.isEmpty()) << r.motivo.toStdString();
        if (r.buscado.ok) {
            EXPECT_EQ(r.escolhido.origem + QLatin1Char(' ') + r.escolhido.nome.nome, c.escolhida);
            EXPECT_TRUE(LeArquivo(r.buscado.arquivo) == (r.escolhido.nome.nome == Novo ? integro : antigo));
            DescartaBuscado(r.buscado.arquivo);
        } else {
            EXPECT_TRUE(r.motivo.startsWith(c.motivo)) << r.motivo.toStdString();
            for (const CopiaPulada& p : r.puladas)
                EXPECT_TRUE(r.motivo.contains(p.motivo) || r.motivo.contains(TextoDaPulada(p))) << "each copy's reason";
        }
        EXPECT_EQ(r.senhaRecusada, c.senhaRecusada);
        ASSERT_EQ(r.puladas.size(), c.puladas.size()) << r.motivo.toStdString();
        for (qsizetype i = 0; i < c.puladas.size(); ++i) {
            const QString texto = TextoDaPulada(r.puladas[i]);
            EXPECT_TRUE(texto.startsWith(c.puladas[i])) << texto.toStdString();
            EXPECT_FALSE(texto.contains(QStringLiteral("erro ao gravar"))) << texto.toStdString();
            // Told as it happens when another copy was tried after it.
            const bool outraDepois = i + 1 < c.puladas.size() || r.buscado.ok;
            EXPECT_EQ(progresso.etapas.contains(texto + QStringLiteral("; tentando a próxima")), outraDepois)
                << progresso.etapas.join(u'|').toStdString();
        }
        for (const QString& nao : c.naoBuscadas)
            EXPECT_FALSE(progresso.etapas.contains(QStringLiteral("[ Buscando %1 ]").arg(nao)))
                << progresso.etapas.join(u'|').toStdString();
        EXPECT_FALSE(QFileInfo::exists(PastaBuscados(programa))) << "nothing of a copy is left";
    }
}

// A fetch that fails says why in the server's words or this machine's, never as
// a write error of its own: a file gone from the server (550), a connection cut
// as the file is asked for, a server that never answers, and a disk with no room
// for the copy (named with its folder and the bytes the copy needs).
TEST_F(BuscaRemota, BuscaQueFalhaDizOMotivoVerdadeiro)
{
    Inicia(ProtocoloTeste::Ftp);
    const Configuracao certa = LeConfiguracao(config);
    ServidorTeste corte(QStringLiteral("corte.py"), {QStringLiteral("--destino"), QString::number(conta.servidor->porta()),
                                                     QStringLiteral("--no-comando"), QStringLiteral("RETR")});
    ServidorTeste mudo(QStringLiteral("mudo.py"), {});
    ASSERT_TRUE(corte.ok() && mudo.ok());
    // Bigger than the smallest disk a tmpfs can be (one page), and not packed
    // smaller: the fetch fails before anything is read of it.
    QByteArray grande(64 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < grande.size(); ++i)
        grande[i] = char(quint64(i) * 2654435761u >> 13);
    const struct {
        const char* caso;
        QByteArray guardado;       // what the server holds when it is listed
        int porta;                 // the FTP port the fetch goes to
        std::function<void()> depoisDaListagem;
        bool discoCheio;           // the fetch's folder is a disk of 16 KiB
        QString motivo;            // after "Não foi possível buscar <name> em FTP: "
    } casos[] = {
        {"sumiu do servidor", LeArquivo(arquivoCifrado), conta.servidor->porta(),
         [&] { QFile::remove(conta.pasta + QLatin1Char('/') + Novo); }, false,
         QStringLiteral("o arquivo não existe no servidor [550 /copias/%1 is not retrievable.]").arg(Novo)},
        {"conexão cortada no pedido do arquivo", LeArquivo(arquivoCifrado), corte.porta(), {}, false,
         QStringLiteral("a conexão com o servidor caiu durante a busca [")},
        {"servidor que não responde", LeArquivo(arquivoCifrado), mudo.porta(), {}, false,
         QStringLiteral("o servidor parou de responder [")},
        {"disco cheio", grande, conta.servidor->porta(), {}, true,
         QStringLiteral("não há espaço em disco em %1: No space left on device (são necessários %2 bytes)")
             .arg(PastaBuscados(programa).chopped(1))
             .arg(grande.size())},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Configuracao lista = certa;
        EXPECT_TRUE(GravaConfiguracao(config, lista).ok());
        ASSERT_TRUE(GravaArquivo(conta.pasta + QLatin1Char('/') + Novo, c.guardado));
        ArquivoVisto novo;
        {
            ListaDestinos destinos = Destinos();
            const ArquivosVistos vistos = ArquivosNosDestinos(destinos);
            ASSERT_EQ(vistos.arquivos.size(), 1);
            novo = vistos.arquivos[0];
        }
        if (c.depoisDaListagem)
            c.depoisDaListagem();
        std::unique_ptr<DiscoPequeno> disco;
        if (c.discoCheio) {
            ASSERT_TRUE(QDir().mkpath(PastaBuscados(programa)));
            disco = std::make_unique<DiscoPequeno>(PastaBuscados(programa), QStringLiteral("16k"));
            if (!disco->ok())
                GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        }
        Configuracao cfg = certa;
        cfg.Ftp.FTPPort = QString::number(c.porta);
        EXPECT_TRUE(GravaConfiguracao(config, cfg).ok());
        ListaDestinos destinos = DestinosDe(LeConfiguracao(config), config, TemposLimite{2, 2});
        ProgressoGravador progresso;
        const ArquivoBuscado r = BuscaEVerifica(destinos, {novo, programa, SenhaZip, OrigemSenhaZip::Configuracao}, progresso);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.falha, FalhaBusca::Busca);
        const QString inicio = QStringLiteral("Não foi possível buscar %1 em FTP: ").arg(Novo);
        EXPECT_TRUE(r.motivo.startsWith(inicio + c.motivo)) << r.motivo.toStdString();
        EXPECT_GT(r.motivo.size(), inicio.size()) << "a reason is said";
        EXPECT_FALSE(r.motivo.contains(QStringLiteral("erro ao gravar"))) << r.motivo.toStdString();
        EXPECT_FALSE(r.motivo.contains(QStringLiteral("Writing canceled"))) << r.motivo.toStdString();
        EXPECT_TRUE(r.arquivo.isEmpty());
        EXPECT_EQ(ConteudoPasta(PastaBuscados(programa)), QStringList()) << "nothing of the copy is left";
        disco.reset();
        QDir().rmdir(PastaBuscados(programa));
    }
}

// A destination that does not answer is named with its reason; the Destino
// folder's own archives are listed beside the others', newest first.
TEST_F(BuscaRemota, FalhaDeListagemENomeadaELocaisJuntos)
{
    Configuracao cfg;
    cfg.Ftp.FTPHost = QStringLiteral("127.0.0.1");
    cfg.Ftp.FTPPort = QString::number(PortaRecusada());
    cfg.Ftp.FTPUser = QStringLiteral("copias");
    cfg.Ftp.FTPPass = "x";
    cfg.Origem = banco;
    // A mailbox cannot be listed: not a place that failed, not a place at all.
    cfg.Email.EmailSMTP = QStringLiteral("127.0.0.1");
    cfg.Email.EmailDest = QStringLiteral("suporte@cliente.com.br");
    cfg.Email.EmailAnexo = true;
    EXPECT_TRUE(GravaConfiguracao(config, cfg).ok());
    ListaDestinos destinos = DestinosDe(LeConfiguracao(config), config);
    ASSERT_EQ(destinos.size(), 2u);
    const ArquivosVistos remotos = ArquivosNosDestinos(destinos);
    EXPECT_EQ(remotos.lugares, 1);
    ASSERT_EQ(remotos.falhas.size(), 1);
    EXPECT_EQ(remotos.falhas[0].origem, QStringLiteral("FTP"));
    EXPECT_FALSE(remotos.falhas[0].motivo.isEmpty());

    const QString local = PastaTeste(dir, QStringLiteral("local"));
    ASSERT_TRUE(GravaArquivo(local + QLatin1Char('/') + Antigo, "abc"));
    ASSERT_TRUE(GravaArquivo(local + QStringLiteral("/BASE-01-02-2024-0930.bkp"), "not an archive"));
    ASSERT_TRUE(GravaArquivo(local + QStringLiteral("/BASE-03-02-2024-0800.bkp.zip"), "abcd"));
    const ArquivosVistos todos = Junta(ArquivosNaPasta(local, QStringLiteral("BASE")), remotos);
    ASSERT_EQ(todos.arquivos.size(), 2);
    EXPECT_EQ(todos.arquivos[0].nome.nome, QStringLiteral("BASE-03-02-2024-0800.bkp.zip"));
    EXPECT_EQ(todos.arquivos[0].tamanho, 4);
    EXPECT_EQ(todos.arquivos[0].origem, QStringLiteral("Local"));
    EXPECT_EQ(todos.arquivos[1].nome.nome, Antigo);
    EXPECT_EQ(todos.falhas.size(), 1);
    EXPECT_EQ(todos.lugares, 2);
}

}  // namespace

// A download's byte counts reach the progress sink a hundredth of the total at a
// time (a MiB at a time when the total is not known), however small the pieces
// the network hands over, and always at the end.
TEST(BytesRecebidos, UmaChamadaPorCentesimoENoFim)
{
    const struct {
        const char* caso;
        qint64 total;     // as the listing gave it; 0: not known
        qint64 recebido;  // what arrives, in pieces of `pedaco`
        qint64 pedaco;
        int maximo;       // calls at most
    } casos[] = {
        {"known total, byte by byte", 1000, 1000, 1, 100},
        {"known total, large pieces", 10'000'000, 10'000'000, 16384, 100},
        {"total not known", 0, 3 * 1048576 + 5, 16384, 4},
        {"fewer bytes than a hundredth", 100'000, 10, 1, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ProgressoGravador progresso;
        const auto aoReceber = BytesRecebidos(progresso, c.total);
        for (qint64 n = c.pedaco; n < c.recebido + c.pedaco; n += c.pedaco)
            aoReceber(std::min(n, c.recebido));
        EXPECT_LE(progresso.bytesEnviados.size(), c.maximo);
        if (c.recebido == c.total) {
            ASSERT_FALSE(progresso.bytesEnviados.isEmpty());
            EXPECT_EQ(progresso.bytesEnviados.last(), qMakePair(c.total, c.total));
        }
        for (const auto& [feito, total] : progresso.bytesEnviados)
            EXPECT_LE(feito, total);
    }
}
