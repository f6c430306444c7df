#pragma once
// The one way long work leaves a window's thread: the work runs on a thread of
// its own and its typed result is handed, through a queued call, to a receiver
// on the receiver's own thread. The window thread never waits and never pumps
// events for it. Core only (QtCore), so the pattern is tested without a display.
#include <QObject>
#include <QPointer>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// What a piece of work left behind: its value, or the exception that ended it
// (reported to the receiver, never lost on the worker thread).
template <typename T>
struct FimTrabalho {
    std::optional<T> valor;
    std::exception_ptr erro;
};

namespace trabalho_detalhe {
// Starts `fio`; once it has finished, `entrega` runs on `receptor`'s thread,
// unless `receptor` is gone by then.
void Inicia(QThread* fio, QObject* receptor, std::function<void()> entrega);
}

// Runs `trabalho()` on a new thread and then `entrega(FimTrabalho<T>)` on the
// receiver's thread. Anything the work posted to the receiver before it ended
// (a stage text, a progress signal) arrives ahead of the result. A receiver
// destroyed before the end is not called. A program that quits meanwhile waits
// for the work rather than tear its libraries down under it. The thread deletes
// itself once it has ended; the pointer returned only tells whether it is gone.
template <typename Funcao, typename Entrega>
QPointer<QThread> IniciaTrabalho(QObject* receptor, Funcao trabalho, Entrega entrega)
{
    using T = std::invoke_result_t<Funcao&>;
    auto fim = std::make_shared<FimTrabalho<T>>();
    QThread* fio = QThread::create([fim, trabalho = std::move(trabalho)]() mutable {
        try {
            fim->valor.emplace(trabalho());
        } catch (...) {
            fim->erro = std::current_exception();
        }
    });
    QPointer<QThread> vigia(fio);
    trabalho_detalhe::Inicia(fio, receptor, [fim, entrega = std::move(entrega)]() mutable { entrega(std::move(*fim)); });
    return vigia;
}

// The other direction: a worker asks the receiver's thread to do `acao` and
// waits until it is done (at once, when already on that thread). A receiver
// that is gone does nothing.
void ExecutaNoFioDe(QObject* receptor, const std::function<void()>& acao);

// The same without waiting (a stage text, a line the work read), for a
// receiver on the application's thread (a window): `acao` runs later on that
// thread, in the order posted and ahead of the work's result; a receiver gone by
// then does not run it. `receptor` is taken on its own thread, where the work
// is set up, since a worker cannot look at an object another thread may be
// destroying.
void EnviaAoFioDe(const QPointer<QObject>& receptor, std::function<void()> acao);
