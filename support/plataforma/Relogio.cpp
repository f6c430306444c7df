#include "plataforma/Relogio.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

class RelogioDaMaquina : public Relogio {
public:
    RelogioDaMaquina() { inicio_.start(); }
    qint64 milissegundos() override { return inicio_.elapsed(); }
    void dorme(int ms) override { QThread::msleep(static_cast<unsigned long>(qMax(0, ms))); }
    // Blocks on the thing itself: it may come before the time is up.
    void aguarda(int ms, const std::function<void(int)>& espera) override { espera(qMax(0, ms)); }

private:
    QElapsedTimer inicio_;
};

}

Relogio& RelogioReal()
{
    // Thread-safe: QElapsedTimer only reads the clock after its start.
    static RelogioDaMaquina relogio;
    return relogio;
}
