#include "janelas/PainelExecucao.h"

#include "core/ExecucaoAgora.h"
#include "janelas/Confirma.h"
#include "janelas/Icones.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TPainelExecucao::TPainelExecucao(const QString& pastaPrograma, ExecutorDeProcessos executor, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PainelExecucao"));
    Execucao = new ExecucaoAgora(pastaPrograma, std::move(executor), this);

    LbExecucao = new QLabel(this);
    LbExecucao->setObjectName(QStringLiteral("LbExecucao"));
    LbExecucao->setWordWrap(true);
    LbExecucao->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(LbExecucao);
    // Nothing to show until a run is started: the window keeps its old height.
    hide();

    BtExecutarAgora = new QPushButton(QStringLiteral("&Executar backup agora"), parent);
    BtExecutarAgora->setObjectName(QStringLiteral("BtExecutarAgora"));
    BtExecutarAgora->setIcon(Icone(QStringLiteral("media-playback-start"), QStyle::SP_MediaPlay));
    BtExecutarAgora->setAutoDefault(true);
    BtExecutarAgora->setIconSize(QSize(24, 24));
    BtExecutarAgora->setMinimumHeight(40);
    connect(BtExecutarAgora, &QPushButton::clicked, this, &TPainelExecucao::BtExecutarAgoraClick);

    connect(Execucao, &ExecucaoAgora::etapa, this, [this](const QString& texto) { Mostra(texto, nullptr); });
    connect(Execucao, &ExecucaoAgora::terminou, this, [this](const ResultadoExecucao& r) {
        Mostra(r.texto, r.ok && r.codigoSaida == 0 ? "green" : "red");
        BtExecutarAgora->setEnabled(true);
    });
    connect(Execucao, &ExecucaoAgora::recusada, this, [this](const QString& motivo) {
        Mostra(motivo, "red");
        BtExecutarAgora->setEnabled(true);
    });
}

TPainelExecucao::~TPainelExecucao() = default;

void TPainelExecucao::BtExecutarAgoraClick()
{
    const BancoDaExecucao escolhido = Banco ? Banco() : BancoDaExecucao{{}, {}};
    if (!escolhido.recusa.isEmpty()) {
        Mostra(escolhido.recusa, "red");
        return;
    }
    BtExecutarAgora->setEnabled(false);
    Mostra(QStringLiteral("Iniciando backup..."), nullptr);
    // A refusal has already shown its reason and given the button back.
    Execucao->inicia(escolhido.banco);
}

void TPainelExecucao::Mostra(const QString& texto, const char* cor)
{
    LbExecucao->setStyleSheet(cor ? QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(cor)) : QString());
    LbExecucao->setText(texto);
    show();
}

bool TPainelExecucao::PodeFechar()
{
    if (!Execucao->emAndamento())
        return true;
    // Asked rather than left running on its own: the run started here shows its
    // outcome only here (it puts up no alert), so a run that went on after the
    // window closed would end unseen; and ending it silently would lose the
    // backup the operator asked for. Waiting is the first option.
    if (Confirma(QStringLiteral("O backup iniciado por esta janela ainda está em andamento. Fechar agora interrompe o backup."),
                 QStringLiteral("&Aguardar o término."), QStringLiteral("&Interromper e fechar."))
        == RespostaDialogo::Opcao1)
        return false;
    Execucao->interrompe();
    return true;
}
