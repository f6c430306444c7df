#pragma once
// The recovery points of the last days on a time line, for the operator to
// choose the moment a restore brings the database back to: one branch per
// day, newest first, and under it each moment that can be restored, a full
// archive (bold, "backup completo") told apart from a point of nbackup levels
// ("ponto nível N", with how many files it needs); the place it comes from
// beside it. Only the points of the days up to the newest one are shown.
#include "restauracao/RestauracaoPonto.h"

#include <QTreeWidget>

#include <optional>

class TLinhaDoTempo : public QTreeWidget {
    Q_OBJECT
public:
    // How many days back from the newest moment the line shows.
    static constexpr int Dias = 7;

    explicit TLinhaDoTempo(QWidget* parent = nullptr);

    // `pontos` newest first, as PontosParaRestaurar gives them.
    void Mostra(const QList<PontoEscolhido>& pontos);
    // The moment chosen, while one is (a day's branch is none).
    std::optional<PontoEscolhido> escolhido() const;

private:
    QList<PontoEscolhido> pontos_;
};
