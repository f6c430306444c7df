// The settings window's list of databases (offscreen): the databases of one
// CONFIG.ini in file order, the chosen one's values with Sistema's marked as
// inherited, a save that writes only that database's section, adding,
// duplicating, renaming and removing databases, archive names that would
// collide refused at save, and "Executar agora", the restore and the next run
// following the chosen database.
#include "Campos.h"
#include "Dialogos.h"
#include "Un_Principal.h"
#include "Un_Recupera.h"
#include "agendamento/Agendamento.h"
#include "apoio/Arquivos.h"
#include "ini/Bancos.h"
#include "ini/IniFile.h"
#include "core/ColisaoAoSalvar.h"
#include "core/ExecucaoAgora.h"
#include "janelas/PainelExecucao.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace {

const QString Verificar = QStringLiteral("&Verificar configuração.");
const QString Descartar = QStringLiteral("&Descartar alterações.");
const QString ContinuarEditando = QStringLiteral("&Continuar editando.");

class PrincipalBancos : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pasta = PastaTeste(dir) + QLatin1Char('/');
    QString arquivo = pasta + QStringLiteral("CONFIG.ini");
    QByteArray copias = (pasta + QStringLiteral("copias/")).toLocal8Bit();
    QByteArray copiasRH = (pasta + QStringLiteral("rh/")).toLocal8Bit();
    // Sistema and two further databases: FISCAL sets its database file and how
    // many archives it keeps, RH its database file and its own folder.
    QByteArray sistema = "[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=srv:\r\nOrigem=/dados/BASE.FDB\r\nDestino=" + copias
        + "\r\nCopias=7\r\n";
    QByteArray fiscal = "[Banco:FISCAL]\r\n; a nota do operador\r\nOrigem=/dados/FISCAL.FDB\r\nCopias=3\r\n";
    QByteArray rh = "[Banco:RH]\r\nOrigem=/dados/RH.FDB\r\nDestino=" + copiasRH + "\r\n";
    std::unique_ptr<TFm_Principal> janela;
    // What PedeNome answers, in turn; none left: the operator gives up.
    QStringList nomes;
    QStringList titulosPedidos;

    void SetUp() override
    {
        QApplication::setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(QDir().mkpath(QString::fromLocal8Bit(copias)));
        ASSERT_TRUE(QDir().mkpath(QString::fromLocal8Bit(copiasRH)));
        ASSERT_TRUE(GravaArquivo(arquivo, sistema + fiscal + rh));
    }

    void Abre(const ContextoZozedad& contexto)
    {
        janela = std::make_unique<TFm_Principal>(contexto);
        janela->PedeNome = [this](QWidget*, const QString& titulo, const QString&) -> std::optional<QString> {
            titulosPedidos << titulo;
            if (nomes.isEmpty())
                return std::nullopt;
            return nomes.takeFirst();
        };
        janela->show();
    }
    void Abre() { Abre(ContextoDaMaquina(pasta, arquivo)); }

    QStringList Lista() const
    {
        QStringList itens;
        for (int i = 0; i < janela->LstBancos->count(); ++i)
            itens << janela->LstBancos->item(i)->text();
        return itens;
    }
    QSpinBox* Copias() const { return qobject_cast<QSpinBox*>(janela->Campo(QLatin1StringView("Copias"))); }
    QByteArray Arquivo() const { return LeArquivo(arquivo); }
    // Saves and says what was shown (the window closes when the save went through).
    QStringList Salva(const QStringList& respostas = {})
    {
        RespondeDialogos dialogos(respostas);
        janela->BtSalvar->click();
        EXPECT_TRUE(dialogos.inesperados.isEmpty()) << dialogos.inesperados.join(u'|').toStdString();
        return dialogos.mensagens;
    }
};

// The list holds Sistema then each further database in file order; choosing
// one shows its own values as they are and Sistema's, for what it does not set,
// marked as inherited (and Origem, which a further database always sets, never).
TEST_F(PrincipalBancos, ListaEHeranca)
{
    Abre();
    EXPECT_EQ(Lista(), (QStringList{QStringLiteral("Sistema"), QStringLiteral("FISCAL"), QStringLiteral("RH")}));
    EXPECT_EQ(janela->LstBancos->currentRow(), 0);
    EXPECT_EQ(janela->BancoEscolhido(), QString());
    EXPECT_FALSE(janela->BtRenomearBanco->isEnabled());
    EXPECT_FALSE(janela->BtRemoverBanco->isEnabled());

    struct Caso {
        const char* banco;
        const char* chave;
        QString valor;
        bool herdado;
    };
    const QString destino = QString::fromLocal8Bit(copias), destinoRH = QString::fromLocal8Bit(copiasRH);
    const Caso casos[] = {
        {"Sistema", "Origem", QStringLiteral("/dados/BASE.FDB"), false},
        {"Sistema", "Destino", destino, false},
        {"Sistema", "Copias", QStringLiteral("7"), false},
        {"FISCAL", "Origem", QStringLiteral("/dados/FISCAL.FDB"), false},
        {"FISCAL", "Copias", QStringLiteral("3"), false},
        {"FISCAL", "Destino", destino, true},
        {"FISCAL", "Host", QStringLiteral("srv:"), true},
        {"RH", "Destino", destinoRH, false},
        {"RH", "Copias", QStringLiteral("7"), true},
        {"RH", "GBAK", QStringLiteral("/usr/bin/gbak"), true},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(janela->EscolheBanco(QString::fromLatin1(c.banco))) << c.banco;
        EXPECT_EQ(janela->BancoEscolhido(), BancoDoNome(QString::fromLatin1(c.banco)));
        const QLatin1StringView chave(c.chave);
        const QString mostrado = std::strcmp(c.chave, "Copias") == 0 ? QString::number(Copias()->value()) : Edit(*janela, c.chave)->text();
        EXPECT_EQ(mostrado, c.valor) << c.banco << ' ' << c.chave;
        EXPECT_EQ(janela->Herdado(chave), c.herdado) << c.banco << ' ' << c.chave;
        EXPECT_EQ(janela->Campo(chave)->toolTip().contains(QStringLiteral("herdado de Sistema")), c.herdado)
            << c.banco << ' ' << c.chave;
    }
    EXPECT_TRUE(janela->BtRenomearBanco->isEnabled());
    EXPECT_FALSE(janela->HaAlteracoes()) << "choosing is no edit";
    EXPECT_EQ(Arquivo(), sistema + fiscal + rh);
}

// Saving a further database writes its own keys only, in its section: a key it
// inherited and the operator changed becomes its own, one given back to Sistema
// goes, and Sistema's bytes and the other database's stay as they were.
TEST_F(PrincipalBancos, GravarSoASecaoDaBase)
{
    Abre();
    ASSERT_TRUE(janela->EscolheBanco(QStringLiteral("fiscal")));
    Edit(*janela, "Host")->setText(QStringLiteral("outro:"));
    EXPECT_FALSE(janela->Herdado(QLatin1StringView("Host")));
    janela->HerdaDeSistema(QLatin1StringView("Copias"));
    EXPECT_TRUE(janela->Herdado(QLatin1StringView("Copias")));
    EXPECT_EQ(Copias()->value(), 7) << "Sistema's value shown again";
    janela->HerdaDeSistema(QLatin1StringView("Origem"));
    EXPECT_FALSE(janela->Herdado(QLatin1StringView("Origem"))) << "a further database's file is always its own";
    EXPECT_TRUE(janela->HaAlteracoes());

    EXPECT_EQ(Salva(), QStringList());
    EXPECT_FALSE(janela->isVisible());
    const QByteArray depois = Arquivo();
    EXPECT_TRUE(depois.startsWith(sistema)) << depois.constData();
    EXPECT_TRUE(depois.endsWith(rh)) << depois.constData();
    using Valores = QList<std::pair<QByteArray, QByteArray>>;
    EXPECT_EQ(TIniLido(arquivo).ReadSectionValues("Banco:FISCAL"),
              (Valores{{"Host", "outro:"}, {"Origem", "/dados/FISCAL.FDB"}}));
    const Configuracao lida = LeConfiguracao({arquivo, QStringLiteral("FISCAL")});
    EXPECT_EQ(lida.Copias, 7);
    EXPECT_EQ(lida.Destino, QString::fromLocal8Bit(copias));
}

// Leaving a database with edits not saved asks: keeping on editing keeps the
// database and every edit; letting them go shows the other one, and nothing was
// written either way. Sistema's edits are asked about the same way.
TEST_F(PrincipalBancos, TrocarDeBaseNaoPerdeEdicoes)
{
    Abre();
    for (const QString& banco : {QStringLiteral("FISCAL"), QString()}) {
        ASSERT_TRUE(janela->EscolheBanco(NomeExibidoDoBanco(banco)));
        Edit(*janela, "Host")->setText(QStringLiteral("editado:"));
        {
            RespondeDialogos dialogos({ContinuarEditando});
            EXPECT_FALSE(janela->EscolheBanco(QStringLiteral("RH")));
            EXPECT_EQ(dialogos.mensagens,
                      QStringList{QStringLiteral("As alterações da base %1 ainda não foram salvas.").arg(NomeExibidoDoBanco(banco))});
        }
        EXPECT_EQ(janela->BancoEscolhido(), banco);
        EXPECT_EQ(janela->LstBancos->currentItem()->text(), NomeExibidoDoBanco(banco));
        EXPECT_EQ(Edit(*janela, "Host")->text(), QStringLiteral("editado:"));
        {
            RespondeDialogos dialogos({Descartar});
            EXPECT_TRUE(janela->EscolheBanco(QStringLiteral("RH")));
            EXPECT_EQ(dialogos.mensagens.size(), 1);
        }
        EXPECT_EQ(Edit(*janela, "Host")->text(), QStringLiteral("srv:"));
        EXPECT_TRUE(janela->Herdado(QLatin1StringView("Host")));
        EXPECT_EQ(Arquivo(), sistema + fiscal + rh);
    }
}

// Adding: the name is asked until it is sound and unused; the new database
// shows Sistema's values, inherited, with only its database file to fill in,
// and is written at save, after the others, with that key alone.
TEST_F(PrincipalBancos, AdicionarBase)
{
    Abre();
    nomes = {QStringLiteral("Sistema"), QStringLiteral("fiscal"), QStringLiteral("Fo lha"), QStringLiteral(" FOLHA ")};
    {
        RespondeDialogos dialogos({Verificar, Verificar, Verificar});
        janela->BtAdicionarBanco->click();
        ASSERT_EQ(dialogos.mensagens.size(), 3) << dialogos.mensagens.join(u'|').toStdString();
        EXPECT_EQ(dialogos.mensagens[0], RecusaNomeDeBanco(QStringLiteral("Sistema"))->texto());
        EXPECT_EQ(dialogos.mensagens[1], QStringLiteral("Já existe uma base chamada FISCAL."));
        EXPECT_EQ(dialogos.mensagens[2], RecusaNomeDeBanco(QStringLiteral("Fo lha"))->texto());
    }
    EXPECT_EQ(Lista().value(3), QStringLiteral("FOLHA"));
    EXPECT_EQ(janela->BancoEscolhido(), QStringLiteral("FOLHA"));
    EXPECT_EQ(Edit(*janela, "Origem")->text(), QString());
    EXPECT_FALSE(janela->Herdado(QLatin1StringView("Origem")));
    EXPECT_TRUE(janela->Herdado(QLatin1StringView("Destino")));
    EXPECT_EQ(Copias()->value(), 7);
    EXPECT_EQ(Arquivo(), sistema + fiscal + rh) << "nothing written before the save";

    // Without its database file it is refused, as any save without one.
    const QStringList recusa = Salva({Verificar});
    ASSERT_EQ(recusa.size(), 1);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(Arquivo(), sistema + fiscal + rh);

    Edit(*janela, "Origem")->setText(QStringLiteral("/dados/FOLHA.FDB"));
    EXPECT_EQ(Salva(), QStringList());
    EXPECT_EQ(Arquivo(), sistema + fiscal + rh + "[Banco:FOLHA]\r\nOrigem=/dados/FOLHA.FDB\r\n");
    EXPECT_EQ(BancosDoArquivo(arquivo).value(3), QStringLiteral("FOLHA"));
}

// Giving up the name adds nothing; a database added and then left is dropped
// after asking, and the list is the file's again.
TEST_F(PrincipalBancos, BaseNovaDeixadaEDescartada)
{
    Abre();
    janela->BtAdicionarBanco->click();
    EXPECT_EQ(Lista().size(), 3);
    nomes = {QStringLiteral("NOVA")};
    janela->BtAdicionarBanco->click();
    ASSERT_EQ(Lista().size(), 4);
    {
        RespondeDialogos dialogos({Descartar});
        EXPECT_TRUE(janela->EscolheBanco(QStringLiteral("RH")));
        EXPECT_EQ(dialogos.mensagens, QStringList{QStringLiteral("A base NOVA ainda não foi salva: deixá-la agora a descarta.")});
    }
    EXPECT_EQ(Lista(), (QStringList{QStringLiteral("Sistema"), QStringLiteral("FISCAL"), QStringLiteral("RH")}));
    EXPECT_EQ(Arquivo(), sistema + fiscal + rh);
}

// Duplicating copies the chosen database's own keys under the new name; its
// archives would share names with the original's, so the save refuses until
// its database file changes, then writes exactly those keys.
TEST_F(PrincipalBancos, DuplicarBase)
{
    Abre();
    ASSERT_TRUE(janela->EscolheBanco(QStringLiteral("FISCAL")));
    nomes = {QStringLiteral("FISCAL2")};
    janela->BtDuplicarBanco->click();
    EXPECT_EQ(titulosPedidos, QStringList{QStringLiteral("Duplicar base FISCAL")});
    EXPECT_EQ(janela->BancoEscolhido(), QStringLiteral("FISCAL2"));
    EXPECT_EQ(Edit(*janela, "Origem")->text(), QStringLiteral("/dados/FISCAL.FDB"));
    EXPECT_EQ(Copias()->value(), 3);
    EXPECT_FALSE(janela->Herdado(QLatin1StringView("Copias")));
    EXPECT_TRUE(janela->Herdado(QLatin1StringView("Destino")));

    const QStringList recusa = Salva({Verificar});
    ASSERT_EQ(recusa.size(), 1);
    EXPECT_TRUE(recusa.first().contains(QStringLiteral("As bases \"FISCAL\" e \"FISCAL2\" gravariam arquivos de mesmo nome")))
        << recusa.first().toStdString();
    EXPECT_EQ(Arquivo(), sistema + fiscal + rh);

    Edit(*janela, "Origem")->setText(QStringLiteral("/dados/FISCAL2.FDB"));
    EXPECT_EQ(Salva(), QStringList());
    EXPECT_EQ(Arquivo(), sistema + fiscal + rh + "[Banco:FISCAL2]\r\nOrigem=/dados/FISCAL2.FDB\r\nCopias=3\r\n");
}

// Renaming changes the section's header alone (its comment and keys stay);
// removing takes the section away after asking, and leaves the database's
// archives where they are. Sistema can be neither.
TEST_F(PrincipalBancos, RenomearERemover)
{
    Abre();
    janela->RenomeiaBanco();
    janela->RemoveBanco();
    EXPECT_TRUE(titulosPedidos.isEmpty());
    EXPECT_EQ(Arquivo(), sistema + fiscal + rh);

    ASSERT_TRUE(janela->EscolheBanco(QStringLiteral("FISCAL")));
    Edit(*janela, "Host")->setText(QStringLiteral("editado:"));
    nomes = {QStringLiteral("RH"), QStringLiteral("Contabil")};
    {
        RespondeDialogos dialogos({Verificar});
        janela->BtRenomearBanco->click();
        EXPECT_EQ(dialogos.mensagens, QStringList{QStringLiteral("Já existe uma base chamada RH.")});
    }
    QByteArray renomeado = fiscal;
    renomeado.replace("[Banco:FISCAL]", "[Banco:Contabil]");
    EXPECT_EQ(Arquivo(), sistema + renomeado + rh);
    EXPECT_EQ(Lista(), (QStringList{QStringLiteral("Sistema"), QStringLiteral("Contabil"), QStringLiteral("RH")}));
    EXPECT_EQ(janela->BancoEscolhido(), QStringLiteral("Contabil"));
    EXPECT_EQ(Edit(*janela, "Host")->text(), QStringLiteral("editado:")) << "the edit stays, of the same database";
    // Only the case of its name: the same database.
    nomes = {QStringLiteral("CONTABIL")};
    janela->BtRenomearBanco->click();
    renomeado.replace("[Banco:Contabil]", "[Banco:CONTABIL]");
    EXPECT_EQ(Arquivo(), sistema + renomeado + rh);

    const QString arquivoRH = QString::fromLocal8Bit(copiasRH) + QStringLiteral("RH-01-12-2026-0230.bkp.zip");
    ASSERT_TRUE(GravaArquivo(arquivoRH, "zip"));
    {
        RespondeDialogos dialogos({Descartar});
        ASSERT_TRUE(janela->EscolheBanco(QStringLiteral("RH")));
    }
    {
        RespondeDialogos dialogos({QStringLiteral("&Manter a base.")});
        janela->BtRemoverBanco->click();
        ASSERT_EQ(dialogos.mensagens.size(), 1);
        EXPECT_TRUE(dialogos.mensagens.first().contains(QStringLiteral("os arquivos de backup desta base e as cópias nos servidores são mantidos")))
            << dialogos.mensagens.first().toStdString();
    }
    EXPECT_EQ(Arquivo(), sistema + renomeado + rh);
    {
        RespondeDialogos dialogos({QStringLiteral("&Remover a base.")});
        janela->BtRemoverBanco->click();
    }
    EXPECT_EQ(Arquivo(), sistema + renomeado);
    EXPECT_EQ(Lista(), (QStringList{QStringLiteral("Sistema"), QStringLiteral("CONTABIL")}));
    EXPECT_EQ(janela->BancoEscolhido(), QString());
    EXPECT_EQ(LeArquivo(arquivoRH), "zip");
}

// Archive names that would collide are refused at save with the sentence that
// says why, whichever database is saved; nothing is written and the window
// stays with what was typed.
TEST_F(PrincipalBancos, ColisaoRecusadaAoSalvar)
{
    const QString pastaRH = QString::fromLocal8Bit(copiasRH);
    struct Caso {
        const char* nome;
        const char* banco;
        QList<std::pair<const char*, QString>> edicoes;
        const char* frase;
    };
    const Caso casos[] = {
        {"a further database given Sistema's file name, in the folder it inherits", "FISCAL",
         {{"Origem", QStringLiteral("/outros/BASE.FDB")}}, "As bases principal (seção [Sistema]) e \"FISCAL\" gravariam arquivos de mesmo nome"},
        {"Sistema given a further database's file name and folder", "Sistema",
         {{"Origem", QStringLiteral("/outros/RH.FDB")}, {"Destino", pastaRH}}, "As bases principal (seção [Sistema]) e \"RH\" gravariam"},
        {"a further database given another's file name and folder", "FISCAL",
         {{"Destino", pastaRH}, {"Origem", QStringLiteral("/fiscal/RH.FDB")}}, "As bases \"FISCAL\" e \"RH\" gravariam"},
    };
    for (const Caso& c : casos) {
        Abre();
        ASSERT_TRUE(janela->EscolheBanco(QString::fromLatin1(c.banco))) << c.nome;
        for (const auto& [chave, valor] : c.edicoes)
            Edit(*janela, chave)->setText(valor);
        const QStringList mensagens = Salva({Verificar});
        ASSERT_EQ(mensagens.size(), 1) << c.nome;
        EXPECT_TRUE(mensagens.first().startsWith(QString::fromUtf8(c.frase))) << c.nome << ": " << mensagens.first().toStdString();
        EXPECT_TRUE(janela->isVisible()) << c.nome;
        for (const auto& [chave, valor] : c.edicoes)
            EXPECT_EQ(Edit(*janela, chave)->text(), valor) << c.nome;
        EXPECT_EQ(Arquivo(), sistema + fiscal + rh) << c.nome;
        janela.reset();
    }
}

// "Executar agora", the next run's line and the restore follow the chosen
// database: the runner is asked for that database by name ("Sistema" for the
// first), and a database not saved yet is not run at all (the run reads the
// file, which does not hold it). The process runner only notes what it is asked
// to start: the runner's own handling of --banco is tested with the runner.
TEST_F(PrincipalBancos, ExecucaoProximaERestauracaoDaBaseEscolhida)
{
    ASSERT_TRUE(GravaArquivo(pasta + QStringLiteral("Vaultrun"), "#!/bin/sh\n"));
    ASSERT_TRUE(QFile::setPermissions(pasta + QStringLiteral("Vaultrun"), QFile::ReadOwner | QFile::ExeOwner));
    ContextoZozedad contexto = ContextoDaMaquina(pasta, arquivo);
    auto pedidos = std::make_shared<QList<QStringList>>();
    auto trava = std::make_shared<QMutex>();
    contexto.executor = [pedidos, trava](const PedidoProcesso& p) {
        const QMutexLocker travado(trava.get());
        pedidos->append(p.argumentos);
        ResultadoProcesso r;
        r.motivoNaoIniciado = QStringLiteral("só anotado");
        return r;
    };
    contexto.proximaExecucao = [](const QString& banco) {
        return banco == QLatin1String("RH") ? QString() : QStringLiteral("15/12/2026 02:30 (%1)").arg(NomeExibidoDoBanco(banco));
    };
    Abre(contexto);

    struct Caso {
        const char* banco;
        const char* proxima;  // null: none known, the line hidden
    };
    for (const Caso c : {Caso{"FISCAL", "Próxima execução: 15/12/2026 02:30 (FISCAL)"}, Caso{"RH", nullptr},
                         Caso{"Sistema", "Próxima execução: 15/12/2026 02:30 (Sistema)"}}) {
        const QString banco = QString::fromLatin1(c.banco);
        ASSERT_TRUE(janela->EscolheBanco(banco));
        EXPECT_EQ(janela->LbProximaExecucao->isVisible(), c.proxima != nullptr) << c.banco;
        if (c.proxima) {
            EXPECT_EQ(janela->LbProximaExecucao->text(), QString::fromUtf8(c.proxima));
        }
        pedidos->clear();
        bool recusada = false;
        QMetaObject::Connection ligacao = QObject::connect(janela->PainelExecucao->Execucao, &ExecucaoAgora::recusada,
                                                           [&recusada] { recusada = true; });
        janela->PainelExecucao->BtExecutarAgora->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return recusada; }, 10000)) << c.banco;
        QObject::disconnect(ligacao);
        const QMutexLocker travado(trava.get());
        EXPECT_EQ(*pedidos, (QList<QStringList>{{QStringLiteral("--sem-janela"), QStringLiteral("--json"),
                                                 QStringLiteral("--banco"), banco}}))
            << c.banco;
    }

    // The restore window gets the chosen database's settings: its file, and
    // the folder it inherits.
    ASSERT_TRUE(janela->EscolheBanco(QStringLiteral("FISCAL")));
    {
        RespondeDialogos dialogos({QStringLiteral("&Ok, entendi.")});
        janela->BtRestaurar->click();
    }
    EXPECT_EQ(janela->Fm_Recupera->FeBase->text(), QStringLiteral("/dados/FISCAL.FDB"));
    EXPECT_EQ(janela->Fm_Recupera->FeBackup->InitialDir, QString::fromLocal8Bit(copias));
    janela->Fm_Recupera->close();

    nomes = {QStringLiteral("NOVA")};
    janela->BtAdicionarBanco->click();
    EXPECT_FALSE(janela->LbProximaExecucao->isVisible());
    pedidos->clear();
    janela->PainelExecucao->BtExecutarAgora->click();
    EXPECT_EQ(janela->PainelExecucao->LbExecucao->text(),
              QStringLiteral("A base NOVA ainda não foi salva: salve as configurações antes de executar o backup."));
    EXPECT_TRUE(janela->PainelExecucao->BtExecutarAgora->isEnabled());
    EXPECT_TRUE(pedidos->isEmpty());
}

// The save's check alone, over the file: what it refuses and what it leaves to
// the databases that already collided.
TEST(ColisaoAoSalvarArquivo, SoAsQueOSalvarCausa)
{
    QTemporaryDir dir;
    const QString pasta = PastaTeste(dir) + QLatin1Char('/');
    const QString arquivo = pasta + QStringLiteral("CONFIG.ini");
    // X1 and X2 have one file name; X1 keeps its archives in /um/, X2 in
    // Sistema's /zero/. Y1 and Y2 already collide, in /dois/.
    ASSERT_TRUE(GravaArquivo(arquivo,
                             "[Sistema]\r\nOrigem=/d/BASE.FDB\r\nDestino=/zero/\r\n"
                             "[Banco:X1]\r\nOrigem=/a/X.FDB\r\nDestino=/um/\r\n"
                             "[Banco:X2]\r\nOrigem=/b/X.FDB\r\n"
                             "[Banco:Y1]\r\nOrigem=/a/Y.FDB\r\nDestino=/dois/\r\n"
                             "[Banco:Y2]\r\nOrigem=/b/Y.FDB\r\nDestino=/dois/\r\n"));
    const auto Sistema = [&](const QString& destino) {
        Configuracao c = LeConfiguracao(arquivo);
        c.Destino = destino;
        return c;
    };
    const auto Banco = [&](const QString& banco, const QString& origem) {
        Configuracao c = LeConfiguracao({arquivo, banco});
        c.Origem = origem;
        return c;
    };
    struct Caso {
        const char* nome;
        Configuracao valores;
        const char* recusa;  // null: saved
    };
    const Caso casos[] = {
        {"Sistema unchanged: Y1 and Y2 are theirs to fix", Sistema(QStringLiteral("/zero/")), nullptr},
        {"Sistema's folder made X1's: X2 inherits it", Sistema(QStringLiteral("/um/")), "As bases \"X1\" e \"X2\""},
        {"a further database given another's file name, in its own folder", Banco(QStringLiteral("X1"), QStringLiteral("/c/Y.FDB")),
         nullptr},
        {"Y1 saved while it collides", Banco(QStringLiteral("Y1"), QStringLiteral("/a/Y.FDB")), "As bases \"Y1\" e \"Y2\""},
        {"a new database into Sistema's name and folder", Banco(QStringLiteral("NOVA"), QStringLiteral("/n/BASE.FDB")),
         "As bases principal (seção [Sistema]) e \"NOVA\""},
    };
    for (const Caso& c : casos) {
        Configuracao valores = c.valores;
        NormalizaConfiguracao(valores);
        const std::optional<Falha> recusa = ColisaoAoSalvar(arquivo, pasta, valores);
        EXPECT_EQ(recusa.has_value(), c.recusa != nullptr) << c.nome << (recusa ? ": " + recusa->texto().toStdString() : "");
        if (recusa && c.recusa) {
            EXPECT_TRUE(recusa->texto().startsWith(QString::fromUtf8(c.recusa))) << c.nome << ": " << recusa->texto().toStdString();
        }
    }
}

}  // namespace

// A save that changes a database's times or its points' interval puts the
// schedule into effect and says so: on this hand install, the crontab lines
// with the new time or interval; a save that leaves every schedule as it was
// schedules nothing and shows nothing.
TEST_F(PrincipalBancos, SalvarHorarioAplicaOAgendamento)
{
    ContextoZozedad contexto = ContextoDaMaquina(pasta, arquivo);
    auto aplicados = std::make_shared<int>(0);
    contexto.agenda = [this, aplicados] {
        ++*aplicados;
        return AplicaAgendamento(arquivo, pasta, RodaProcesso);
    };
    struct Caso {
        const char* rotulo;
        const char* chave;
        const char* valor;
        QStringList respostas;  // the schedule's dialog, when it comes
        const char* linha;      // the crontab line it shows
    };
    const Caso casos[] = {
        {"another key: no schedule", "Host", "outro:", {}, nullptr},
        {"a further database's time", "Horario", "04:15", {QStringLiteral("&OK")}, "15 4 * * * "},
        {"the same time again", "Horario", "4:15", {}, nullptr},
        {"a further database's points", "Incremental", "30", {QStringLiteral("&OK")}, "*/30 * * * * "},
        {"the same interval again", "Incremental", "30", {}, nullptr},
    };
    int esperados = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.rotulo);
        Abre(contexto);
        ASSERT_TRUE(janela->EscolheBanco(QStringLiteral("FISCAL")));
        if (auto* numero = qobject_cast<QSpinBox*>(janela->Campo(QLatin1StringView(c.chave))))
            numero->setValue(QString::fromUtf8(c.valor).toInt());
        else
            Edit(*janela, c.chave)->setText(QString::fromUtf8(c.valor));
        const QStringList mensagens = Salva(c.respostas);
        esperados += c.respostas.isEmpty() ? 0 : 1;
        EXPECT_EQ(*aplicados, esperados);
        if (!c.respostas.isEmpty()) {
            ASSERT_EQ(mensagens.size(), 1);
            const qsizetype linha = mensagens[0].indexOf(QString::fromUtf8(c.linha));
            EXPECT_GE(linha, 0) << mensagens[0].toStdString();
            static const QRegularExpression fimDeLinha(QStringLiteral("[\r\n]"));
            EXPECT_TRUE(mensagens[0].mid(linha).section(fimDeLinha, 0, 0).contains(QStringLiteral("--banco FISCAL")))
                << mensagens[0].toStdString();
        }
    }
}
