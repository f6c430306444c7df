/*
 * Turns the run's progress into widget updates. etapa starts a stage: it stores its text and hides
 * and clears the bar and the estimate. tempo redraws that stored text as a countdown, and bytes
 * draws a transfer's bar and estimate. inicioEnvio_ is reset at each stage and read at each byte
 * report, which gives the estimate its start time.
 */
#include "ImpressoraJanela.h"

#include "Envio.h"

#include <QLabel>
#include <QProgressBar>

ImpressoraJanela::ImpressoraJanela(QLabel* rotulo, QProgressBar* barra, QLabel* previsao, QObject* parent)
    : QObject(parent), rotulo_(rotulo), barra_(barra), previsao_(previsao)
{
}

void ImpressoraJanela::mostraTexto(const QString& texto)
{
    rotulo_->setText(texto);
    rotulo_->show();
}

void ImpressoraJanela::etapa(const QString& texto)
{
    etapa_ = texto;
    inicioEnvio_.esquece();
    mostraTexto(texto);
    barra_->hide();
    barra_->setValue(0);
    previsao_->hide();
    previsao_->clear();
}

void ImpressoraJanela::tempo(int decorridos, int esperados)
{
    mostraTexto(TextoContagem(etapa_, decorridos, esperados));
    const int maximo = qMax(0, esperados);
    // A maximum of 0 must read as an empty bar, not as Qt's busy indicator.
    barra_->setRange(0, qMax(1, maximo));
    // Clamped to the range: 70 elapsed of 60 expected shows a full bar at 60, and a negative
    // expected count gives range 0..1 with value 0, an empty bar.
    barra_->setValue(qBound(0, decorridos, maximo));
    barra_->show();
}

void ImpressoraJanela::bytes(qint64 feito, qint64 total)
{
    const QDateTime& inicio = inicioEnvio_.marca();
    const PassoBarra passo = PassoDaBarra(feito, total);
    barra_->setRange(0, qMax(1, passo.maximo));
    barra_->setValue(passo.posicao);
    barra_->show();
    previsao_->setText(LinhaPrevisao(inicio, feito, total));
    previsao_->show();
}
