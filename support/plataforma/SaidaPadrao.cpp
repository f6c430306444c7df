/*
 * Converts text to the locale's bytes and writes it to stdout, flushing after every write.
 */
#include "plataforma/SaidaPadrao.h"

#include "plataforma/TextoLocal.h"

#include <cstdio>

void EscreveNaSaidaPadrao(const QString& texto) { EscreveBytesNaSaidaPadrao(ParaTextoLocal(texto)); }

void EscreveBytesNaSaidaPadrao(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
