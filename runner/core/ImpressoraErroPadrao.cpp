#include "ImpressoraErroPadrao.h"

#include "Envio.h"
#include "plataforma/ErroPadrao.h"

ImpressoraErroPadrao::ImpressoraErroPadrao(std::function<void(const QString&)> escreve) : escreve_(std::move(escreve))
{
    if (!escreve_)
        escreve_ = EscreveLinhaNoErroPadrao;
}

void ImpressoraErroPadrao::mostra(const Dito& dito, const QString& linha)
{
    if (ultimo_ == dito || linha.trimmed().isEmpty())
        return;
    ultimo_ = dito;
    escreve_(linha);
}

void ImpressoraErroPadrao::novaEtapa(const QString& texto)
{
    etapa_ = texto;
    inicioEnvio_.esquece();
}

void ImpressoraErroPadrao::etapa(const QString& texto)
{
    novaEtapa(texto);
    mostra({texto, std::nullopt}, texto);
}

// Only the words of the countdown that follows: its line says them.
void ImpressoraErroPadrao::etapaDaContagem(const QString& prefixo) { novaEtapa(prefixo); }

// The countdown's figures change every second; its line is worth printing only
// when its words do (from "Restando" to "Medindo").
void ImpressoraErroPadrao::tempo(int decorridos, int esperados)
{
    mostra({etapa_, ContagemDe(decorridos, esperados)}, TextoContagem(etapa_, decorridos, esperados));
}

void ImpressoraErroPadrao::bytes(qint64 feito, qint64 total)
{
    const QDateTime& inicio = inicioEnvio_.marca();
    if (!ecoPrevisao_.isValid() || ecoPrevisao_.elapsed() >= 1000) {
        ecoPrevisao_.start();
        escreve_(LinhaPrevisao(inicio, feito, total));
    }
}
