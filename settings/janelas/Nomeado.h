#pragma once
#include <QLatin1String>

// The widget with its object name set, so a new control reads as one expression;
// the name is what the tests and the screenshots find it by.
template <class W>
W* Nomeado(W* w, const char* nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}
