// An archive brought back from an off-site destination and restored, against the
// real peers (pyftpdlib for FTP and FTPS, OpenSSH for SFTP) and the real
// Firebird server: the rows come back. A copy damaged on the server's disk, cut
// short, or one the password does not open is refused before any restore starts,
// and nothing of it is left behind.
#include "apoio/Arquivos.h"
#include "apoio/ContasFtp.h"
#include "apoio/Firebird.h"
#include "apoio/ProgressoGravador.h"
#include "configuracao/Configuracao.h"
#include "procedimento/BuscaRemota.h"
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

    static void SetUpTestSuite()
    {
        origem = std::make_unique<QTemporaryDir>();
        arquivoSimples = ArquivoDeBackupReal(origem->path(), QStringLiteral("ORIGEM.bkp"), LinhasBackup);
        arquivoCifrado = ArquivoDeBackupReal(origem->path(), QStringLiteral("cifrado.bkp"), LinhasBackup, SenhaZip);
        ASSERT_FALSE(arquivoSimples.isEmpty() || arquivoCifrado.isEmpty());
    }
    static void TearDownTestSuite() { origem.reset(); }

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
        GravaConfiguracao(config, cfg);
    }

    ListaDestinos Destinos() const { return DestinosDe(LeConfiguracao(config), config); }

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
    ASSERT_TRUE(r.restaurado) << r.relatorio.constData();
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
// end cut off, or a password that does not open it. Each is refused with its
// reason, the fetched copy goes, and the database is as it was.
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
        {"um byte trocado", arquivoSimples,
         [](QByteArray b) { b[b.size() / 2] = char(b[b.size() / 2] ^ 0x5a); return b; }, SenhaZip,
         OrigemSenhaZip::Configuracao, EstadoZip::Danificado, QStringLiteral("Não foi possível descompactar ")},
        {"um byte trocado, cifrado", arquivoCifrado,
         [](QByteArray b) { b[b.size() / 2] = char(b[b.size() / 2] ^ 0x5a); return b; }, SenhaZip,
         OrigemSenhaZip::Configuracao, EstadoZip::Danificado, QStringLiteral("Não foi possível descompactar ")},
        {"cortado", arquivoSimples, [](QByteArray b) { return b.left(b.size() - 200); }, SenhaZip,
         OrigemSenhaZip::Configuracao, EstadoZip::Danificado, QStringLiteral("Não foi possível descompactar ")},
        {"senha errada da janela", arquivoCifrado, [](QByteArray b) { return b; }, "antiga",
         OrigemSenhaZip::Restauracao, EstadoZip::SenhaErrada,
         QStringLiteral("A senha informada em \"Senha do arquivo\" não abre o arquivo ")},
        {"sem senha", arquivoCifrado, [](QByteArray b) { return b; }, {}, OrigemSenhaZip::Configuracao,
         EstadoZip::SemSenha, QStringLiteral("nenhuma senha de arquivos compactados (ZipSenha) está configurada")},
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
        EXPECT_FALSE(r.restaurado);
        EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
        EXPECT_FALSE(QFile::exists(programa + QStringLiteral("restore.log"))) << "gbak never ran";
    }
}

// A destination that does not answer is named with its reason; the Destino
// folder's own archives are listed beside the others', newest first.
TEST_F(BuscaRemota, FalhaDeListagemENomeadaELocaisJuntos)
{
    Configuracao cfg;
    cfg.FTPHost = QStringLiteral("127.0.0.1");
    cfg.FTPPort = QString::number(PortaRecusada());
    cfg.FTPUser = QStringLiteral("copias");
    cfg.FTPPass = "x";
    cfg.Origem = banco;
    // A mailbox cannot be listed: not a place that failed, not a place at all.
    cfg.EmailSMTP = QStringLiteral("127.0.0.1");
    cfg.EmailDest = QStringLiteral("suporte@cliente.com.br");
    cfg.EmailAnexo = true;
    GravaConfiguracao(config, cfg);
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
