#pragma once
// One scheduled run, whole: the run lock, the settings and their checks, the
// backup procedure, the off-site copies, and the notifiers told of the outcome.
// It runs on whatever thread calls it (the runner gives it a worker thread) and
// reports progress only through the output-only sink.
#include "Desfecho.h"

#include <QList>
#include <QString>

class Notificador;
class SaidaProgresso;

struct PedidoExecucao {
    QString pastaPrograma;   // holds CONFIG.ini, registro.txt and the run lock
    QString arquivoConfig;   // the CONFIG.ini the run reads
    SaidaProgresso& progresso;
    QList<Notificador*> notificadores;  // told in order; see Notificador.h
};

Desfecho ExecutaBackup(const PedidoExecucao& pedido);
