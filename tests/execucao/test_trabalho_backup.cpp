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

// Stands for the alert: a notifier that waits for a person. It notes, for each
// outcome it is told, the database and how many run log lines were written by then.
class PessoaGravadora : public Notificador {
public:
    explicit PessoaGravadora(QString registro) : registro_(std::move(registro)) {}
    bool esperaPessoa() const override { return true; }
    Resultado<> notifica(const Desfecho& d) override
    {
        vistos << QStringLiteral("%1@%2").arg(d.banco).arg(LeArquivo(registro_).count("\r\n"));
        return {};
    }
    QStringList vistos;

private:
    QString registro_;
};

// A file of two databases, the second one failing: each runs in turn, the
// stage texts name the database being backed up (the window shows them), the
// job keeps both outcomes and ends with code 1. Whoever waits for a person is
// told of each outcome only once both databases have run and written their
// lines: an alert nobody answers holds no database back.
TEST_F(Trabalho, DoisBancosEmSequenciaAlertaSoNoFim)
{
    ASSERT_TRUE(GravaArquivo(pasta + QStringLiteral("CONFIG.ini"),
                             ConfigFalso(destino, "Restaura=1\r\n") + "[Banco:FISCAL]\r\nOrigem=/dados/FISCAL.FDB\r\nGBAK=/nao/existe\r\n"));
    PessoaGravadora pessoa(pasta + QStringLiteral("registro.txt"));
    TrabalhoBackup trabalho(pasta, pasta + QStringLiteral("CONFIG.ini"), {&pessoa, &registro});
    QEventLoop laco;
    Observador o;
    o.acompanha(trabalho, laco);
    trabalho.inicia();
    laco.exec();

    EXPECT_EQ(o.codigo, 1);
    EXPECT_EQ(trabalho.codigoSaida(), 1);
    ASSERT_EQ(trabalho.desfechos().size(), 2);
    EXPECT_EQ(trabalho.desfechos()[0].banco, QString());
    EXPECT_EQ(trabalho.desfechos()[0].codigoSaida(), 0);
    EXPECT_EQ(trabalho.desfechos()[1].banco, QStringLiteral("FISCAL"));
    EXPECT_EQ(trabalho.desfechos()[1].codigoSaida(), 1);
    EXPECT_TRUE(o.etapas.contains(QStringLiteral("Sistema: Compactando arquivo..."))) << o.etapas.join(QLatin1Char('|')).toStdString();
    for (const QString& e : o.etapas)
        EXPECT_TRUE(e.startsWith(QStringLiteral("Sistema: ")) || e.startsWith(QStringLiteral("FISCAL: "))) << e.toStdString();
    EXPECT_EQ(pessoa.vistos, (QStringList{QStringLiteral("@2"), QStringLiteral("FISCAL@2")}));
    ASSERT_EQ(Linhas().size(), 2);
    EXPECT_TRUE(Linhas()[1].contains(QStringLiteral(" - Base FISCAL - FALHA - Ferramenta para backup não localizada (GBAK)."))) << Linhas()[1].toStdString();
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
