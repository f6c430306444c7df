#pragma once
// One run at a time per database of an installation: two runs of one database
// started together (a slow night and the next scheduled start, or an operator
// starting one by hand) would write the same file names; runs of two databases
// write none in common and may overlap. A lock file in the program's folder
// (estado/ExecucaoEmAndamento names it) says a run is in progress;
// the system releases it when the run ends, and a lock left by a run that crashed
// is taken over (its process is gone).
//
// Beside the lock, the holder records when its run started, and clears that
// record when it lets go. A record found by the next holder belongs to a run that
// died without ending (killed, power cut): it has written no run log line, so the
// next run writes one for it.
#include "estado/ExecucaoEmAndamento.h"

#include <QDateTime>
#include <QLockFile>
#include <QString>

#include <optional>

class TravaExecucao {
public:
    // The lock of database `banco` (Configuracao::Banco; empty: the first).
    explicit TravaExecucao(const QString& pastaPrograma, const QString& banco = {});
    ~TravaExecucao();
    TravaExecucao(const TravaExecucao&) = delete;
    TravaExecucao& operator=(const TravaExecucao&) = delete;

    // True when this run now holds the lock; `inicio` is recorded as its start.
    bool adquire(const QDateTime& inicio);
    // The start of a run that held the lock before and died without releasing it,
    // as found by adquire. Empty when the last run ended normally.
    const std::optional<QDateTime>& execucaoInterrompida() const { return interrompida_; }
    // Clears the record and lets the lock go; nothing when it is not held.
    void libera();

private:
    QLockFile trava_;
    QString registroInicio_;
    bool adquirida_ = false;
    std::optional<QDateTime> interrompida_;
};

// The sentence for a run that died: "Execução interrompida; iniciada <start>".
QString TextoExecucaoInterrompida(const QDateTime& inicio);
