#pragma once
// A clock for the waits that take a plataforma/Relogio: it moves only when the
// wait sleeps or waits, by the milliseconds asked, so no real time passes.
#include "plataforma/Relogio.h"

#include <functional>

class RelogioDeTeste : public Relogio {
public:
    // Called at each pause once the clock has moved, with the pause's number
    // (from 1): where a test changes the world as time passing would (a report
    // grows, a child is let go).
    std::function<void(int)> aCadaPausa;
    int pausas = 0;
    qint64 agora = 1000;
    // Set by a pause that let go the thing a wait is on: from then on each wait
    // blocks for real until it comes (at most `LimiteReal`), and the clock
    // stands still, so nothing it counts happens after that pause.
    bool esperaReal = false;
    static constexpr int LimiteReal = 60000;

    qint64 milissegundos() override { return agora; }
    void dorme(int ms) override
    {
        ++pausas;
        agora += ms;
        if (aCadaPausa)
            aCadaPausa(pausas);
    }
    void aguarda(int ms, const std::function<void(int)>& espera) override
    {
        if (!esperaReal)
            dorme(ms);
        espera(esperaReal ? LimiteReal : 0);
    }
};
