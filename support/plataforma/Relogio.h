#pragma once
// The clock and the sleep of a short wait, handed to the wait so that a test can
// run it on a clock of its own, which moves only when the wait sleeps, instead of
// spending real time.
#include <QtGlobal>

class Relogio {
public:
    virtual ~Relogio() = default;
    // Milliseconds from an arbitrary origin; never goes back.
    virtual qint64 milissegundos() = 0;
    virtual void dorme(int milissegundos) = 0;
};

// The machine's monotonic clock and a real sleep of the calling thread.
Relogio& RelogioReal();
