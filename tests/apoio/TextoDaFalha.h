#pragma once
// A step's failure as the run log line writes it, empty when the step worked:
// what a test shows beside a verdict it did not expect.
#include "nucleo/Resultado.h"

#include <QString>

template <class T>
QString TextoDaFalha(const Resultado<T>& r)
{
    return r ? QString() : r.falha().texto();
}
