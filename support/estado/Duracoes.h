#pragma once
// The measured durations of the last backup and test restore of a database,
// kept in the runner's state (estado.ini, subject "Duracoes") so the next run
// can count down. They only feed that countdown: a write the file refuses is
// reported on standard error and the run goes on.
//
// Earlier versions kept them in CONFIG.ini's [Sistema], as "TBckp<tag><name>"
// and "TRest<tag><name>" (ChaveDuracao). While estado.ini holds nothing of a
// database's durations they are read from there, so the first run after the
// upgrade still counts down; its first write takes both over into estado.ini,
// and from then on the old keys are never read again. CONFIG.ini is not
// written: the old keys stay there as keys the settings tool does not know.
#include <QString>

#include <optional>

class Duracoes {
public:
    // The durations of `nomeBanco` measured under the system tag `sistema`, kept
    // beside `arquivoConfig` (the installation's CONFIG.ini). An empty system tag
    // or file reads and writes nothing (both durations are 0).
    Duracoes(const QString& sistema, const QString& nomeBanco, const QString& arquivoConfig);

    int backup() const { return backup_.value_or(0); }
    int restauracao() const { return restauracao_.value_or(0); }
    void gravaBackup(int segundos);
    void gravaRestauracao(int segundos);

private:
    void grava(const QString& qual, int segundos);

    bool ativo_;
    QString sistema_;
    QString nomeBanco_;
    QString arquivoConfig_;
    // Each as known: measured, kept in estado.ini, or the old key's; absent when
    // never measured, and then not written either.
    std::optional<int> backup_;
    std::optional<int> restauracao_;
};
