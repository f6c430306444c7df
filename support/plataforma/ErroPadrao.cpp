/*
 * Encodes text for the locale and writes it to stderr, flushing each time so nothing waits in a
 * buffer.
 */
#include "plataforma/ErroPadrao.h"

#include "plataforma/TextoLocal.h"

#include <cstdio>

void EscreveNoErroPadrao(const QString& texto)
{
    const QByteArray bytes = ParaTextoLocal(texto);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void EscreveLinhaNoErroPadrao(const QString& linha) { EscreveNoErroPadrao(linha + QLatin1Char('\n')); }
