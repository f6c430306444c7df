#pragma once
// One scheduled run, whole: the run lock, the settings and their checks, the
// backup procedure, the off-site copies and their proof, and the notifiers told
// of the outcome, as a list of steps (ExecucaoEmCurso) most of which a recovery
// point's run shares (EtapasComuns). It runs on whatever thread calls it (the
// runner gives it a worker thread) and reports progress only through the
// output-only sink.
#include "Desfecho.h"
#include "nucleo/Falha.h"

#include <QDateTime>
#include <QList>
#include <QString>

class Notificador;
class Relogio;
class SaidaProgresso;

struct PedidoExecucao {
    QString pastaPrograma;   // holds CONFIG.ini, registro.txt and the run locks
    QString arquivoConfig;   // the CONFIG.ini the run reads
    SaidaProgresso& progresso;
    QList<Notificador*> notificadores;  // told in order; see Notificador.h
    QString banco{};         // which of its databases (Configuracao::Banco; "" is the first)
    // The moment a recovery point is of (its name, its chain's rule, the
    // pruning of points); invalid: the machine's clock as the run starts.
    QDateTime agora{};
    // The clock a point's wait for a free minute runs on; null: the machine's.
    Relogio* relogio = nullptr;
};

// The run of the database `pedido.banco`: its settings, its own lock, its line.
Desfecho ExecutaBackup(const PedidoExecucao& pedido);

// The line of a [Banco:] section whose name is refused (`pedido.banco` is the
// name its line carries): a failure at the check stage, told to the notifiers
// as any run's outcome is, and nothing else done.
Desfecho RecusaSecao(const PedidoExecucao& pedido, const Falha& recusa);

// Tells the notifiers that wait for a person (the alert) of an outcome, as the
// run itself does last; for a run of several databases, which tells them only
// once every database has run, so that a dialog nobody answers at night holds
// no database back.
void NotificaQuemEspera(const QList<Notificador*>& notificadores, Desfecho& desfecho);
