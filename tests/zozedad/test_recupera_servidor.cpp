// The restore window's "Buscar no servidor" and its own archive password, on the
// offscreen platform, against a real FTP server (pyftpdlib), the real S3 gateway
// and the real Firebird server: the archive chosen in the list (or the newest
// that reads whole, of every destination or of one) is fetched, checked and
// restored with the same last warning and safety copy as a local one; the copy
// fetched never stays behind.
#include "Dialogos.h"
#include "Un_Recupera.h"
#include "apoio/Arquivos.h"
#include "apoio/ArquivosNomeados.h"
#include "apoio/ContasFtp.h"
#include "apoio/Firebird.h"
#include "apoio/ParS3.h"
#include "apoio/RestauracaoNoFirebird.h"
#include "janelas/DialogoBusca.h"
#include "janelas/TFilenameEdit.h"
#include "plataforma/Plataforma.h"
#include "plataforma/TextoLocal.h"

#include <QComboBox>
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

#include <algorithm>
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
const ArquivoRecente ArquivoNovo = ArquivoDeMinutosAtras(10);
const QString& Novo = ArquivoNovo.nome;
const QString& DataNovo = ArquivoNovo.data;

QString UltimoAviso(const QString& banco, const QString& arquivo, const QString& data, const QString& puladas = {})
{
    return QStringLiteral("ATENÇÃO! ÚLTIMO AVISO !!!\n\nEstá rotina irá DESTRUIR a base existente, sobrepondo com a "
                          "base recuperada de um backup.\n\nBase de dados: %1\nArquivo de backup: %2\nData do backup: "
                          "%3\n\n%4Você tem CERTEZA que deseja continuar?")
        .arg(banco, arquivo, data, puladas);
}

// What Busca presses in the list besides a row: its cancel button, or the
// default one, the newest copy that reads whole.
constexpr int Cancela = -1;
constexpr int MaisRecenteIntegra = -2;

class BuscaNaJanela : public RestauracaoNoFirebird {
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

    // `cfg`: what the settings window's boxes hold.
    ContaFtpTeste conta;
    std::unique_ptr<TFm_Recupera> janela;

    void SetUp() override
    {
        QApplication::setQuitOnLastWindowClosed(false);
        ASSERT_NO_FATAL_FAILURE(PreparaRestauracao(LinhasExistentes, SenhaAntiga));
        janela = std::make_unique<TFm_Recupera>([this] { return cfg; }, pasta);
    }

    // The FTP account in the window's settings and in the CONFIG.ini the
    // destinations read, holding two archives of the database.
    void IniciaServidor()
    {
        conta = IniciaContaFtp(ProtocoloTeste::Ftp, PastaTeste(dir, QStringLiteral("servidor")));
        ASSERT_TRUE(conta.servidor && conta.servidor->ok());
        conta.Configura(cfg);
        Configuracao gravada = cfg;
        EXPECT_TRUE(GravaConfiguracao(pasta + QStringLiteral("CONFIG.ini"), gravada).ok());
        ASSERT_TRUE(conta.Guarda(ComONome(arquivoCifrado, Antigo, SenhaAntiga), Antigo));
        ASSERT_TRUE(conta.Guarda(ComONome(arquivoCifrado, Novo, SenhaAntiga), Novo));
    }

    // Presses "Buscar no servidor", picks `destino` in the list's destination
    // box when given, fetches row `linha` (or cancels, or asks for the newest
    // intact copy), answers the dialogs after it, and waits until the search or
    // the restore it led to has ended. Returns the dialogs' texts.
    QStringList Busca(int linha, const QStringList& respostas, QStringList* lista = nullptr, QStringList* status = nullptr,
                      const QString& destino = {})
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
                if (!destino.isEmpty())
                    d->CbDestino->setCurrentIndex(d->CbDestino->findText(destino));
                if (lista)
                    for (int i = 0; i < d->tabela->rowCount(); ++i) {
                        if (d->tabela->isRowHidden(i))
                            continue;
                        QStringList colunas;
                        for (int c = 0; c < d->tabela->columnCount(); ++c)
                            colunas << d->tabela->item(i, c)->text();
                        *lista << colunas.join(QLatin1Char('|'));
                    }
                if (linha == Cancela) {
                    d->reject();
                    return;
                }
                if (linha == MaisRecenteIntegra) {
                    EXPECT_TRUE(d->BtBuscarIntegra->isDefault()) << "Enter takes the newest intact copy";
                    d->BtBuscarIntegra->click();
                    return;
                }
                d->tabela->selectRow(linha);
                d->BtBuscarEscolhido->click();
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
        return QFileInfo::exists(PastaBuscados(pasta)) || !ConteudoPasta(pasta + QStringLiteral("Restaura")).isEmpty();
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
    EXPECT_EQ(lista, (QStringList{QStringLiteral("FTP|%1|%3|%2").arg(Novo, tamanho, DataNovo),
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
// that does not answer (a listing that failed, never "no archive"); the alert
// says which, and the form stays as it was.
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
         QStringLiteral("A listagem falhou em FTP; não se sabe que arquivos guarda:\nFTP: ")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        cfg.Ftp.FTPHost = c.host;
        cfg.Ftp.FTPPort = QString::number(c.porta);
        cfg.Ftp.FTPUser = QStringLiteral("copias");
        Configuracao gravada = cfg;
        EXPECT_TRUE(GravaConfiguracao(pasta + QStringLiteral("CONFIG.ini"), gravada).ok());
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
        EXPECT_EQ(Busca(Cancela, {}), QStringList());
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
        QByteArray bytes = LeArquivo(ComONome(arquivoCifrado, Novo, SenhaAntiga));
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
        ASSERT_TRUE(GravaArquivo(conta.pasta + QLatin1Char('/') + Novo, bytes));
        Busca(0, {VerificarProcesso});
        EXPECT_EQ(janela->LbCopia->text(), QStringLiteral("[ FALHA ]"));
        EXPECT_TRUE(janela->LbMotivo->text().startsWith(QStringLiteral("[ FALHA ] Não foi possível descompactar ")))
            << janela->LbMotivo->text().toStdString();
        EXPECT_TRUE(janela->LbMotivo->text().contains(Novo));
        EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("restore.log"))) << "gbak never ran";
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
    cfg.ZipSenha = SenhaNova;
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
        janela = std::make_unique<TFm_Recupera>([this] { return cfg; }, pasta);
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

// The same archive on FTP, damaged there, and intact on S3, and an older one on
// FTP. The list's default button takes the newest copy that reads whole: the
// S3 one, the last warning naming it and the FTP copy passed over with why, as
// do the notes after the restore. With FTP picked in the destination box, only
// FTP's rows are shown and tried: the damaged newest is passed over and the
// older one taken.
TEST_F(BuscaNaJanela, MaisRecenteIntegraDeTodosOuDeUmDestino)
{
    IniciaServidor();
    ASSERT_EQ(GaranteParS3(), QString());
    QString erro;
    const QString bucket = NovoBucketS3(false, &erro);
    ASSERT_FALSE(bucket.isEmpty()) << erro.toStdString();
    ConfiguraDestinoS3(cfg, bucket, QStringLiteral("copias/"));
    Configuracao gravada = cfg;
    EXPECT_TRUE(GravaConfiguracao(pasta + QStringLiteral("CONFIG.ini"), gravada).ok());
    const QByteArray integro = LeArquivo(ComONome(arquivoCifrado, Novo, SenhaAntiga));
    ASSERT_TRUE(PoeObjetoS3(bucket, QStringLiteral("copias/") + Novo, integro));
    QByteArray danificado = integro;
    danificado[danificado.size() / 2] = char(danificado[danificado.size() / 2] ^ 1);
    ASSERT_TRUE(GravaArquivo(conta.pasta + QLatin1Char('/') + Novo, danificado));
    const QString alvo = QStringLiteral("localhost:") + banco;
    const QString tamanho = TamanhoLegivel(integro.size());

    const struct {
        const char* caso;
        QString destino;  // picked in the box; empty: all
        QStringList lista;
        QString aviso;     // the start of the last warning
        QString pulada;    // the start of the copy passed over
    } casos[] = {
        {"todos os destinos", {},
         {QStringLiteral("FTP|%1|%3|%2").arg(Novo, tamanho, DataNovo),
          QStringLiteral("S3|%1|%3|%2").arg(Novo, tamanho, DataNovo),
          QStringLiteral("FTP|%1|01/02/2024 09:30|%2").arg(Antigo, tamanho)},
         UltimoAviso(alvo, Novo + QStringLiteral(" (S3)"), DataNovo,
                     QStringLiteral("Cópias mais novas puladas:\nFTP %1: danificado (").arg(Novo)),
         QStringLiteral("FTP %1: danificado (").arg(Novo)},
        {"só o FTP", QStringLiteral("FTP"),
         {QStringLiteral("FTP|%1|%3|%2").arg(Novo, tamanho, DataNovo),
          QStringLiteral("FTP|%1|01/02/2024 09:30|%2").arg(Antigo, tamanho)},
         UltimoAviso(alvo, Antigo + QStringLiteral(" (FTP)"), QStringLiteral("01/02/2024 09:30"),
                     QStringLiteral("Cópias mais novas puladas:\nFTP %1: danificado (").arg(Novo)),
         QStringLiteral("FTP %1: danificado (").arg(Novo)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(ExecutaSql(banco, "delete from clientes where id > 10; commit;"));
        janela = std::make_unique<TFm_Recupera>([this] { return cfg; }, pasta);
        QStringList lista, status;
        const QStringList mensagens = Busca(MaisRecenteIntegra, {Sim}, &lista, &status, c.destino);
        EXPECT_EQ(lista, c.lista);
        ASSERT_EQ(mensagens.size(), 1);
        // The warning up to the passed-over copy's reason, which is libzip's.
        const QString comeco = c.aviso.left(c.aviso.indexOf(QStringLiteral("danificado (")) + 12);
        EXPECT_TRUE(mensagens[0].startsWith(comeco)) << mensagens[0].toStdString();
        EXPECT_TRUE(mensagens[0].endsWith(QStringLiteral(")\n\nVocê tem CERTEZA que deseja continuar?")))
            << mensagens[0].toStdString();
        EXPECT_EQ(janela->LbCopia->text(), QStringLiteral("[ Backup Restaurado. ]"))
            << janela->relatorio->toPlainText().toStdString();
        EXPECT_EQ(ContaClientes(banco), LinhasBackup);
        EXPECT_TRUE(std::any_of(status.cbegin(), status.cend(),
                                [&](const QString& t) { return t.startsWith(c.pulada) && t.endsWith(QStringLiteral("; tentando a próxima")); }))
            << status.join(u'|').toStdString();
        EXPECT_TRUE(janela->LbNotas->text().contains(QStringLiteral("Cópias mais novas puladas: ") + c.pulada))
            << janela->LbNotas->text().toStdString();
        EXPECT_FALSE(SobrouAlgo());
    }
}

// The list where a destination keeps versions: every version of a name on a row
// of its own, with the lock's end, its state and its id (empty for FTP's). The
// destination box leaves only that destination's rows, and what is tried
// follows: the default button tries the rows shown newest first; a row chosen is
// tried first, then the other copies of the same archive among those shown.
TEST(DialogoBusca, VersoesNaListaEOrdemDasTentativas)
{
    const QDateTime ate(QDate(2031, 3, 14), QTime(12, 0), Qt::UTC);
    const auto copia = [](const char* origem, const QString& nome, qint64 tamanho, const char* id, bool oculta,
                          bool sobrescrita, QDateTime bloqueio) {
        ArquivoVisto a;
        a.origem = QLatin1String(origem);
        a.nome = *LeNomeArquivo(nome, QStringLiteral("BASE"), Qt::CaseSensitive);
        a.tamanho = tamanho;
        a.versao.id = QLatin1String(id);
        a.versao.oculta = oculta;
        a.versao.sobrescrita = sobrescrita;
        a.versao.bloqueadaAte = bloqueio;
        return a;
    };
    ArquivosVistos vistos;
    vistos.lugares = 2;
    vistos.arquivos = {copia("FTP", Novo, 1000, "", false, false, {}),
                       copia("S3", Novo, 40, "v-lixo", false, false, {}),
                       copia("S3", Novo, 1000, "v-original", false, true, ate),
                       copia("FTP", Antigo, 900, "", false, false, {}),
                       copia("S3", Antigo, 900, "v-antigo", true, false, ate)};
    const auto nomes = [](const QList<ArquivoVisto>& copias) {
        QStringList n;
        for (const ArquivoVisto& a : copias)
            n << NomeDaCopia(a);
        return n;
    };
    const auto linhas = [](const TDialogoBusca& d) {
        QStringList l;
        for (int i = 0; i < d.tabela->rowCount(); ++i) {
            if (d.tabela->isRowHidden(i))
                continue;
            QStringList colunas;
            for (int c = 0; c < d.tabela->columnCount(); ++c)
                colunas << d.tabela->item(i, c)->text();
            l << colunas.join(QLatin1Char('|'));
        }
        return l;
    };
    const QString bloqueio = QStringLiteral("bloqueado até ") + ate.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
    const QString novo = DataNovo, antigo = QStringLiteral("01/02/2024 09:30");
    const QString mil = TamanhoLegivel(1000), novecentos = TamanhoLegivel(900);

    TDialogoBusca d(vistos);
    EXPECT_EQ(linhas(d), (QStringList{QStringLiteral("FTP|%1|%2|%3|||").arg(Novo, novo, mil),
                                      QStringLiteral("S3|%1|%2|%3|||v-lixo").arg(Novo, novo, TamanhoLegivel(40)),
                                      QStringLiteral("S3|%1|%2|%3|%4|sobrescrito|v-original").arg(Novo, novo, mil, bloqueio),
                                      QStringLiteral("FTP|%1|%2|%3|||").arg(Antigo, antigo, novecentos),
                                      QStringLiteral("S3|%1|%2|%3|%4|oculto|v-antigo").arg(Antigo, antigo, novecentos, bloqueio)}));
    EXPECT_EQ(d.CbDestino->count(), 3);
    EXPECT_TRUE(d.BtBuscarIntegra->isDefault());

    const struct {
        const char* caso;
        QString destino;  // picked in the box; empty: all
        int linha;        // the row chosen (of the whole table); -1: the default button
        QStringList tentadas;
    } casos[] = {
        {"todas, a mais recente íntegra", {}, -1, nomes(vistos.arquivos)},
        {"só o S3", QStringLiteral("S3"), -1,
         nomes({vistos.arquivos[1], vistos.arquivos[2], vistos.arquivos[4]})},
        {"a versão original escolhida, no S3", QStringLiteral("S3"), 2, nomes({vistos.arquivos[2], vistos.arquivos[1]})},
        {"o antigo do FTP escolhido", {}, 3, nomes({vistos.arquivos[3], vistos.arquivos[4]})},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TDialogoBusca dialogo(vistos);
        if (!c.destino.isEmpty())
            dialogo.CbDestino->setCurrentIndex(dialogo.CbDestino->findText(c.destino));
        for (const QString& l : linhas(dialogo))
            EXPECT_TRUE(c.destino.isEmpty() || l.startsWith(c.destino + QLatin1Char('|'))) << l.toStdString();
        if (c.linha < 0) {
            dialogo.BtBuscarIntegra->click();
        } else {
            dialogo.tabela->selectRow(c.linha);
            dialogo.BtBuscarEscolhido->click();
        }
        EXPECT_EQ(dialogo.result(), int(QDialog::Accepted));
        EXPECT_EQ(nomes(dialogo.copiasATentar()), c.tentadas);
    }
}

}  // namespace
