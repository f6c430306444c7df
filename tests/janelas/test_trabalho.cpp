// The worker pattern every window uses for long work: where the result lands,
// what happens to a receiver that is gone, and what becomes of an exception.
#include "nucleo/Trabalho.h"

#include <QEventLoop>
#include <QThread>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>

namespace {

// Runs the current thread's loop until `fio` has ended and deleted itself: by
// then any delivery it queued on this thread has run.
void EsperaFim(const QPointer<QThread>& fio)
{
    if (!fio)
        return;
    QEventLoop laco;
    QObject::connect(fio, &QObject::destroyed, &laco, &QEventLoop::quit);
    laco.exec();
}

}  // namespace

// The receiver lives on a thread of its own, neither the caller's nor the work's:
// the result must be handed over there, after what the work posted there itself.
TEST(Trabalho, ResultadoChegaNoFioDoReceptorDepoisDoQueOTrabalhoPostou)
{
    QThread destinatario;
    destinatario.start();
    auto* receptor = new QObject;
    receptor->moveToThread(&destinatario);

    QThread* fioDoTrabalho = nullptr;
    QThread* fioDaEntrega = nullptr;
    QStringList ordem;
    QEventLoop laco;
    IniciaTrabalho(
        receptor,
        [&] {
            fioDoTrabalho = QThread::currentThread();
            QMetaObject::invokeMethod(receptor, [&] { ordem << QStringLiteral("etapa"); }, Qt::QueuedConnection);
            return 42;
        },
        [&](FimTrabalho<int> fim) {
            fioDaEntrega = QThread::currentThread();
            ordem << QStringLiteral("fim %1").arg(fim.valor.value_or(-1));
            EXPECT_FALSE(fim.erro);
            QMetaObject::invokeMethod(&laco, &QEventLoop::quit, Qt::QueuedConnection);
        });
    laco.exec();
    QMetaObject::invokeMethod(receptor, [receptor] { delete receptor; }, Qt::BlockingQueuedConnection);
    destinatario.quit();
    destinatario.wait();

    EXPECT_EQ(fioDaEntrega, &destinatario);
    EXPECT_NE(fioDoTrabalho, &destinatario);
    EXPECT_NE(fioDoTrabalho, QThread::currentThread());
    EXPECT_EQ(ordem, (QStringList{QStringLiteral("etapa"), QStringLiteral("fim 42")}));
}

// A window closed while its work runs is not called when the work ends.
TEST(Trabalho, ReceptorDestruidoAntesDoFimNaoEChamado)
{
    auto receptor = std::make_unique<QObject>();
    std::promise<void> solta;
    bool chamado = false;
    const QPointer<QThread> fio = IniciaTrabalho(
        receptor.get(), [aguardo = solta.get_future().share()] { aguardo.wait(); return 1; },
        [&](FimTrabalho<int>) { chamado = true; });
    receptor.reset();
    solta.set_value();
    EsperaFim(fio);
    EXPECT_FALSE(fio);
    EXPECT_FALSE(chamado);
}

// An exception that escapes the work reaches the receiver with its message; the
// worker thread neither swallows it nor takes the program down.
TEST(Trabalho, ExcecaoNoTrabalhoChegaAoReceptor)
{
    QObject receptor;
    std::optional<FimTrabalho<QString>> recebido;
    const QPointer<QThread> fio = IniciaTrabalho(
        &receptor, []() -> QString { throw std::runtime_error("disco cheio"); },
        [&](FimTrabalho<QString> fim) { recebido = std::move(fim); });
    EsperaFim(fio);
    ASSERT_TRUE(recebido);
    EXPECT_FALSE(recebido->valor);
    ASSERT_TRUE(recebido->erro);
    try {
        std::rethrow_exception(recebido->erro);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "disco cheio");
    }
}

// A worker asking the receiver's thread to act waits until it has acted; on
// that thread already, it acts at once; a receiver that is gone does nothing.
TEST(Trabalho, ExecutaNoFioDoReceptorEsperaAAcao)
{
    QObject receptor;
    QThread* ondeAgiu = nullptr;
    bool agiuAntesDeVoltar = false;
    QEventLoop laco;
    IniciaTrabalho(
        &receptor,
        [&] {
            ExecutaNoFioDe(&receptor, [&] { ondeAgiu = QThread::currentThread(); });
            agiuAntesDeVoltar = ondeAgiu != nullptr;
            return 0;
        },
        [&](FimTrabalho<int>) { laco.quit(); });
    laco.exec();
    EXPECT_TRUE(agiuAntesDeVoltar);
    EXPECT_EQ(ondeAgiu, QThread::currentThread());

    bool direto = false;
    ExecutaNoFioDe(&receptor, [&] { direto = true; });
    EXPECT_TRUE(direto);
    bool semReceptor = false;
    ExecutaNoFioDe(nullptr, [&] { semReceptor = true; });
    EXPECT_FALSE(semReceptor);
}

// What a worker posts without waiting (stage texts, a child's lines) arrives on
// the receiver's thread in the order posted, ahead of the result; posted for a
// receiver destroyed before it arrives, it is dropped.
TEST(Trabalho, EnviaAoFioChegaEmOrdemAntesDoFim)
{
    QObject receptor;
    auto efemero = std::make_unique<QObject>();
    const QPointer<QObject> vivo(&receptor);
    const QPointer<QObject> efemeroVivo(efemero.get());
    QStringList ordem;
    std::promise<void> postou;
    std::promise<void> solta;
    const QPointer<QThread> fio = IniciaTrabalho(
        &receptor,
        [&, aguardo = solta.get_future().share()] {
            for (const char* etapa : {"um", "dois", "tres"})
                EnviaAoFioDe(vivo, [&ordem, etapa] { ordem << QLatin1String(etapa); });
            EnviaAoFioDe(efemeroVivo, [&ordem] { ordem << QStringLiteral("perdida"); });
            postou.set_value();
            aguardo.wait();
            return 0;
        },
        [&](FimTrabalho<int>) { ordem << QStringLiteral("fim"); });
    postou.get_future().wait();
    efemero.reset();
    solta.set_value();
    EsperaFim(fio);
    EXPECT_EQ(ordem, (QStringList{QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("tres"), QStringLiteral("fim")}));
}
