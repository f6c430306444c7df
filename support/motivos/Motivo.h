#pragma once
// Why something failed, in two parts kept apart until the text is written: the
// sentence the operator reads, in Portuguese, and the words of the library, the
// tool or the server it came from, as they said them (what a search on the web,
// or the vendor's support, knows it by).
#include <QString>

struct Motivo {
    // In Portuguese. Empty when nobody here put the failure into words: a
    // server's own reply is passed on as it came.
    QString frase;
    // As libcurl, OpenSSL, libssh2, gbak or the server said it; empty when the
    // sentence is all there is (a failure this program found itself).
    QString original;

    bool vazio() const { return frase.isEmpty() && original.isEmpty(); }

    // The one way a reason becomes text: "frase [original]"; either alone when
    // the other is empty.
    QString texto() const
    {
        if (original.isEmpty())
            return frase;
        if (frase.isEmpty())
            return original;
        return frase + QStringLiteral(" [") + original + QLatin1Char(']');
    }
};
