#pragma once
// A restore that did not end (its process killed, the power cut) leaves its
// journal (procedimento/DiarioRestauracao) and perhaps a database shut down,
// half written over, or a scratch database as large as the database. Both
// programs call this at their start (Zozedad before any verb and before its
// window, Vaultrun before it backs up), and a restore before it begins: the
// database is brought back on line, or, when gbak was writing over it, the copy
// taken before is put back; the scratch files go; the journal goes once that is
// done. What cannot be put right is said with exactly what to do.
#include "nucleo/Falha.h"

#include <QByteArray>
#include <QString>

#include <optional>

enum class DesfechoRecuperacao {
    Nenhuma,      // no journal: nothing was interrupted
    EmAndamento,  // a restore is running now (a live process holds its lock): nothing touched
    Recuperada,   // the leftovers were undone; `texto` says how
    Falhou,       // they could not be; `texto` says what to do
};

struct RecuperacaoRestauracao {
    DesfechoRecuperacao desfecho = DesfechoRecuperacao::Nenhuma;
    QString alvo;   // the database the restore was replacing (server prefix and path)
    // One sentence, "restauração interrompida encontrada: ...", for Recuperada
    // and Falhou; empty otherwise.
    QString texto;
};

// Takes the restore lock for the time it works, reads the administrator's
// password from `arquivoConfiguracao` (SYSDBAPass) when there is a journal.
RecuperacaoRestauracao RecuperaRestauracaoInterrompida(const QString& pastaPrograma, const QString& arquivoConfiguracao);

// The same, for a caller that holds the restore lock already (a restore about
// to begin) and gives the password.
RecuperacaoRestauracao DesfazRestauracaoInterrompida(const QString& pastaPrograma, const QByteArray& senha);

// What a scheduled backup of `alvo` (server prefix and path) makes of it, before
// it begins: the sentence that stops the run (leftovers that could not be put
// right, or a restore of this very database running now), or the note its run
// log line carries (leftovers put right). Neither when there was nothing.
struct RestauracaoAntesDoBackup {
    std::optional<Falha> impede;
    QString nota;
};
RestauracaoAntesDoBackup RecuperaAntesDoBackup(const QString& pastaPrograma, const QString& arquivoConfiguracao,
                                               const QString& alvo);
