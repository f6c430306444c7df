#pragma once
// The archives of this database that the off-site destinations hold, for the
// operator to choose the one to bring back: destination, archive name, date and
// size, newest first (the newest chosen), and under them the destinations that
// could not list, with why.
#include "procedimento/BuscaRemota.h"

#include <QDialog>

#include <optional>

class QDialogButtonBox;
class QLabel;
class QTableWidget;

class TDialogoBusca : public QDialog {
    Q_OBJECT
public:
    explicit TDialogoBusca(ArquivosVistos vistos, QWidget* parent = nullptr);

    // The row chosen, while one is.
    std::optional<ArquivoVisto> escolhido() const;

    QTableWidget* tabela = nullptr;
    QLabel* LbFalhas = nullptr;
    QDialogButtonBox* botoes = nullptr;

private:
    ArquivosVistos vistos_;
};
