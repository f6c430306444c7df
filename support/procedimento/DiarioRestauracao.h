#pragma once
// The restore's journal: what a restore in progress has changed, written in the
// program folder (beside CONFIG.ini) before each step that changes anything, so
// that a restore killed half way (SIGKILL, a power cut) can be undone by the
// next start of Zozedad or of a scheduled run (procedimento/
// RestauracaoInterrompida). One restore at a time per installation holds the
// lock beside it; only the holder writes the journal, so a journal found by
// whoever takes the lock belongs to a restore that did not end.
//
// The file is plain "key=value" lines an operator can read; it holds paths, never
// a password. Each write replaces it whole (a temporary file renamed over it,
// forced to the disk, the folder too), so a power cut leaves the old journal
// or the new one, never half of one.
#include "nucleo/Resultado.h"

#include <QDateTime>
#include <QString>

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
    qint64 pid = 0;      // the process that wrote it
    QDateTime inicio;    // when the restore began
    QDateTime quando;    // when this stage began

    QString alvo() const { return host + banco; }
};

// `.Zozedad.restauracao` and the lock `.Zozedad.restauracao.lock`, in the program folder.
QString ArquivoDiarioRestauracao(const QString& pastaPrograma);
QString ArquivoTravaRestauracao(const QString& pastaPrograma);

// Writes the journal in place of the one there; the Falha says why it is not on
// the disk.
Resultado<> GravaDiario(const QString& pastaPrograma, const DiarioRestauracao& diario);

// The journal there, when there is one: a value, or why it cannot be read.
struct LeituraDiario {
    bool existe = false;
    std::optional<DiarioRestauracao> diario;
    QString erro;  // the file is there but not a journal this program wrote
};
LeituraDiario LeDiario(const QString& pastaPrograma);

// Removes it (and makes the removal stick through a power cut). False when it
// stays.
bool RemoveDiario(const QString& pastaPrograma);
