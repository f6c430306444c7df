#pragma once
// The history window: did the last runs work? The last success above, the run
// log newest first, and the sizes of the database's last archives in a chart,
// where a sudden drop in size is a point of its own, in red, and the archives
// the next run's pruning keeps by the calendar, or deletes, are marked. Not modal;
// it reads everything again each time it opens and on "Atualizar".
#include "configuracao/Configuracao.h"
#include "core/Historico.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QPushButton;
class QTableView;

// The run log lines as a table: date and time, "OK"/"FALHA", text. FALHA rows
// are painted red; lines that are no run's keep the view's colour.
class ModeloHistorico : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void Define(QList<EntradaRegistro> entradas);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

private:
    QList<EntradaRegistro> entradas_;
};

class TFm_Historico : public QWidget {
    Q_OBJECT
public:
    // `valores` gives the settings as they stand when asked (Destino, Origem);
    // `pastaPrograma` (with its separator) holds registro.txt and is where a
    // relative Destino is taken from.
    TFm_Historico(std::function<Configuracao()> valores, const QString& pastaPrograma, QWidget* parent = nullptr);

    // Reads the run log and the archives again and shows them.
    void Atualiza();
    // Brings the window up with what is there now: opens it, or, when it is
    // already open, reads again and raises it.
    void Mostra();

    // The clock of the summary's age: the composition root's (ContextoZozedad),
    // set by the window that opens this one; tests fix it.
    std::function<QDateTime()> Agora;

    QLabel* LbResumo = nullptr;
    QLabel* LbAviso = nullptr;  // the run log's or the folder's trouble; hidden when none
    QTableView* GrRegistro = nullptr;
    ModeloHistorico* Modelo = nullptr;
    QChartView* ChArquivos = nullptr;
    QLineSeries* SerieArquivos = nullptr;
    QScatterSeries* SerieQuedas = nullptr;  // the archives that are a sudden drop (QuedaBrusca)
    // What the next run's pruning does (MarcaRetencao): the archives only the
    // calendar keeps, and those it deletes. Named in the legend when there are some.
    QScatterSeries* SerieCalendario = nullptr;
    QScatterSeries* SeriePodados = nullptr;
    QPushButton* BtAtualizar = nullptr;
    QPushButton* BtFechar = nullptr;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MostraArquivos(const QList<ArquivoBackup>& arquivos);

    std::function<Configuracao()> valores_;
    QString pastaPrograma_;
};

// The colour of a failure: FALHA rows, the summary when flagged, the drops.
QColor CorAlerta();
// The colour of the archives the calendar keeps.
QColor CorCalendario();
