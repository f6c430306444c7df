#pragma once
// A restore that did not end (its process killed, the power cut) leaves its
// journal (estado/DiarioRestauracao) and perhaps a database shut down,
// half written over, or a scratch database as large as the database. Both
// programs call this at their start (Zozedad before any verb and before its
// window, Vaultrun before it backs up), and a restore before it begins: the
// database is brought back on line, or, when gbak was writing over it, the copy
// taken before is put back; the scratch files go; the journal goes once that is
// done. What cannot be put right is said with exactly what to do.
//
// Each database of CONFIG.ini has its own journal and lock: each journal is
// undone with its own database's settings (SYSDBAPass), and a restore running
// for one database never keeps another's journal from being undone.
#include "configuracao/Configuracao.h"
#include "nucleo/Falha.h"

#include <QByteArray>
#include <QList>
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
    QString banco;  // whose journal it was: the database of CONFIG.ini ("" the first)
    // One sentence, "restauração interrompida encontrada: ...", for Recuperada
    // and Falhou; empty otherwise.
    QString texto;
};

// One database's journal (`banco`, "" the first): takes that database's restore
// lock for the time it works, and undoes it with the administrator's password
// the run read from that database's settings.
RecuperacaoRestauracao RecuperaRestauracaoDoBanco(const QString& pastaPrograma, const QString& banco,
                                                  const QByteArray& senhaSysdba);

// Every journal in the folder (BancosComDiario), each with its own database's
// settings; one whose section is gone from the file, with the first database's.
// One entry per journal found, in that order.
QList<RecuperacaoRestauracao> RecuperaRestauracoesInterrompidas(const QString& pastaPrograma,
                                                                const QString& arquivoConfiguracao);

// The same, told as one: the gravest outcome (Falhou, Recuperada, EmAndamento),
// the sentences of the journals undone or not joined, the alvo and banco of
// the first of that outcome. For a caller that shows one message.
RecuperacaoRestauracao RecuperaRestauracaoInterrompida(const QString& pastaPrograma, const QString& arquivoConfiguracao);

// For a caller that holds database `banco`'s restore lock already (a restore
// about to begin) and gives the password. Without `banco`: the first database.
RecuperacaoRestauracao DesfazRestauracaoInterrompida(const QString& pastaPrograma, const QString& banco,
                                                     const QByteArray& senha);
RecuperacaoRestauracao DesfazRestauracaoInterrompida(const QString& pastaPrograma, const QByteArray& senha);

// What a scheduled backup of `alvo` (server prefix and path) makes of it, before
// it begins: the sentence that stops the run (leftovers that could not be put
// right, or a restore of this very database running now), or the note its run
// log line carries (leftovers put right). Neither when there was nothing.
// A backup of `alvo` refused while a restore of it runs.
Falha RestauracaoEmCurso(const QString& alvo);

struct RestauracaoAntesDoBackup {
    std::optional<Falha> impede;
    QString nota;
};
//
// With `banco` naming the database being backed up: its own journal is undone
// (with `senhaSysdba`, from its settings), and only that, or a restore of the same `alvo` running
// under any database, stops the run. With the file alone (the form of a file
// that had one database): every journal is undone, and one of this `alvo`, or
// one that names no database, stops it.
RestauracaoAntesDoBackup RecuperaAntesDoBackup(const QString& pastaPrograma, const QString& banco,
                                               const QByteArray& senhaSysdba, const QString& alvo);
RestauracaoAntesDoBackup RecuperaAntesDoBackup(const QString& pastaPrograma, const QString& arquivoConfiguracao,
                                               const QString& alvo);
