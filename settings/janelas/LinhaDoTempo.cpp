#include "janelas/LinhaDoTempo.h"

#include <QHeaderView>
#include <QLocale>

namespace {

// The row's index into the points, kept on the moment's item; a day has none.
constexpr int PapelIndice = Qt::UserRole + 1;

QString TipoDoPonto(const PontoEscolhido& ponto)
{
    if (ponto.completo())
        return QStringLiteral("backup completo");
    const int arquivos = int(ponto.arquivos.size());
    return QStringLiteral("ponto nível %1 (%2 arquivo%3)")
        .arg(ponto.ponto.ultimo().nivel.value_or(0))
        .arg(arquivos)
        .arg(arquivos == 1 ? QString() : QStringLiteral("s"));
}

QString Origem(const PontoEscolhido& ponto)
{
    return ponto.origem() == QLatin1String(OrigemLocal) ? QStringLiteral("pasta de backups") : ponto.origem();
}

}  // namespace

TLinhaDoTempo::TLinhaDoTempo(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("LstPontos"));
    setColumnCount(3);
    setHeaderLabels({QStringLiteral("Momento"), QStringLiteral("O que é"), QStringLiteral("Onde")});
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void TLinhaDoTempo::Mostra(const QList<PontoEscolhido>& pontos)
{
    clear();
    pontos_ = pontos;
    if (pontos.isEmpty())
        return;
    const QDate ultimoDia = pontos.first().ponto.momento.date();
    const QLocale local(QLocale::Portuguese, QLocale::Brazil);
    QTreeWidgetItem* dia = nullptr;
    for (int i = 0; i < pontos.size(); ++i) {
        const PontoEscolhido& p = pontos.at(i);
        const QDate data = p.ponto.momento.date();
        if (data.daysTo(ultimoDia) >= Dias)
            break;
        if (!dia || dia->data(0, Qt::UserRole).toDate() != data) {
            dia = new QTreeWidgetItem(this, {data.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ')
                                                 + local.dayName(data.dayOfWeek(), QLocale::ShortFormat)});
            dia->setData(0, Qt::UserRole, data);
            dia->setFlags(Qt::ItemIsEnabled);
            dia->setExpanded(true);
        }
        auto* item = new QTreeWidgetItem(dia, {p.ponto.momento.toString(QStringLiteral("HH:mm")), TipoDoPonto(p), Origem(p)});
        item->setData(0, PapelIndice, i);
        if (p.completo()) {
            QFont negrito = item->font(0);
            negrito.setBold(true);
            for (int c = 0; c < columnCount(); ++c)
                item->setFont(c, negrito);
        }
        QStringList arquivos;
        for (const ArquivoVisto& a : p.arquivos)
            arquivos << a.nome.nome;
        item->setToolTip(0, arquivos.join(QLatin1Char('\n')));
    }
    expandAll();
}

std::optional<PontoEscolhido> TLinhaDoTempo::escolhido() const
{
    const QTreeWidgetItem* item = currentItem();
    if (!item || !item->isSelected())
        return std::nullopt;
    const QVariant indice = item->data(0, PapelIndice);
    if (!indice.isValid())
        return std::nullopt;
    return pontos_.value(indice.toInt());
}
