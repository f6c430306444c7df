#pragma once
// What Zozedad decides once, in its composition root (settings/main.cpp), and
// hands down to the window, the command-line verbs and the checks: the folder it
// is installed in, its CONFIG.ini, how the destinations of a set of settings are
// made, the clock the history measures from, and how a child program is run.
// Nothing below the root looks any of these up by itself.
#include "agendamento/Agendamento.h"
#include "configuracao/Destinos.h"
#include "plataforma/Plataforma.h"

#include <QDateTime>
#include <QString>

#include <functional>

struct Configuracao;

// The off-site destinations of `cfg`, each reading its account again from
// `arquivoConfiguracao` when it works (configuracao/Destinos).
using FabricaDestinos = std::function<ListaDestinos(const Configuracao& cfg, const QString& arquivoConfiguracao)>;

// The next scheduled run of a database, as text for the operator.
using TextoProximaExecucao = std::function<QString(const QString& banco)>;

struct ContextoZozedad {
    // With its separator: the runner program, restore.log, the scratch folder
    // Restaura, registro.txt, a relative Metricas or Destino folder.
    QString pastaPrograma;
    // The settings file the window and the verbs read and write.
    QString arquivoConfiguracao;
    FabricaDestinos destinos;
    // The wall clock: the history's "how long ago".
    std::function<QDateTime()> agora;
    // The one way a child program is run and waited for ("Executar backup agora").
    ExecutorDeProcessos executor;
    // When the scheduler next runs a database (its name, "" for the first), as
    // the window shows it under the list of databases; empty text: not known.
    // Not set: the window shows no such line.
    TextoProximaExecucao proximaExecucao;
    // Puts every database's Horario into effect (timers or crontab lines,
    // agendamento/Agendamento) once the window has written a change of them.
    // Only the installed program's root sets it: a test's window, over a folder
    // of its own, must not schedule anything on the machine.
    std::function<ResultadoAgendamento()> agenda;
};

// The context of a Zozedad whose folder and settings file are these, over this
// machine's destinations, clock and processes. The root calls it with what it
// found; a test, with a folder of its own.
ContextoZozedad ContextoDaMaquina(const QString& pastaPrograma, const QString& arquivoConfiguracao);
