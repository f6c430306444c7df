#include "janelas/DialogoBusca.h"

#include "janelas/Nomeado.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int ColunaTamanho = 3;
}

TDialogoBusca::TDialogoBusca(ArquivosVistos vistos, QWidget* parent)
    : QDialog(parent), vistos_(std::move(vistos))
{
    setObjectName(QStringLiteral("DialogoBusca"));
    setWindowTitle(QStringLiteral("Buscar no servidor"));
    auto* legenda = new QLabel(QStringLiteral("Escolha o arquivo a buscar e restaurar:"), this);

    CbDestino = Nomeado(new QComboBox(this), "CbDestino");
    CbDestino->addItem(QStringLiteral("Todos os destinos"), QString());
    for (const ArquivoVisto& a : std::as_const(vistos_.arquivos))
        if (CbDestino->findData(a.origem) < 0)
            CbDestino->addItem(a.origem, a.origem);
    auto* rotuloDestino = new QLabel(QStringLiteral("&Destino:"), this);
    rotuloDestino->setBuddy(CbDestino);

    // The versions' columns only where some destination keeps versions.
    const bool versoes = std::any_of(vistos_.arquivos.cbegin(), vistos_.arquivos.cend(), [](const ArquivoVisto& a) {
        return !a.versao.id.isEmpty() || a.versao.bloqueadaAte.isValid();
    });
    QStringList cabecalhos{QStringLiteral("Destino"), QStringLiteral("Arquivo"), QStringLiteral("Data"),
                           QStringLiteral("Tamanho")};
    if (versoes)
        cabecalhos << QStringLiteral("Bloqueio") << QStringLiteral("Estado") << QStringLiteral("Versão");
    tabela = Nomeado(new QTableWidget(int(vistos_.arquivos.size()), int(cabecalhos.size()), this), "tabela");
    tabela->setHorizontalHeaderLabels(cabecalhos);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    for (int linha = 0; linha < vistos_.arquivos.size(); ++linha) {
        const ArquivoVisto& a = vistos_.arquivos[linha];
        QStringList colunas{a.origem, a.nome.nome, DataDoArquivo(a), TamanhoLegivel(a.tamanho)};
        if (versoes)
            colunas << BloqueioDaVersao(a.versao) << EstadoDaCopia(a) << a.versao.id;
        for (int coluna = 0; coluna < colunas.size(); ++coluna) {
            auto* item = new QTableWidgetItem(colunas[coluna]);
            if (coluna == ColunaTamanho)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tabela->setItem(linha, coluna, item);
        }
    }
    tabela->resizeColumnsToContents();
    tabela->horizontalHeader()->setStretchLastSection(true);

    LbFalhas = Nomeado(new QLabel(this), "LbFalhas");
    LbFalhas->setWordWrap(true);
    LbFalhas->setTextFormat(Qt::PlainText);
    LbFalhas->setStyleSheet(QStringLiteral("color: #ff0000;"));
    QStringList falhas;
    for (const FalhaListagem& f : vistos_.falhas)
        falhas << QStringLiteral("%1: %2").arg(f.origem, f.motivo);
    LbFalhas->setText(falhas.join(QLatin1Char('\n')));
    LbFalhas->setVisible(!falhas.isEmpty());

    botoes = Nomeado(new QDialogButtonBox(this), "botoes");
    // Pressing Enter takes the newest copy that reads whole: the operator who
    // does not know which copy is good need not guess.
    BtBuscarIntegra = botoes->addButton(QStringLiteral("Buscar a mais recente &íntegra"), QDialogButtonBox::AcceptRole);
    BtBuscarIntegra->setObjectName(QStringLiteral("BtBuscarIntegra"));
    BtBuscarIntegra->setDefault(true);
    BtBuscarEscolhido = botoes->addButton(QStringLiteral("&Buscar a escolhida"), QDialogButtonBox::ActionRole);
    BtBuscarEscolhido->setObjectName(QStringLiteral("BtBuscarEscolhido"));
    botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    connect(BtBuscarIntegra, &QPushButton::clicked, this, [this] {
        daLinha_ = false;
        accept();
    });
    connect(BtBuscarEscolhido, &QPushButton::clicked, this, [this] {
        daLinha_ = true;
        accept();
    });
    connect(tabela, &QTableWidget::itemSelectionChanged, this,
            [this] { BtBuscarEscolhido->setEnabled(escolhido().has_value()); });
    connect(tabela, &QTableWidget::cellDoubleClicked, this, [this] {
        daLinha_ = true;
        accept();
    });
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(CbDestino, &QComboBox::currentIndexChanged, this, &TDialogoBusca::Filtra);

    auto* linhaDestino = new QHBoxLayout;
    linhaDestino->addWidget(rotuloDestino);
    linhaDestino->addWidget(CbDestino, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(legenda);
    layout->addLayout(linhaDestino);
    layout->addWidget(tabela, 1);
    layout->addWidget(LbFalhas);
    layout->addWidget(botoes);
    resize(versoes ? 860 : 640, 320);
    Filtra();
}

QString TDialogoBusca::destino() const { return CbDestino->currentData().toString(); }

// Only the chosen destination's rows; the newest of them selected.
void TDialogoBusca::Filtra()
{
    const QString so = destino();
    int primeira = -1;
    for (int linha = 0; linha < vistos_.arquivos.size(); ++linha) {
        const bool mostra = so.isEmpty() || vistos_.arquivos[linha].origem == so;
        tabela->setRowHidden(linha, !mostra);
        if (mostra && primeira < 0)
            primeira = linha;
    }
    tabela->clearSelection();
    if (primeira >= 0)
        tabela->selectRow(primeira);
    BtBuscarIntegra->setEnabled(primeira >= 0);
    BtBuscarEscolhido->setEnabled(escolhido().has_value());
}

std::optional<ArquivoVisto> TDialogoBusca::escolhido() const
{
    const QList<QTableWidgetSelectionRange> faixas = tabela->selectedRanges();
    if (faixas.isEmpty())
        return std::nullopt;
    const int linha = faixas.first().topRow();
    if (linha < 0 || linha >= vistos_.arquivos.size() || tabela->isRowHidden(linha))
        return std::nullopt;
    return vistos_.arquivos[linha];
}

QList<ArquivoVisto> TDialogoBusca::copiasATentar() const
{
    const QList<ArquivoVisto> candidatos = Candidatos(vistos_.arquivos, destino());
    const std::optional<ArquivoVisto> linha = daLinha_ ? escolhido() : std::nullopt;
    return linha ? EscolhidaPrimeiro(candidatos, *linha) : candidatos;
}
