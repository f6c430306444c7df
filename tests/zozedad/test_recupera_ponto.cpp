// The restore window's time line of recovery points, against the real Firebird
// server and its real gbak, nbackup and gfix: the moments of the backups'
// folder shown by day (full archives and points told apart, older days left
// out), and the one chosen restored through the same guarded restore, its rows
// counted after.
#include "Dialogos.h"
#include "PontosDeTeste.h"
#include "Un_Recupera.h"
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/RestauracaoNoFirebird.h"
#include "janelas/LinhaDoTempo.h"
#include "plataforma/Plataforma.h"
#include "restauracao/Restauracao.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString Sim = QStringLiteral("&SIM, processar arquivo.");
constexpr int LinhasAtuais = 40;

// `cfg`: what the settings window's boxes hold.
class RecuperaPonto : public RestauracaoNoFirebird {
protected:
    static inline std::unique_ptr<PontosDeTeste> pontos;
    static void SetUpTestSuite() { pontos = FazPontosDeTeste(); }
    static void TearDownTestSuite() { pontos.reset(); }

    std::unique_ptr<TFm_Recupera> janela;

    void SetUp() override
    {
        ASSERT_TRUE(pontos->ok());
        QApplication::setQuitOnLastWindowClosed(false);
        ASSERT_NO_FATAL_FAILURE(PreparaRestauracao(LinhasAtuais, SenhaZip));
        for (const QString& n : {pontos->completo, pontos->zero, pontos->umA, pontos->umB})
            ASSERT_TRUE(QFile::copy(pontos->caminho(n), destino + QLatin1Char('/') + n));
        // A full archive of three weeks before: restorable, but no day of the line.
        ASSERT_TRUE(QFile::copy(pontos->caminho(pontos->completo),
                                destino + QLatin1Char('/') + NomeArquivoBackup(QStringLiteral("BASE"), Em(2).addDays(-21))));
        janela = std::make_unique<TFm_Recupera>([this] { return cfg; }, pasta);
    }

    void Espera(void (TFm_Recupera::*sinal)())
    {
        QEventLoop laco;
        QObject::connect(janela.get(), sinal, &laco, &QEventLoop::quit);
        laco.exec();
    }
};

// The folder's moments by day, newest first: the full archive bold and called
// so, the points with their level and how many files they need; the moment
// chosen (the 14:00 point) named in the last warning with its files, restored
// to exactly its rows, nothing of it left behind.
TEST_F(RecuperaPonto, LinhaDoTempoMostraOsPontosERestauraOEscolhido)
{
    TFm_Recupera& r = *janela;
    r.show();
    r.CbOrigemPontos->setCurrentIndex(0);
    r.BtPontos->click();
    Espera(&TFm_Recupera::pontosMostrados);

    QTreeWidget* linha = r.LstPontos;
    ASSERT_EQ(linha->topLevelItemCount(), 1) << "the day three weeks before is not on the line";
    QTreeWidgetItem* dia = linha->topLevelItem(0);
    EXPECT_TRUE(dia->text(0).startsWith(QStringLiteral("13/12/2026"))) << dia->text(0).toStdString();
    const struct {
        const char* hora;
        const char* tipo;
        bool negrito;
    } esperados[] = {
        {"15:00", "ponto nível 1 (2 arquivos)", false},
        {"14:00", "ponto nível 1 (2 arquivos)", false},
        {"03:00", "ponto nível 0 (1 arquivo)", false},
        {"02:00", "backup completo", true},
    };
    ASSERT_EQ(dia->childCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(esperados[i].hora);
        const QTreeWidgetItem* item = dia->child(i);
        EXPECT_EQ(item->text(0), QString::fromLatin1(esperados[i].hora));
        EXPECT_EQ(item->text(1), QString::fromUtf8(esperados[i].tipo));
        EXPECT_EQ(item->text(2), QStringLiteral("pasta de backups"));
        EXPECT_EQ(item->font(0).bold(), esperados[i].negrito);
    }
    EXPECT_FALSE(r.BtRestaurarPonto->isEnabled()) << "nothing chosen yet";
    linha->setCurrentItem(dia);
    EXPECT_FALSE(r.BtRestaurarPonto->isEnabled()) << "a day is no moment";
    linha->setCurrentItem(dia->child(1));
    ASSERT_TRUE(r.BtRestaurarPonto->isEnabled());

    RespondeDialogos dialogos({Sim});
    r.BtRestaurarPonto->click();
    if (r.restaurando())
        Espera(&TFm_Recupera::restauracaoTerminada);
    EXPECT_TRUE(dialogos.inesperados.isEmpty()) << dialogos.inesperados.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(dialogos.mensagens.isEmpty());
    EXPECT_TRUE(dialogos.mensagens.first().contains(pontos->zero + QStringLiteral(" + ") + pontos->umA))
        << dialogos.mensagens.first().toStdString();
    EXPECT_TRUE(dialogos.mensagens.first().contains(QStringLiteral("13/12/2026 14:00")));
    EXPECT_EQ(r.LbCopia->text(), QStringLiteral("[ Backup Restaurado. ]")) << r.LbMotivo->text().toStdString();
    EXPECT_EQ(ContaClientes(banco), 22);
    EXPECT_TRUE(ConteudoPasta(pasta + QStringLiteral("Restaura")).isEmpty());
    EXPECT_FALSE(QFile::exists(BancoProvisorio(banco)));
}

}  // namespace
