#pragma once
// The run's progress in the runner's window: the stage and countdown in the
// status label, gbak's time or a transfer's bytes in the bar, the transfer
// estimate below it. It lives on the window thread; the run's progress reaches
// it queued, from the job's signals (TrabalhoBackup).
#include "Envio.h"
#include "progresso/SaidaProgresso.h"

#include <QDateTime>
#include <QObject>

class QLabel;
class QProgressBar;

class ImpressoraJanela : public QObject, public SaidaProgresso {
    Q_OBJECT
public:
    ImpressoraJanela(QLabel* rotulo, QProgressBar* barra, QLabel* previsao, QObject* parent = nullptr);
    void etapa(const QString& texto) override;
    void tempo(int decorridos, int esperados) override;
    void bytes(qint64 feito, qint64 total) override;

private:
    void mostraTexto(const QString& texto);

    QLabel* rotulo_;
    QProgressBar* barra_;
    QLabel* previsao_;
    QString etapa_;
    InicioEnvio inicioEnvio_;
};
