#pragma once
// The progress of a run nobody watches, on standard error: one line per stage
// (the countdown's every second would only fill a scheduler's mail) and the
// transfer estimate at most once a second.
#include "Envio.h"
#include "progresso/SaidaProgresso.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <optional>

class ImpressoraErroPadrao : public SaidaProgresso {
public:
    // `escreve` receives each line (tests); standard error by default.
    explicit ImpressoraErroPadrao(std::function<void(const QString&)> escreve = {});
    void etapa(const QString& texto) override;
    void etapaDaContagem(const QString& prefixo) override;
    void tempo(int decorridos, int esperados) override;
    void bytes(qint64 feito, qint64 total) override;

private:
    // What a printed line said, without the countdown's figures: a line is worth
    // printing only when this changes.
    struct Dito {
        QString etapa;
        std::optional<Contagem> contagem;  // none: the stage alone
        bool operator==(const Dito&) const = default;
    };
    void mostra(const Dito& dito, const QString& linha);
    void novaEtapa(const QString& texto);

    std::function<void(const QString&)> escreve_;
    QString etapa_;
    std::optional<Dito> ultimo_;
    InicioEnvio inicioEnvio_;
    QElapsedTimer ecoPrevisao_;
};
