#include "janelas/DialogoBusca.h"

#include "janelas/Nomeado.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TDialogoBusca::TDialogoBusca(ArquivosVistos vistos, QWidget* parent)
    : QDialog(parent), vistos_(std::move(vistos))
{
    setObjectName(QStringLiteral("DialogoBusca"));
    setWindowTitle(QStringLiteral("Buscar no servidor"));
    auto* legenda = new QLabel(QStringLiteral("Escolha o arquivo a buscar e restaurar:"), this);

    tabela = Nomeado(new QTableWidget(int(vistos_.arquivos.size()), 4, this), "tabela");
    tabela->setHorizontalHeaderLabels(
        {QStringLiteral("Destino"), QStringLiteral("Arquivo"), QStringLiteral("Data"), QStringLiteral("Tamanho")});
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    for (int linha = 0; linha < vistos_.arquivos.size(); ++linha) {
        const ArquivoVisto& a = vistos_.arquivos[linha];
        const QStringList colunas{a.origem, a.nome.nome, DataDoArquivo(a), TamanhoLegivel(a.tamanho)};
        for (int coluna = 0; coluna < colunas.size(); ++coluna) {
            auto* item = new QTableWidgetItem(colunas[coluna]);
            if (coluna == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tabela->setItem(linha, coluna, item);
        }
    }
    tabela->resizeColumnsToContents();
    tabela->horizontalHeader()->setStretchLastSection(true);
    if (!vistos_.arquivos.isEmpty())
        tabela->selectRow(0);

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
    QPushButton* buscar = botoes->addButton(QStringLiteral("&Buscar"), QDialogButtonBox::AcceptRole);
    buscar->setObjectName(QStringLiteral("BtBuscarEscolhido"));
    botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    buscar->setEnabled(!vistos_.arquivos.isEmpty());
    connect(tabela, &QTableWidget::itemSelectionChanged, this, [this, buscar] { buscar->setEnabled(escolhido().has_value()); });
    connect(tabela, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(legenda);
    layout->addWidget(tabela, 1);
    layout->addWidget(LbFalhas);
    layout->addWidget(botoes);
    resize(640, 320);
}

std::optional<ArquivoVisto> TDialogoBusca::escolhido() const
{
    const QList<QTableWidgetSelectionRange> faixas = tabela->selectedRanges();
    if (faixas.isEmpty())
        return std::nullopt;
    const int linha = faixas.first().topRow();
    if (linha < 0 || linha >= vistos_.arquivos.size())
        return std::nullopt;
    return vistos_.arquivos[linha];
}
