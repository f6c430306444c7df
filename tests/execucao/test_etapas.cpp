// A run as a list of steps (Executa): the steps run in order until one stops
// the run, and whatever stopped it the outcome is told in the one order, the
// lock let go before anyone who may wait for a person hears it. The full run
// and a point differ only where their kinds do: a lock held fails a full run
// and puts a point off, told to the line alone; the monitor follows full runs.
#include "Desfecho.h"
#include "EtapasComuns.h"
#include "ExecucaoEmCurso.h"
#include "Notificador.h"
#include "TravaExecucao.h"
#include "apoio/Arquivos.h"
#include "progresso/SaidaProgresso.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What the steps and the notifiers did, in order, in the run under test.
QStringList feitos;

// A notifier that notes each call it gets. A person's notes whether the
// database's run lock was free when it was told.
class Anotador : public Notificador {
public:
    Anotador(QString nome, QString pasta, bool pessoa = false, bool pontos = true)
        : nome_(std::move(nome)), pasta_(std::move(pasta)), pessoa_(pessoa), pontos_(pontos)
    {
    }
    void inicia(const Configuracao&) override { feitos << nome_ + QStringLiteral(".inicia"); }
    std::optional<StatusAviso> antecipa(const Desfecho&) override
    {
        feitos << nome_ + QStringLiteral(".antecipa");
        return std::nullopt;
    }
    Resultado<> notifica(const Desfecho&) override
    {
        QString nota = nome_ + QStringLiteral(".notifica");
        if (pessoa_) {
            TravaExecucao trava(pasta_);
            nota += trava.adquire(QDateTime::currentDateTime()) ? QStringLiteral(" livre") : QStringLiteral(" presa");
        }
        feitos << nota;
        return {};
    }
    bool esperaPessoa() const override { return pessoa_; }
    bool acompanhaPontos() const override { return pontos_; }

private:
    QString nome_;
    QString pasta_;
    bool pessoa_;
    bool pontos_;
};

bool Segue(ExecucaoEmCurso&)
{
    feitos << QStringLiteral("segue");
    return true;
}

bool Para(ExecucaoEmCurso& e)
{
    feitos << QStringLiteral("para");
    e.desfecho.falhaEm(TipoDesfecho::Backup, Falha{QStringLiteral("parou")});
    return false;
}

bool NuncaChega(ExecucaoEmCurso&)
{
    feitos << QStringLiteral("nunca");
    return true;
}

}

TEST(Etapas, UmaListaAteAEtapaQueParaEODesfechoContadoNaOrdem)
{
    const struct {
        const char* nome;
        TipoDeExecucao tipo;
        bool travada;  // another run holds the database's lock
        TipoDesfecho desfecho;
        int codigo;
        QStringList feitos;
    } casos[] = {
        {"completa", TipoDeExecucao::Completa, false, TipoDesfecho::Backup, 1,
         {"linha.inicia", "monitor.inicia", "alerta.inicia", "segue", "para", "linha.antecipa", "monitor.antecipa",
          "alerta.antecipa", "linha.notifica", "monitor.notifica", "alerta.notifica livre"}},
        // The monitor follows the full runs alone.
        {"ponto", TipoDeExecucao::Ponto, false, TipoDesfecho::Backup, 1,
         {"linha.inicia", "alerta.inicia", "segue", "para", "linha.antecipa", "alerta.antecipa", "linha.notifica",
          "alerta.notifica livre"}},
        // A full run the lock refuses has not begun: no start, but its failure
        // told as any.
        {"completa travada", TipoDeExecucao::Completa, true, TipoDesfecho::OutraExecucao, 1,
         {"linha.antecipa", "monitor.antecipa", "alerta.antecipa", "linha.notifica", "monitor.notifica",
          "alerta.notifica presa"}},
        // A point put off is news to the line alone.
        {"ponto travado", TipoDeExecucao::Ponto, true, TipoDesfecho::PontoAdiado, 0, {"linha.notifica"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir dir;
        const QString pasta = dir.path() + QLatin1Char('/');
        ASSERT_TRUE(GravaArquivo(pasta + QStringLiteral("CONFIG.ini"), "[Sistema]\r\n"));
        Anotador linha(QStringLiteral("linha"), pasta);
        Anotador monitor(QStringLiteral("monitor"), pasta, false, false);
        Anotador alerta(QStringLiteral("alerta"), pasta, true);
        SemProgresso progresso;
        TravaExecucao outra(pasta);
        if (c.travada) {
            ASSERT_TRUE(outra.adquire(QDateTime::currentDateTime()));
        }
        feitos.clear();
        const Desfecho d = Executa({pasta, pasta + QStringLiteral("CONFIG.ini"), progresso, {&linha, &monitor, &alerta}},
                                   c.tipo, {TomaTrava, IniciaNotificadores, Segue, Para, NuncaChega});
        EXPECT_EQ(feitos, c.feitos) << feitos.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(d.tipo, c.desfecho);
        EXPECT_EQ(d.codigoSaida(), c.codigo);
        // A point's outcome is one whatever came of it: its part is there.
        EXPECT_EQ(d.ponto.has_value(), c.tipo == TipoDeExecucao::Ponto);
        outra.libera();
        // Nothing holds the lock once the run is over.
        TravaExecucao depois(pasta);
        EXPECT_TRUE(depois.adquire(QDateTime::currentDateTime()));
    }
}
