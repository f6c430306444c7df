#include "Fm_Executa.h"

#include "ExecucaoBackup.h"
#include "ImpressoraJanela.h"
#include "Notificador.h"
#include "nucleo/Trabalho.h"
#include "nucleo/Versao.h"
#include "progresso/SaidaProgresso.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace {
const QString EnderecoFabricante = QStringLiteral("www.vaultrun.com.br");
}

TFm_Executa::TFm_Executa(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Fm_Executa"));
    setWindowTitle(QStringLiteral("Backup - ") + EnderecoFabricante);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(528, 81);
    CentraNaTela();
    QFont fonte(QStringLiteral("MS Sans Serif"));
    fonte.setPixelSize(13);
    setFont(fonte);
    setAutoFillBackground(true);

    LbCopia = new QLabel(QStringLiteral("[ Copiando... Aguarde ]"), this);
    LbCopia->setObjectName(QStringLiteral("LbCopia"));
    LbCopia->move(12, 13);
    QFont negrito = fonte;
    negrito.setBold(true);
    negrito.setPixelSize(16);
    LbCopia->setFont(negrito);
    LbCopia->setStyleSheet(QStringLiteral("color: green;"));
    LbCopia->adjustSize();
    LbCopia->hide();

    barraProgresso = new QProgressBar(this);
    barraProgresso->setObjectName(QStringLiteral("barraProgresso"));
    barraProgresso->setGeometry(12, 40, 497, 21);
    barraProgresso->setTextVisible(true);
    barraProgresso->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: rgb(64, 128, 128); }"));
    barraProgresso->setValue(0);
    barraProgresso->hide();

    LbPrevisao = new QLabel(this);
    LbPrevisao->setObjectName(QStringLiteral("LbPrevisao"));
    LbPrevisao->move(12, 64);
    LbPrevisao->hide();

    impressora_ = std::make_unique<ImpressoraJanela>(LbCopia, barraProgresso, LbPrevisao);
    sinais_ = std::make_unique<ProgressoEmSinais>(impressora_.get());
    saidas_ = std::make_unique<SaidasProgresso>();
    saidas_->acrescenta(sinais_.get());
    FormCreate();
}

TFm_Executa::~TFm_Executa() = default;

void TFm_Executa::defineExecucao(QString pastaPrograma, QString arquivoConfig, QList<Notificador*> notificadores,
                                 SaidaProgresso* eco)
{
    pastaPrograma_ = std::move(pastaPrograma);
    arquivoConfig_ = std::move(arquivoConfig);
    notificadores_ = std::move(notificadores);
    // Without a display the stage texts go to standard error straight from the
    // run's thread, so they come out in order with its outcome line.
    if (eco)
        saidas_->acrescenta(eco);
}

void TFm_Executa::CentraNaTela()
{
    // The primary screen, as a scheduled program's window opens there.
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        const QRect area = tela->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void TFm_Executa::FormCreate()
{
    // The version --version tells, not the binary's date: a copied or
    // repackaged file gets a new date and is still the same program.
    setWindowTitle(windowTitle() + QStringLiteral(" - v.") + VersaoDoPrograma());
    Iniciado = false;
}

bool TFm_Executa::event(QEvent* e)
{
    const bool tratado = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return tratado;
}

void TFm_Executa::FormActivate()
{
    if (!Iniciado)
        ExecutaBackup();
}

void TFm_Executa::EscondeProgresso()
{
    barraProgresso->setVisible(false);
    LbPrevisao->setVisible(false);
    LbCopia->setVisible(false);
    barraProgresso->setValue(0);
    LbPrevisao->clear();
}

void TFm_Executa::ExecutaBackup()
{
    showMinimized();
    Iniciado = true;

    // Delivered on the window thread, after the last progress signal.
    IniciaTrabalho(
        this, [this] { return ::ExecutaBackup({pastaPrograma_, arquivoConfig_, *saidas_, notificadores_}); },
        [this](FimTrabalho<Desfecho> fim) {
            desfecho_ = std::move(fim.valor);
            erro_ = fim.erro;
            Conclui();
        });
}

void TFm_Executa::Conclui()
{
    EscondeProgresso();
    // An error no stage caught reaches the crash reporter from here, on the window
    // thread. (A notifier's own failure is not one: the run reports it itself.)
    if (erro_)
        std::rethrow_exception(std::exchange(erro_, nullptr));
    // The loop ends once control is back in it; a failed run ends with code 1 so
    // a scheduler can tell.
    QCoreApplication::exit(desfecho_ ? desfecho_->codigoSaida() : 1);
}
