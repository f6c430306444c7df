// The restore window's "Buscar no servidor" and its own archive password, on the
// offscreen platform, against a real FTP server (pyftpdlib) and the real
// Firebird server: the archive chosen in the list is fetched, checked and
// restored with the same last warning and safety copy as a local one; the copy
// fetched never stays behind.
#include "Dialogos.h"
#include "Un_Recupera.h"
#include "apoio/Arquivos.h"
#include "apoio/ContasFtp.h"
#include "apoio/Firebird.h"
#include "janelas/DialogoBusca.h"
#include "janelas/TFilenameEdit.h"
#include "plataforma/Plataforma.h"
#include "plataforma/TextoLocal.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int LinhasBackup = 250;
constexpr int LinhasExistentes = 100;
const QByteArray SenhaAntiga = "Cofre çã 9!";
const QByteArray SenhaNova = "outra senha";
const QString Sim = QStringLiteral("&SIM, processar arquivo.");
const QString Nao = QStringLiteral("&Não! Verificar informações.");
const QString VerificarProcesso = QStringLiteral("&Verificar processo.");
const QString Antigo = QStringLiteral("BASE-01-02-2024-0930.bkp.zip");
const QString Novo = QStringLiteral("BASE-05-02-2024-2210.bkp.zip");

QString UltimoAviso(const QString& banco, const QString& arquivo, const QString& data)
{
    return QStringLiteral("ATENÇÃO! ÚLTIMO AVISO !!!\n\nEstá rotina irá DESTRUIR a base existente, sobrepondo com a "
                          "base recuperada de um backup.\n\nBase de dados: %1\nArquivo de backup: %2\nData do backup: "
                          "%3\n\nVocê tem CERTEZA que deseja continuar?")
        .arg(banco, arquivo, data);
}

class BuscaNaJanela : public ::testing::Test {
protected:
    // A real backup of LinhasBackup rows, packed with the old password.
    static inline std::unique_ptr<QTemporaryDir> origem;
    static inline QString arquivoCifrado;

    static void SetUpTestSuite()
    {
        origem = std::make_unique<QTemporaryDir>();
        arquivoCifrado = ArquivoDeBackupReal(origem->path(), QStringLiteral("BASE-01-02-2024-0930.bkp"), LinhasBackup,
                                             SenhaAntiga);
        ASSERT_FALSE(arquivoCifrado.isEmpty());
    }
    static void TearDownTestSuite() { origem.reset(); }

    QTemporaryDir dir;
    QString programa;
    QString banco;
    Configuracao valores;  // what the settings window's boxes hold
    ContaFtpTeste conta;
    std::unique_ptr<TFm_Recupera> janela;

    void SetUp() override
    {
        QApplication::setQuitOnLastWindowClosed(false);
        AbreParaServidor(dir.path());
        programa = PastaTeste(dir, QStringLiteral("programa")) + QLatin1Char('/');
        banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
        AbreParaServidor(QFileInfo(banco).absolutePath());
        CriaBanco(banco, LinhasExistentes);
        valores.GBAK = LocalizaPrograma(QStringLiteral("gbak"));
        valores.Host = QStringLiteral("localhost:");
        valores.SYSDBAPass = "bluefjord";
        valores.Origem = banco;
        valores.Destino = PastaTeste(dir, QStringLiteral("destino"));
        valores.ZipSenha = SenhaAntiga;
        janela = std::make_unique<TFm_Recupera>([this] { return valores; }, programa);
    }

    // The FTP account in the window's settings and in the CONFIG.ini the
    // destinations read, holding two archives of the database.
    void IniciaServidor()
    {
        conta = IniciaContaFtp(ProtocoloTeste::Ftp, PastaTeste(dir, QStringLiteral("servidor")));
        ASSERT_TRUE(conta.servidor && conta.servidor->ok());
        conta.Configura(valores);
        Configuracao gravada = valores;
        GravaConfiguracao(programa + QStringLiteral("CONFIG.ini"), gravada);
        ASSERT_TRUE(conta.Guarda(arquivoCifrado, Antigo));
        ASSERT_TRUE(conta.Guarda(arquivoCifrado, Novo));
    }

    // Presses "Buscar no servidor", chooses row `linha` in the list (or cancels
    // it when -1), answers the dialogs after it, and waits until the search or
    // the restore it led to has ended. Returns the dialogs' texts.
    QStringList Busca(int linha, const QStringList& respostas, QStringList* lista = nullptr, QStringList* status = nullptr)
    {
        TFm_Recupera& r = *janela;
        r.show();
        RespondeDialogos dialogos(respostas);
        QTimer escolhe;
        escolhe.setInterval(10);
        QObject::connect(&escolhe, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<TDialogoBusca*>(w);
                if (!d || !d->isVisible())
                    continue;
                if (lista)
                    for (int i = 0; i < d->tabela->rowCount(); ++i) {
                        QStringList colunas;
                        for (int c = 0; c < d->tabela->columnCount(); ++c)
                            colunas << d->tabela->item(i, c)->text();
                        *lista << colunas.join(QLatin1Char('|'));
                    }
                if (linha < 0) {
                    d->reject();
                    return;
                }
                d->tabela->selectRow(linha);
                d->botoes->buttons().first()->click();
                return;
            }
        });
        escolhe.start();
        QMetaObject::Connection anota;
        if (status)
            anota = QObject::connect(&r, &TFm_Recupera::statusMudou, &r, [status](const QString& t) { *status << t; });
        QEventLoop laco;
        QObject::connect(&r, &TFm_Recupera::restauracaoTerminada, &laco, &QEventLoop::quit);
        QObject::connect(&r, &TFm_Recupera::buscaTerminada, &laco, &QEventLoop::quit);
        r.BtBuscar->click();
        EXPECT_FALSE(r.botaoRecuperar->isEnabled()) << "no restore starts under a search";
        laco.exec();
        QObject::disconnect(anota);
        EXPECT_TRUE(dialogos.inesperados.isEmpty()) << dialogos.inesperados.join(QLatin1Char('|')).toStdString();
        return dialogos.mensagens;
    }

    bool SobrouAlgo() const
    {
        return QFileInfo::exists(PastaBuscados(programa)) || !ConteudoPasta(programa + QStringLiteral("Restaura")).isEmpty();
    }
};

// The list shows each archive with its destination, date and size, newest
// first; the chosen one is fetched (its progress on the status line), named in
// the last warning with its destination and date, and restored with the
// password of the window's box.
TEST_F(BuscaNaJanela, ArquivoEscolhidoEBuscadoERestaurado)
{
    IniciaServidor();
    QStringList lista, status;
    const QStringList mensagens = Busca(1, {Sim}, &lista, &status);
    const QString tamanho = TamanhoLegivel(QFileInfo(arquivoCifrado).size());
    EXPECT_EQ(lista, (QStringList{QStringLiteral("FTP|%1|05/02/2024 22:10|%2").arg(Novo, tamanho),
                                  QStringLiteral("FTP|%1|01/02/2024 09:30|%2").arg(Antigo, tamanho)}));
    EXPECT_EQ(mensagens, QStringList{UltimoAviso(QStringLiteral("localhost:") + banco,
                                                 Antigo + QStringLiteral(" (FTP)"), QStringLiteral("01/02/2024 09:30"))});
    EXPECT_EQ(janela->LbCopia->text(), QStringLiteral("[ Backup Restaurado. ]")) << janela->relatorio->toPlainText().toStdString();
    EXPECT_EQ(ContaClientes(banco), LinhasBackup);
    EXPECT_TRUE(status.contains(QStringLiteral("[ Buscando %1 em FTP ] 100%").arg(Antigo))) << status.join(u'|').toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("[ Validando backup ]"))) << status.join(u'|').toStdString();
    EXPECT_TRUE(janela->LbNotas->text().startsWith(QStringLiteral("Cópia da base anterior: "))) << "the safety copy first";
    EXPECT_FALSE(SobrouAlgo());
}

// Nothing to choose from: no destination that keeps copies it can list, or one
// that does not answer; the alert says which, and the form stays as it was.
TEST_F(BuscaNaJanela, NadaParaEscolherDizPorQue)
{
    const struct {
        const char* caso;
        QString host;
        int porta;
        QString inicio;  // of the alert
    } casos[] = {
        {"nenhum destino", QString(), 0, QStringLiteral("Nenhum destino configurado guarda cópias que possam ser listadas.")},
        {"servidor que não responde", QStringLiteral("127.0.0.1"), PortaRecusada(),
         QStringLiteral("Nenhum arquivo desta base de dados foi encontrado nos servidores.\nFTP: ")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        valores.FTPHost = c.host;
        valores.FTPPort = QString::number(c.porta);
        valores.FTPUser = QStringLiteral("copias");
        Configuracao gravada = valores;
        GravaConfiguracao(programa + QStringLiteral("CONFIG.ini"), gravada);
        const QStringList mensagens = Busca(0, {QStringLiteral("&Ok")});
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_TRUE(mensagens[0].startsWith(c.inicio)) << mensagens[0].toStdString();
        EXPECT_TRUE(janela->botaoRecuperar->isVisible());
        EXPECT_TRUE(janela->botaoRecuperar->isEnabled());
        EXPECT_EQ(janela->LbCopia->text(), QString());
    }
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
}

// Declined at the list or at the last warning, or refused because the server's
// copy is damaged: the database is as it was, and the fetched copy is gone.
TEST_F(BuscaNaJanela, RecusadaOuDanificadaNadaMudaENadaSobra)
{
    IniciaServidor();
    {
        SCOPED_TRACE("lista cancelada");
        EXPECT_EQ(Busca(-1, {}), QStringList());
        EXPECT_TRUE(janela->botaoRecuperar->isVisible());
    }
    {
        SCOPED_TRACE("último aviso recusado");
        const QStringList m = Busca(0, {Nao});
        EXPECT_EQ(m.size(), 1);
        EXPECT_TRUE(janela->botaoRecuperar->isVisible());
        EXPECT_TRUE(janela->BtBuscar->isEnabled());
    }
    {
        SCOPED_TRACE("um byte trocado no servidor");
        QByteArray bytes = LeArquivo(arquivoCifrado);
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
        ASSERT_TRUE(GravaArquivo(conta.pasta + QLatin1Char('/') + Novo, bytes));
        Busca(0, {VerificarProcesso});
        EXPECT_EQ(janela->LbCopia->text(), QStringLiteral("[ FALHA ]"));
        EXPECT_TRUE(janela->LbMotivo->text().startsWith(QStringLiteral("[ FALHA ] Não foi possível descompactar ")))
            << janela->LbMotivo->text().toStdString();
        EXPECT_TRUE(janela->LbMotivo->text().contains(Novo));
        EXPECT_FALSE(QFile::exists(programa + QStringLiteral("restore.log"))) << "gbak never ran";
    }
    EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
    EXPECT_FALSE(SobrouAlgo());
}

// The box "Senha do arquivo" is filled from the settings and is the password
// that opens the archive: an archive made with an older password opens once it
// is typed there; a wrong one is said to be wrong, naming the box, and the
// database stays as it was.
TEST_F(BuscaNaJanela, SenhaDaJanelaAbreArquivoAntigoEAErradaDizQue)
{
    const QString arquivo = PastaTeste(dir, QStringLiteral("copias")) + QLatin1Char('/') + Antigo;
    valores.ZipSenha = SenhaNova;
    const struct {
        const char* caso;
        QByteArray digitada;  // empty: as filled
        bool restaura;
        QString motivo;
    } casos[] = {
        {"senha nova das configurações", {}, false,
         QStringLiteral("[ FALHA ] A senha de arquivos compactados configurada (ZipSenha) não abre o arquivo %1: senha "
                        "incorreta.")
             .arg(arquivo)},
        {"senha errada digitada", "nem esta", false,
         QStringLiteral("[ FALHA ] A senha informada em \"Senha do arquivo\" não abre o arquivo %1: senha incorreta.")
             .arg(arquivo)},
        {"senha antiga digitada", SenhaAntiga, true, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(QFile::copy(arquivoCifrado, arquivo));
        janela = std::make_unique<TFm_Recupera>([this] { return valores; }, programa);
        TFm_Recupera& r = *janela;
        r.show();
        EXPECT_EQ(r.EdSenhaZip->text(), DeTextoLocal(SenhaNova));
        EXPECT_EQ(r.EdSenhaZip->echoMode(), QLineEdit::Password);
        if (!c.digitada.isEmpty())
            r.EdSenhaZip->setText(DeTextoLocal(c.digitada));
        r.FeBackup->setText(arquivo);
        RespondeDialogos dialogos(c.restaura ? QStringList{Sim} : QStringList{Sim, VerificarProcesso});
        QEventLoop laco;
        QObject::connect(&r, &TFm_Recupera::restauracaoTerminada, &laco, &QEventLoop::quit);
        r.botaoRecuperar->click();
        laco.exec();
        EXPECT_TRUE(dialogos.inesperados.isEmpty());
        if (c.restaura) {
            EXPECT_EQ(r.LbCopia->text(), QStringLiteral("[ Backup Restaurado. ]")) << r.relatorio->toPlainText().toStdString();
            EXPECT_EQ(ContaClientes(banco), LinhasBackup);
        } else {
            EXPECT_EQ(r.LbMotivo->text(), c.motivo);
            EXPECT_EQ(ContaClientes(banco), LinhasExistentes);
        }
        QFile::remove(arquivo);
    }
}

}  // namespace
