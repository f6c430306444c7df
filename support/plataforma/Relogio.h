#pragma once
// The clock and the sleep of a short wait, handed to the wait so that a test can
// run it on a clock of its own, which moves only when the wait sleeps, instead of
// spending real time.
#include <QtGlobal>

#include <functional>

class Relogio {
public:
    virtual ~Relogio() = default;
    // Milliseconds from an arbitrary origin; never goes back.
    virtual qint64 milissegundos() = 0;
    virtual void dorme(int milissegundos) = 0;
    // A wait of at most `milissegundos` for something outside that may come
    // sooner (a child process that ends): `espera(n)` blocks on it for at most n
    // milliseconds. The machine's clock hands it the whole wait. Any other clock
    // sleeps its own sleep and then has it look without blocking (`espera(0)`),
    // so that a test's clock moves by the wait, and the test may change the world
    // in that sleep, while no real time passes.
    virtual void aguarda(int milissegundos, const std::function<void(int)>& espera)
    {
        dorme(milissegundos);
        espera(0);
    }
};

// The machine's monotonic clock and a real sleep of the calling thread.
Relogio& RelogioReal();
