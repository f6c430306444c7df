/*
 * Counts live captures under a mutex: the first clears the recorded signal and installs one
 * handler for SIGTERM, SIGINT and SIGHUP, and the last puts back what was there. The handler keeps
 * only the first signal, in a lock-free atomic that SinalRecebido reads. A thread-local count of
 * open EsperaInterrompivel objects makes EsperaDeveParar true only on threads waiting that way
 * after a signal.
 */
#include "plataforma/Interrupcao.h"

#include <QtGlobal>

#include <atomic>
#include <iterator>
#include <mutex>

#ifndef Q_OS_WIN
#include <csignal>
#endif

namespace {

// Set by the handler: an atomic that needs no lock is safe to store from one.
std::atomic<int> sinalRecebido{0};
static_assert(std::atomic<int>::is_always_lock_free);

std::mutex capturasMutex;
int capturas = 0;
std::atomic<bool> capturada{false};

// Per thread: a recorded signal stops waits only on the threads that opened an
// EsperaInterrompivel.
thread_local int esperasInterrompiveis = 0;

#ifndef Q_OS_WIN
constexpr int SinaisQueEncerram[] = {SIGTERM, SIGINT, SIGHUP};
// The dispositions in force before the outermost capture, index for index with the signals, put
// back by the last destructor.
struct sigaction antes[std::size(SinaisQueEncerram)];

extern "C" void RegistraSinal(int sinal)
{
    // The first one is the reason; a second Ctrl-C changes nothing.
    int nenhum = 0;
    sinalRecebido.compare_exchange_strong(nenhum, sinal);
}
#endif

}  // namespace

CapturaInterrupcao::CapturaInterrupcao()
{
    const std::lock_guard trava(capturasMutex);
    if (capturas++ > 0)
        return;
    sinalRecebido = 0;
    capturada = true;
#ifndef Q_OS_WIN
    struct sigaction acao {};
    acao.sa_handler = RegistraSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = 0;  // no SA_RESTART: a blocked read returns
    for (size_t i = 0; i < std::size(SinaisQueEncerram); ++i)
        sigaction(SinaisQueEncerram[i], &acao, &antes[i]);
#endif
}

CapturaInterrupcao::~CapturaInterrupcao()
{
    const std::lock_guard trava(capturasMutex);
    if (--capturas > 0)
        return;
#ifndef Q_OS_WIN
    for (size_t i = 0; i < std::size(SinaisQueEncerram); ++i)
        sigaction(SinaisQueEncerram[i], &antes[i], nullptr);
#endif
    capturada = false;
}

int SinalRecebido() { return sinalRecebido.load(); }

QString NomeDoSinal(int sinal)
{
#ifndef Q_OS_WIN
    switch (sinal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        break;
    }
#endif
    // Any other number, and every number on Windows, reads like "sinal 10".
    return QStringLiteral("sinal %1").arg(sinal);
}

EsperaInterrompivel::EsperaInterrompivel() { ++esperasInterrompiveis; }
EsperaInterrompivel::~EsperaInterrompivel() { --esperasInterrompiveis; }

bool EsperaDeveParar() { return esperasInterrompiveis > 0 && sinalRecebido.load() != 0; }

bool InterrupcaoCapturada() { return capturada.load(); }
