#include "ImpressoraErroPadrao.h"

#include "Envio.h"
#include "plataforma/ErroPadrao.h"

ImpressoraErroPadrao::ImpressoraErroPadrao(std::function<void(const QString&)> escreve) : escreve_(std::move(escreve))
{
    if (!escreve_)
        escreve_ = EscreveLinhaNoErroPadrao;
}

void ImpressoraErroPadrao::mostra(const QString& texto)
{
    // The countdown's figures change every second; a line is worth printing only
    // when the words before them change.
    QString semNumeros = texto;
    for (const char* contador : {"Restando: ", "Medindo: "}) {
        const qsizetype i = semNumeros.indexOf(QLatin1String(contador));
        if (i >= 0)
            semNumeros = semNumeros.left(i) + QLatin1String(contador);
    }
    // A bare stage prefix ("Cópia segurança - ") is followed at once by its
    // countdown; only the countdown line is worth printing.
    if (semNumeros != ultimaLinha_ && !texto.trimmed().isEmpty() && !texto.endsWith(QStringLiteral(" - "))) {
        ultimaLinha_ = semNumeros;
        escreve_(texto);
    }
}

void ImpressoraErroPadrao::etapa(const QString& texto)
{
    etapa_ = texto;
    inicioEnvio_.esquece();
    mostra(texto);
}

void ImpressoraErroPadrao::tempo(int decorridos, int esperados) { mostra(TextoContagem(etapa_, decorridos, esperados)); }

void ImpressoraErroPadrao::bytes(qint64 feito, qint64 total)
{
    const QDateTime& inicio = inicioEnvio_.marca();
    if (!ecoPrevisao_.isValid() || ecoPrevisao_.elapsed() >= 1000) {
        ecoPrevisao_.start();
        escreve_(LinhaPrevisao(inicio, feito, total));
    }
}
