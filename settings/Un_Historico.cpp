/*
 * The backup history window shows three things: a summary line, a table of the chosen database's
 * runs read from registro.txt in the program folder, and a chart of the archive sizes in the
 * Destino folder. The chart marks sharp drops and the retention's decisions. ModeloHistorico holds
 * the entries handed to it by Define and shows them read-only. TFm_Historico builds its widgets
 * once in the constructor. Atualiza rereads the settings through the function it was given, the
 * log and the folder each time the program shows the window or the button is pressed.
 * MostraArquivos refills the four series and rescales the axes the constructor made.
 */
#include "Un_Historico.h"

#include "ini/Bancos.h"
#include "janelas/Icones.h"
#include "janelas/Nomeado.h"
#include "plataforma/DataHora.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QShowEvent>
#include <QSplitter>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column order of the table; Colunas is the count that columnCount returns.
enum Coluna { ColMomento, ColResultado, ColTexto, Colunas };

// Room above the largest archive, so its point does not sit on the frame.
constexpr double Folga = 1.1;
// One MB here is 1024×1024 bytes: an archive of 52428800 bytes plots at 50.0.
constexpr double BytesPorMB = 1024.0 * 1024.0;
// A cell shows this much of a line: a damaged log can hold a megabyte in one,
// and laying that out on every repaint would stall the table.
constexpr qsizetype CaracteresPorCelula = 2000;

}

// Red for failed runs' text, for the drop marks and for an alerting summary.
QColor CorAlerta() { return QColor(192, 0, 0); }

QColor CorCalendario() { return QColor(0, 128, 64); }

// Replaces every entry at once under a model reset, so the view rebuilds its rows instead of
// getting a signal for each row.
void ModeloHistorico::Define(QList<EntradaRegistro> entradas)
{
    beginResetModel();
    entradas_ = std::move(entradas);
    endResetModel();
}

// Flat table: only the invisible root has rows and columns.
int ModeloHistorico::rowCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : int(entradas_.size()); }

int ModeloHistorico::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : Colunas; }

QVariant ModeloHistorico::data(const QModelIndex& indice, int papel) const
{
    // An index beyond the current entries yields nothing.
    if (!indice.isValid() || indice.row() >= entradas_.size())
        return {};
    const EntradaRegistro& e = entradas_[indice.row()];
    // A failed run is red in every column; other results keep the view's colour.
    if (papel == Qt::ForegroundRole)
        return e.resultado == ResultadoRegistro::Falha ? QVariant(CorAlerta()) : QVariant();
    // The tooltip gets the same text as the cell, truncation included.
    if (papel != Qt::DisplayRole && papel != Qt::ToolTipRole)
        return {};
    switch (indice.column()) {
    case ColMomento:
        return e.momento.isValid() ? FormatoC(e.momento) : QString();
    case ColResultado:
        switch (e.resultado) {
        case ResultadoRegistro::Ok:
            return QStringLiteral("OK");
        case ResultadoRegistro::Falha:
            return QStringLiteral("FALHA");
        case ResultadoRegistro::Ilegivel:
            // An unreadable line leaves the result cell empty.
            return QString();
        }
        return {};
    case ColTexto:
        // Example: a 5000-character line shows its first 2000 characters followed by an ellipsis.
        return e.texto.size() > CaracteresPorCelula ? e.texto.left(CaracteresPorCelula) + QChar(0x2026) : e.texto;
    }
    return {};
}

QVariant ModeloHistorico::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    // Only the horizontal header's text is set here; every other role and orientation falls back
    // to the base class.
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole)
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    switch (secao) {
    case ColMomento:
        return QStringLiteral("Data e hora");
    case ColResultado:
        return QStringLiteral("Resultado");
    case ColTexto:
        return QStringLiteral("Descrição");
    }
    return {};
}

// `valores` is called on each refresh for the settings window's current values; `pastaPrograma`
// holds registro.txt and is passed to PastaDeUso with Destino.
TFm_Historico::TFm_Historico(std::function<Configuracao()> valores, const QString& pastaPrograma, QWidget* parent)
    : QWidget(parent, Qt::Window), valores_(std::move(valores)), pastaPrograma_(pastaPrograma)
{
    setObjectName(QStringLiteral("Fm_Historico"));
    setWindowTitle(QStringLiteral("Histórico de backups"));

    LbResumo = Nomeado(new QLabel(this), "LbResumo");
    LbResumo->setTextFormat(Qt::PlainText);
    // A failed run's sentence can be long: it wraps rather than widen the window.
    LbResumo->setWordWrap(true);
    QFont negrito = LbResumo->font();
    negrito.setBold(true);
    // A font set in pixels reports a point size of -1, so only a font set in points is enlarged by
    // a fifth.
    if (negrito.pointSizeF() > 0)
        negrito.setPointSizeF(negrito.pointSizeF() * 1.2);
    LbResumo->setFont(negrito);
    LbAviso = Nomeado(new QLabel(this), "LbAviso");
    LbAviso->setTextFormat(Qt::PlainText);
    LbAviso->setWordWrap(true);
    // Atualiza shows it only when it has warnings.
    LbAviso->hide();

    Modelo = new ModeloHistorico(this);
    GrRegistro = Nomeado(new QTableView(this), "GrRegistro");
    GrRegistro->setModel(Modelo);
    GrRegistro->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrRegistro->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each run stays on one line; long descriptions are already cut by the model.
    GrRegistro->setWordWrap(false);
    GrRegistro->verticalHeader()->hide();
    GrRegistro->horizontalHeader()->setStretchLastSection(true);
    GrRegistro->horizontalHeader()->setSectionResizeMode(ColMomento, QHeaderView::ResizeToContents);
    GrRegistro->horizontalHeader()->setSectionResizeMode(ColResultado, QHeaderView::ResizeToContents);

    // The series have no parent; addSeries below gives them to the chart.
    SerieArquivos = new QLineSeries;
    SerieArquivos->setName(QStringLiteral("Tamanho (MB)"));
    SerieArquivos->setPointsVisible(true);
    SerieQuedas = new QScatterSeries;
    SerieQuedas->setName(QStringLiteral("Queda brusca"));
    SerieQuedas->setColor(CorAlerta());
    SerieQuedas->setBorderColor(CorAlerta());
    SerieQuedas->setMarkerSize(12);
    SerieCalendario = new QScatterSeries;
    SerieCalendario->setName(QStringLiteral("Mantido pelo calendário"));
    SerieCalendario->setColor(CorCalendario());
    SerieCalendario->setBorderColor(CorCalendario());
    SerieCalendario->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    SerieCalendario->setMarkerSize(10);
    // Hollow: the archive is still there, until the next run.
    SeriePodados = new QScatterSeries;
    SeriePodados->setName(QStringLiteral("Apagado na próxima execução"));
    SeriePodados->setColor(Qt::transparent);
    SeriePodados->setBorderColor(Qt::darkGray);
    SeriePodados->setMarkerSize(14);
    auto* grafico = new QChart;
    grafico->addSeries(SerieArquivos);
    grafico->addSeries(SerieQuedas);
    grafico->addSeries(SerieCalendario);
    grafico->addSeries(SeriePodados);
    // The title explains the red points when there are some. The legend names
    // only the retention's marks, and only when there are some: it takes height
    // the sizes need.
    grafico->legend()->setAlignment(Qt::AlignBottom);
    for (QAbstractSeries* serie : {static_cast<QAbstractSeries*>(SerieArquivos), static_cast<QAbstractSeries*>(SerieQuedas)})
        for (QLegendMarker* marca : grafico->legend()->markers(serie))
            marca->setVisible(false);
    // Hidden until MostraArquivos finds a retention mark to name.
    grafico->legend()->hide();
    auto* eixoX = new QDateTimeAxis;
    // Day and month only: the year would crowd the labels, and thirty daily
    // archives span a month.
    eixoX->setFormat(QStringLiteral("dd/MM"));
    eixoX->setTickCount(7);
    eixoX->setTitleText(QStringLiteral("Data do backup"));
    auto* eixoY = new QValueAxis;
    eixoY->setTitleText(QStringLiteral("Tamanho (MB)"));
    eixoY->setLabelFormat(QStringLiteral("%.1f"));
    grafico->addAxis(eixoX, Qt::AlignBottom);
    grafico->addAxis(eixoY, Qt::AlignLeft);
    SerieArquivos->attachAxis(eixoX);
    SerieArquivos->attachAxis(eixoY);
    // The mark series share the size line's axes, so each mark lands exactly on its archive's
    // point.
    for (QXYSeries* serie : {static_cast<QXYSeries*>(SerieQuedas), static_cast<QXYSeries*>(SerieCalendario),
                             static_cast<QXYSeries*>(SeriePodados)}) {
        serie->attachAxis(eixoX);
        serie->attachAxis(eixoY);
    }
    ChArquivos = Nomeado(new QChartView(grafico, this), "ChArquivos");
    ChArquivos->setRenderHint(QPainter::Antialiasing);
    ChArquivos->setMinimumHeight(260);

    BtAtualizar = Nomeado(new QPushButton(QStringLiteral("&Atualizar"), this), "BtAtualizar");
    BtAtualizar->setIcon(Icone(QStringLiteral("view-refresh"), QStyle::SP_BrowserReload));
    BtFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "BtFechar");
    BtFechar->setIcon(Icone(QStringLiteral("window-close"), QStyle::SP_DialogCloseButton));
    connect(BtAtualizar, &QPushButton::clicked, this, &TFm_Historico::Atualiza);
    connect(BtFechar, &QPushButton::clicked, this, &QWidget::close);

    auto* divisao = new QSplitter(Qt::Vertical, this);
    divisao->addWidget(GrRegistro);
    divisao->addWidget(ChArquivos);
    divisao->setChildrenCollapsible(false);
    // Equal stretch splits the spare height evenly between the table and the chart.
    divisao->setStretchFactor(0, 1);
    divisao->setStretchFactor(1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtAtualizar);
    botoes->addWidget(BtFechar);
    auto* janela = new QVBoxLayout(this);
    janela->addWidget(LbResumo);
    janela->addWidget(LbAviso);
    janela->addWidget(divisao, 1);
    janela->addLayout(botoes);
    resize(860, 640);
}

void TFm_Historico::showEvent(QShowEvent* evento)
{
    // Each opening shows the runs made since the last one, and the folder and
    // database the settings window holds now.
    if (!evento->spontaneous())
        Atualiza();
    QWidget::showEvent(evento);
}

// Brings the window forward. A window that is already visible is refreshed here, because show() on
// it sends no new show event.
void TFm_Historico::Mostra()
{
    if (isVisible())
        Atualiza();
    else
        show();
    raise();
    activateWindow();
}

void TFm_Historico::Atualiza()
{
    const Configuracao cfg = valores_();
    const QString arquivo = QDir(pastaPrograma_).filePath(QStringLiteral("registro.txt"));
    // The database the settings window has chosen: its runs alone.
    RegistroExecucoes registro = LeRegistroExecucoes(arquivo, LimiteEntradas, cfg.Banco);
    setWindowTitle(QStringLiteral("Histórico de backups - ") + NomeExibidoDoBanco(cfg.Banco));

    // At most one of these warnings is added. A read error hides the other two. Example: 500 lines
    // of this database with 200 entries kept gives "Mostrando as 200 execuções mais recentes de
    // 500".
    QStringList avisos;
    if (!registro.erro.isEmpty())
        avisos << registro.erro;
    else if (registro.linhas == 0)
        avisos << (cfg.Banco.isEmpty()
                       ? QStringLiteral("Nenhuma execução registrada em %1.").arg(QDir::toNativeSeparators(arquivo))
                       : QStringLiteral("Nenhuma execução da base %1 registrada em %2.")
                             .arg(cfg.Banco, QDir::toNativeSeparators(arquivo)));
    else if (registro.linhas > registro.entradas.size())
        avisos << QStringLiteral("Mostrando as %1 execuções mais recentes de %2.")
                      .arg(registro.entradas.size())
                      .arg(registro.linhas);

    // Computed before the entries are moved into the model below, which empties registro.entradas
    // for any later use.
    const ResumoHistorico resumo = ResumoDoRegistro(registro, Agora());
    LbResumo->setText(resumo.texto);
    QPalette cores = LbResumo->palette();
    // Without an alert, the label goes back to the window's own text colour, undoing an earlier
    // red.
    cores.setColor(QPalette::WindowText, resumo.alerta ? CorAlerta() : palette().color(QPalette::WindowText));
    LbResumo->setPalette(cores);
    Modelo->Define(std::move(registro.entradas));

    // A missing or empty folder only adds a warning; the chart is still drawn from whatever
    // ArquivosDoBanco returns for it.
    const QString pasta = PastaDeUso(cfg.Destino, pastaPrograma_);
    if (pasta.isEmpty())
        avisos << QStringLiteral("Necessário informar pasta de destino.");
    else if (!QFileInfo(pasta).isDir())
        avisos << QStringLiteral("Pasta destino não acessível: %1").arg(QDir::toNativeSeparators(pasta));
    QList<ArquivoBackup> arquivos = ArquivosDoBanco(pasta, cfg.Origem);
    // Uses the local retention policy at the current time to mark each archive as kept, kept only
    // by the calendar, or to be deleted on the next run.
    MarcaRetencao(arquivos, PoliticaLocal(cfg), Agora());
    MostraArquivos(arquivos);
    QString titulo = QStringLiteral("Últimos %1 backups de %2").arg(LimiteArquivos).arg(NomeBanco(cfg.Origem));
    // The title explains the red points only when at least one archive is marked as a drop.
    if (std::any_of(arquivos.begin(), arquivos.end(), [](const ArquivoBackup& a) { return a.queda; }))
        titulo += QStringLiteral(" (em vermelho: menos da metade do tamanho do anterior)");
    ChArquivos->chart()->setTitle(titulo);

    LbAviso->setText(avisos.join(QLatin1Char('\n')));
    LbAviso->setVisible(!avisos.isEmpty());
}

void TFm_Historico::MostraArquivos(const QList<ArquivoBackup>& arquivos)
{
    QList<QPointF> pontos;
    QList<QPointF> quedas;
    QList<QPointF> calendario;
    QList<QPointF> podados;
    double maior = 0;
    for (const ArquivoBackup& a : arquivos) {
        const double mb = double(a.bytes) / BytesPorMB;
        // X is the archive's time in milliseconds since the epoch, which QDateTimeAxis reads as a
        // date; Y is its size in MB.
        pontos.append(QPointF(double(a.momento.toMSecsSinceEpoch()), mb));
        if (a.queda)
            quedas.append(pontos.last());
        // An archive to be deleted gets only the hollow mark; among the kept ones, only those kept
        // by the calendar alone get the square.
        if (!a.retencao.mantido())
            podados.append(pontos.last());
        else if (a.retencao.soPeloCalendario())
            calendario.append(pontos.last());
        maior = std::max(maior, mb);
    }
    SerieArquivos->replace(pontos);
    SerieQuedas->replace(quedas);
    SerieCalendario->replace(calendario);
    SeriePodados->replace(podados);
    QLegend* legenda = ChArquivos->chart()->legend();
    for (QLegendMarker* marca : legenda->markers(SerieCalendario))
        marca->setVisible(!calendario.isEmpty());
    for (QLegendMarker* marca : legenda->markers(SeriePodados))
        marca->setVisible(!podados.isEmpty());
    // The legend appears only when one of the two retention series has a point.
    legenda->setVisible(!calendario.isEmpty() || !podados.isEmpty());

    // From zero, so a drop in size reads as the share it is; one archive alone
    // (or none) still gets a day either side.
    QDateTime inicio = arquivos.isEmpty() ? Agora() : arquivos.first().momento;
    QDateTime fim = arquivos.isEmpty() ? inicio : arquivos.last().momento;
    if (inicio == fim) {
        inicio = inicio.addDays(-1);
        fim = fim.addDays(1);
    }
    // The constructor added exactly one axis in each direction, so first() is the date axis and
    // the value axis.
    const auto eixosX = ChArquivos->chart()->axes(Qt::Horizontal);
    const auto eixosY = ChArquivos->chart()->axes(Qt::Vertical);
    eixosX.first()->setRange(inicio, fim);
    auto* eixoY = qobject_cast<QValueAxis*>(eixosY.first());
    // Example: a largest archive of 50 MB gives a top of 55 before rounding; with no archives, or
    // only empty ones, the range is 0 to 1.
    eixoY->setRange(0.0, maior > 0 ? maior * Folga : 1.0);
    // May widen the range so the ticks fall on round values.
    eixoY->applyNiceNumbers();
}
