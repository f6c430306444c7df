#pragma once
// A destination that took this run's copy, listed at most once for all the work
// that follows the upload: the check of the versions it keeps and the proof of
// its copies read the same answer, and a destination neither needs is not listed.
#include "destinos/Destino.h"

#include <optional>

class ListagemUnica {
public:
    explicit ListagemUnica(Destino& destino) : destino_(destino) {}

    Destino& destino() const { return destino_; }
    // The destination's listing, asked for on the first call.
    const ListagemDestino& lista()
    {
        if (!lida_)
            lida_ = destino_.lista();
        return *lida_;
    }

private:
    Destino& destino_;
    std::optional<ListagemDestino> lida_;
};
