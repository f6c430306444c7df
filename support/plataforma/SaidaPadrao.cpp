#include "plataforma/SaidaPadrao.h"

#include "plataforma/TextoLocal.h"

#include <cstdio>

void EscreveNaSaidaPadrao(const QString& texto)
{
    const QByteArray bytes = ParaTextoLocal(texto);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
