/*
 * Turns an exception that no stage caught into an "Erro inesperado:" line on standard error.
 * AplicacaoSemJanela applies this to event delivery, so an exception thrown from a handler ends
 * the process with CodigoFalhaInesperada.
 */
#include "nucleo/FalhaInesperada.h"

#include "plataforma/ErroPadrao.h"
#include "plataforma/TextoLocal.h"

#include <cstdlib>

QString TextoDaFalha(std::exception_ptr erro)
{
    if (!erro)
        return QStringLiteral("erro desconhecido");
    try {
        // Rethrowing is how the stored exception's type is learned. An exception that is not a
        // std::exception gets the fixed text.
        std::rethrow_exception(erro);
    } catch (const std::exception& e) {
        return DeTextoLocal(e.what());
    } catch (...) {
        return QStringLiteral("erro desconhecido");
    }
}

void EscreveFalhaInesperada(const QString& texto)
{
    EscreveLinhaNoErroPadrao(QStringLiteral("Erro inesperado: ") + texto);
}

bool AplicacaoSemJanela::notify(QObject* receptor, QEvent* evento)
{
    try {
        return QCoreApplication::notify(receptor, evento);
    } catch (...) {
        EscreveFalhaInesperada(TextoDaFalha(std::current_exception()));
    }
    // Reached only through the catch, because the try returns on every other path.
    std::exit(CodigoFalhaInesperada);
}
