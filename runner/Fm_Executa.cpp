#include "Fm_Executa.h"

#include "ExecucaoBackup.h"
#include "ImpressoraErroPadrao.h"
#include "ImpressoraJanela.h"
#include "NotificaAlerta.h"
#include "NotificaEmail.h"
#include "Notificador.h"
#include "NotificaMetricas.h"
#include "NotificaMonitor.h"
#include "configuracao/Configuracao.h"
#include "janelas/Confirma.h"
#include "plataforma/DataHora.h"
#include "plataforma/Plataforma.h"
#include "progresso/SaidaProgresso.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QThread>

namespace {
const QString EnderecoFabricante = QStringLiteral("www.vaultrun.com.br");
}

TFm_Executa::TFm_Executa(bool semDisplay, QWidget* parent) : QWidget(parent), semDisplay_(semDisplay)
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
    // Without a display the stage texts go to standard error straight from the
    // run's thread, so they come out in order with its outcome line.
    if (semDisplay_) {
        eco_ = std::make_unique<ImpressoraErroPadrao>();
        saidas_->acrescenta(eco_.get());
    }

    // The order is the order they are told in, within each phase: the failure
    // notice, then the ping whose body is the line so far, then the writers.
    notificadores_.push_back(std::make_unique<NotificaEmail>(ArquivoConfiguracao(), PastaPrograma()));
    notificadores_.push_back(std::make_unique<NotificaMonitor>());
    notificadores_.push_back(std::make_unique<NotificaMetricas>());
    notificadores_.push_back(std::make_unique<NotificaRegistro>(PastaPrograma()));
    if (semDisplay_)
        notificadores_.push_back(std::make_unique<NotificaErroPadrao>());
    else
        notificadores_.push_back(std::make_unique<NotificaAlerta>(this, [](const QString& texto) {
            Confirma(texto, QStringLiteral("&Verificar processo."), QString());
        }));

    FormCreate();
}

TFm_Executa::~TFm_Executa() = default;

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
    const QDateTime modificado = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    setWindowTitle(windowTitle() + QStringLiteral(" - v.") + QLocale::system().toString(modificado.date(), FormatoDataCurta()));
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

    QList<Notificador*> notificadores;
    for (const auto& n : notificadores_)
        notificadores << n.get();
    QThread* trabalho = QThread::create([this, notificadores] {
        try {
            desfecho_ = ::ExecutaBackup({PastaPrograma(), ArquivoConfiguracao(), *saidas_, notificadores});
        } catch (...) {
            erro_ = std::current_exception();
        }
    });
    // Delivered on the window thread, after the last progress signal.
    connect(trabalho, &QThread::finished, this, &TFm_Executa::Conclui, Qt::QueuedConnection);
    connect(trabalho, &QThread::finished, trabalho, &QObject::deleteLater);
    trabalho->start();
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
