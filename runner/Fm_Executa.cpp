#include "Fm_Executa.h"

#include "ImpressoraJanela.h"
#include "TrabalhoBackup.h"
#include "nucleo/Versao.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QString EnderecoFabricante = QStringLiteral("www.vaultrun.com.br");

// A text or gauge that comes and goes during the run keeps its row, so the
// others do not jump up and down with it.
template <class Controle>
Controle* GuardaLugar(Controle* controle)
{
    QSizePolicy politica = controle->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    controle->setSizePolicy(politica);
    controle->hide();
    return controle;
}
}

TFm_Executa::TFm_Executa(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Fm_Executa"));
    setWindowTitle(QStringLiteral("Backup - ") + EnderecoFabricante);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont fonte(QStringLiteral("MS Sans Serif"));
    fonte.setPixelSize(13);
    setFont(fonte);
    setAutoFillBackground(true);

    LbCopia = new QLabel(QStringLiteral("[ Copiando... Aguarde ]"), this);
    LbCopia->setObjectName(QStringLiteral("LbCopia"));
    QFont negrito = fonte;
    negrito.setBold(true);
    negrito.setPixelSize(16);
    LbCopia->setFont(negrito);
    LbCopia->setStyleSheet(QStringLiteral("color: green;"));

    barraProgresso = new QProgressBar(this);
    barraProgresso->setObjectName(QStringLiteral("barraProgresso"));
    barraProgresso->setFixedHeight(21);
    barraProgresso->setTextVisible(true);
    barraProgresso->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: rgb(64, 128, 128); }"));
    barraProgresso->setValue(0);

    LbPrevisao = new QLabel(this);
    LbPrevisao->setObjectName(QStringLiteral("LbPrevisao"));

    // The stage above the gauge, the transfer's estimate below it, on the
    // window's fixed client area.
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(12, 8, 19, 2);
    coluna->setSpacing(3);
    coluna->addWidget(GuardaLugar(LbCopia));
    coluna->addWidget(GuardaLugar(barraProgresso));
    coluna->addWidget(GuardaLugar(LbPrevisao));
    coluna->addStretch();
    setFixedSize(528, 81);
    CentraNaTela();

    impressora_ = std::make_unique<ImpressoraJanela>(LbCopia, barraProgresso, LbPrevisao);
    FormCreate();
}

TFm_Executa::~TFm_Executa() = default;

void TFm_Executa::acompanha(const TrabalhoBackup& trabalho)
{
    // Queued: the progress is emitted on the run's thread and must reach the
    // widgets on this one.
    connect(&trabalho, &TrabalhoBackup::etapa, impressora_.get(), &ImpressoraJanela::etapa, Qt::QueuedConnection);
    connect(&trabalho, &TrabalhoBackup::tempo, impressora_.get(), &ImpressoraJanela::tempo, Qt::QueuedConnection);
    connect(&trabalho, &TrabalhoBackup::bytes, impressora_.get(), &ImpressoraJanela::bytes, Qt::QueuedConnection);
    connect(&trabalho, &TrabalhoBackup::iniciado, this, &QWidget::showMinimized);
    connect(&trabalho, &TrabalhoBackup::concluido, this, &TFm_Executa::EscondeProgresso);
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
}

void TFm_Executa::EscondeProgresso()
{
    barraProgresso->setVisible(false);
    LbPrevisao->setVisible(false);
    LbCopia->setVisible(false);
    barraProgresso->setValue(0);
    LbPrevisao->clear();
}
