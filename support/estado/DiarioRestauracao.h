#pragma once
// The restore's journal: what a restore in progress has changed, written in the
// program folder (beside CONFIG.ini) before each step that changes anything, so
// that a restore killed half way (SIGKILL, a power cut) can be undone by the
// next start of Zozedad or of a scheduled run (restauracao/
// RestauracaoInterrompida). Each database of CONFIG.ini has its own journal
// and lock: one restore at a time per database holds the lock beside its
// journal, and restores of two databases never meet. Only the holder writes the
// journal, so a journal found by whoever takes the lock belongs to a restore
// that did not end.
//
// The file is plain "key=value" lines an operator can read; it holds paths, never
// a password. Each write replaces it whole (a temporary file renamed over it,
// forced to the disk, the folder too), so a power cut leaves the old journal
// or the new one, never half of one.
#include "nucleo/Resultado.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Where a restore stands, as far as the database is concerned.
enum class EtapaRestauracao {
    Provando,    // the backup is proved in a scratch database; the database untouched
    Desligada,   // the database is (being) shut down for the swap; otherwise untouched
    Trocando,    // the proven scratch database is renamed into the database's place
    PorCima,     // gbak restores over the database: it may be half written
    Repondo,     // the copy taken before is restored over the database
    Religando,   // the restore has ended; the database is brought back on line
};

struct DiarioRestauracao {
    EtapaRestauracao etapa = EtapaRestauracao::Provando;
    QString host;        // the server prefix ("localhost:", "servidor:")
    QString banco;       // the database as the server sees it
    QString gbak;        // the gbak the restore ran; gfix and isql beside it
    QString provisorio;  // the scratch database; empty when there is none (any more)
    QString copia;       // the copy of the database taken before; empty: none
    QString danificada;  // the file at the database's path that was not a database, moved aside there
    qint64 pid = 0;      // the process that wrote it
    QDateTime inicio;    // when the restore began
    QDateTime quando;    // when this stage began

    QString alvo() const { return host + banco; }
};

// In the program folder. `banco` is the database of CONFIG.ini the restore is
// of (Configuracao::Banco): the first one ("") keeps `.Zozedad.restauracao` and
// the lock `.Zozedad.restauracao.lock`, the names it had before a file could
// hold several, so an upgrade finds a journal an older Zozedad left; a further
// one has `.Zozedad.restauracao-<NOME>` and `.Zozedad.restauracao-<NOME>.lock`
// (a NOME is letters, digits, '_' and '-', so no further database's file is the
// first one's lock).
QString ArquivoDiarioRestauracao(const QString& pastaPrograma, const QString& banco = {});
QString ArquivoTravaRestauracao(const QString& pastaPrograma, const QString& banco = {});

// The databases whose journal is in the folder, the first ("") first, then the
// further ones by name: journals of databases the file may no longer have
// included, so none is left shut down because its section was removed.
QStringList BancosComDiario(const QString& pastaPrograma);

// Writes the journal in place of the one there; the Falha says why it is not on
// the disk.
Resultado<> GravaDiario(const QString& pastaPrograma, const DiarioRestauracao& diario);
Resultado<> GravaDiario(const QString& pastaPrograma, const QString& banco, const DiarioRestauracao& diario);

// The journal there, when there is one: a value, or why it cannot be read.
struct LeituraDiario {
    bool existe = false;
    std::optional<DiarioRestauracao> diario;
    QString erro;  // the file is there but not a journal this program wrote
};
LeituraDiario LeDiario(const QString& pastaPrograma, const QString& banco = {});

// Removes it (and makes the removal stick through a power cut). False when it
// stays.
bool RemoveDiario(const QString& pastaPrograma, const QString& banco = {});
