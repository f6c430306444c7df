// The run as a job of the core, under a core application and no widget: what a
// window or main sees of it (its signals, in order, and the outcome it keeps),
// with the stand-in gbak doing a whole run.
#include "apoio/Arquivos.h"
#include "apoio/Instalacao.h"
#include "Desfecho.h"
#include "Notificador.h"
#include "TrabalhoBackup.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

namespace {

// A sink called on the run's own thread: the texts it got and the threads it
// got them on.
class EcoGravador : public SaidaProgresso {
public:
    void etapa(const QString& texto) override
    {
        const std::lock_guard trava(mutex);
        etapas << texto;
        fios.insert(QThread::currentThread());
    }
    void tempo(int, int) override {}
    void bytes(qint64, qint64) override {}

    std::mutex mutex;
    QStringList etapas;
    QSet<QThread*> fios;
};

// An eco that breaks on the first stage, as a fault no stage of the run catches.
class EcoQuebrado : public SaidaProgresso {
public:
    void etapa(const QString&) override { throw std::logic_error("eco quebrado"); }
    void tempo(int, int) override {}
    void bytes(qint64, qint64) override {}
};

// Everything a watcher on the job's thread received, in the order it came.
struct Observador {
    QStringList ordem;
    QStringList etapas;
    std::optional<int> codigo;
    std::exception_ptr erro;

    void acompanha(TrabalhoBackup& t, QEventLoop& laco)
    {
        QObject::connect(&t, &TrabalhoBackup::iniciado, &laco, [this] { ordem << QStringLiteral("iniciado"); });
        QObject::connect(&t, &TrabalhoBackup::etapa, &laco, [this](const QString& texto) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread()) << "progress delivered off the watcher's thread";
            if (ordem.isEmpty() || ordem.last() != QStringLiteral("etapa"))
                ordem << QStringLiteral("etapa");
            etapas << texto;
        });
        QObject::connect(&t, &TrabalhoBackup::concluido, &laco, [this, &laco](int c) {
            ordem << QStringLiteral("concluido");
            codigo = c;
            laco.quit();
        });
        QObject::connect(&t, &TrabalhoBackup::erroInesperado, &laco, [this, &laco](std::exception_ptr e) {
            ordem << QStringLiteral("erro");
            erro = e;
            laco.quit();
        });
    }
};

class Trabalho : public ::testing::Test {
protected:
    QTemporaryDir dir;
    const QString pasta = dir.path() + QLatin1Char('/');
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    NotificaRegistro registro{pasta};

    void SetUp() override
    {
        ASSERT_TRUE(GravaArquivo(pasta + QStringLiteral("CONFIG.ini"), ConfigFalso(destino, "Restaura=1\r\n")));
    }
    QStringList Linhas() const { return QString::fromLocal8Bit(LeArquivo(pasta + QStringLiteral("registro.txt"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }
};

// A whole good run: it announces its start, then its stages (the same texts the
// worker-side eco printed, there on the worker), then its end; the outcome kept
// by the job is the one it signalled, and the notifiers were told. A file with
// one database names none in its stage texts.
TEST_F(Trabalho, EtapasAntesDoFimEDesfechoGuardado)
{
    EcoGravador eco;
    TrabalhoBackup trabalho(pasta, pasta + QStringLiteral("CONFIG.ini"), {&registro});
    trabalho.acrescentaEco(&eco);
    QEventLoop laco;
    Observador o;
    o.acompanha(trabalho, laco);
    EXPECT_TRUE(trabalho.desfechos().isEmpty());

    trabalho.inicia();
    laco.exec();

    EXPECT_EQ(o.ordem, (QStringList{QStringLiteral("iniciado"), QStringLiteral("etapa"), QStringLiteral("concluido")}));
    EXPECT_TRUE(o.etapas.contains(QStringLiteral("Compactando arquivo..."))) << o.etapas.join(QLatin1Char('|')).toStdString();
    {
        const std::lock_guard trava(eco.mutex);
        EXPECT_EQ(eco.etapas, o.etapas);
        EXPECT_FALSE(eco.fios.contains(qApp->thread()));
        EXPECT_EQ(eco.fios.size(), 1);
    }
    ASSERT_EQ(trabalho.desfechos().size(), 1);
    EXPECT_EQ(o.codigo, 0) << TextoResultado(trabalho.desfechos().first()).toStdString();
    EXPECT_EQ(trabalho.codigoSaida(), 0);
    ASSERT_EQ(Linhas().size(), 1);
    EXPECT_TRUE(Linhas().first().contains(QStringLiteral(" - OK - Executado com sucesso"))) << Linhas().first().toStdString();
}

// A fault no stage caught ends the job with the error itself, for the crash
// reporter: no outcome, no `concluido`.
TEST_F(Trabalho, ErroQueNenhumaEtapaPegouChegaComoErro)
{
    EcoQuebrado eco;
    TrabalhoBackup trabalho(pasta, pasta + QStringLiteral("CONFIG.ini"), {&registro});
    trabalho.acrescentaEco(&eco);
    QEventLoop laco;
    Observador o;
    o.acompanha(trabalho, laco);
    trabalho.inicia();
    laco.exec();

    EXPECT_EQ(o.ordem.last(), QStringLiteral("erro")) << o.ordem.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(o.ordem.contains(QStringLiteral("concluido")));
    ASSERT_TRUE(o.erro);
    EXPECT_THROW(std::rethrow_exception(o.erro), std::logic_error);
    EXPECT_TRUE(trabalho.desfechos().isEmpty());
}

}
