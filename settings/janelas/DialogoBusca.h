#pragma once
// The archives of this database that the off-site destinations hold, for the
// operator to choose what to bring back: destination, archive name, date and
// size, newest first, and where a destination keeps versions the lock's end,
// whether the copy is hidden or overwritten and its version; under them the
// destinations that could not list, with why. A destination box narrows the list
// (and the search) to one destination. The default button takes the newest
// copy that reads whole, trying them newest first; the other fetches the row
// chosen (then the other copies of that archive, should it not read whole).
#include "restauracao/BuscaRemota.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TDialogoBusca : public QDialog {
    Q_OBJECT
public:
    explicit TDialogoBusca(ArquivosVistos vistos, QWidget* parent = nullptr);

    // The row chosen, while one is (and shown).
    std::optional<ArquivoVisto> escolhido() const;
    // The copies to try for what the button pressed asked for, in order: the
    // chosen destination's (all when none), newest first (Candidatos); the row
    // chosen first and then the other copies of its archive (EscolhidaPrimeiro).
    QList<ArquivoVisto> copiasATentar() const;

    QComboBox* CbDestino = nullptr;  // "Todos os destinos", then each destination that answered
    QTableWidget* tabela = nullptr;
    QLabel* LbFalhas = nullptr;
    QDialogButtonBox* botoes = nullptr;
    QPushButton* BtBuscarIntegra = nullptr;    // the newest intact copy (default)
    QPushButton* BtBuscarEscolhido = nullptr;  // the row chosen

private:
    void Filtra();
    QString destino() const;

    ArquivosVistos vistos_;
    bool daLinha_ = false;  // the row chosen was asked for, not the newest intact
};
