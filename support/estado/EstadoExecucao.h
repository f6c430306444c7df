#pragma once
// The runner's own state: what its runs learnt that the next run must know,
// kept in "estado.ini" beside CONFIG.ini (owner-only, as CONFIG.ini) and never
// in it. Its subjects, each read and written by one file:
//   "Provas"        when the copies at each place were last proven (ProvasGuardadas)
//   "ProvasAntigas" that the proofs an earlier version kept in CONFIG.ini were
//                   taken over (ProvasAntigas)
//   "Gravadas"      which versions it wrote at a versioned store (VersoesGravadas)
//   "Enviadas"      which copies it sent to a place without versions and still
//                   keeps there, with their sizes (CopiasEnviadas)
//   "Figuras"       the metrics' figures of a database, "Envios" a place's last
//                   copy (FigurasGuardadas)
//   "Servidor"      the SFTP key or FTPS certificate an upload pinned
//                   (destinos/ftp/FixacoesFtp)
//   "Pontos"        the chain of recovery points a database's next level 1
//                   continues (CadeiaGuardada)
//   "Metricas"      what a full run and a point run keep for the metrics file
//                   the other writes (runner/core/SeriesGuardadas)
//   "Duracoes"      the measured backup and test restore durations the next
//                   run counts down from (Duracoes)
// A run never writes CONFIG.ini: it is what a person set, rewritten by the
// settings tool from what it shows; what only the runner knows lives apart, so
// a save neither carries nor loses it. Only the runner writes the file, while
// it holds the run lock (and Zozedad --reparar, holding the same lock, its
// record of versions); each write replaces one section in one atomic
// replacement of the whole file (TIniFile), under the writers' lock that keeps
// two runs of different databases, each holding its own run lock, from undoing
// each other's sections.
//
// A section holds one subject ("Provas", "Gravadas") of one place (a
// destination's identidade(): server and folder, endpoint, bucket and prefix) and
// one database. Its header is the subject and 16 hex digits of a hash of the
// place and the database: INI names are compared without case, and two folders
// whose names differ only in case are two places. The place and the database are
// written inside, as they are ("Identidade=", "Banco="), for a person reading the
// file and so that a section is only taken for the place it names. Its other
// lines are records: "<kind><n>=<field> <field> ...", numbered within their kind
// (no number for a kind's only record), fields apart by a blank, each with its
// blanks, control bytes and '%' percent-encoded (nothing a name may hold splits
// it):
//
//   [Provas 3f0c9a1be27d4458]
//   Identidade=FTP copias@ftp.loja.com.br:21/backups
//   Banco=BASE
//   Ultima=2026-12-13T02:04:11Z
//   Copia1=BASE-13-12-2026-0200.bkp.zip  2026-12-13T02:04:11Z
//   Copia2=BASE-01-12-2026-0200.bkp.zip  2026-12-13T02:04:11Z
#include "nucleo/Resultado.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// estado.ini, in the folder of `arquivoConfig`.
QString ArquivoEstado(const QString& arquivoConfig);

// One record of a section: its kind ("Copia") and its fields.
struct RegistroEstado {
    QString tipo;
    QStringList campos;
    bool operator==(const RegistroEstado&) const = default;
};

class EstadoExecucao {
public:
    // The state kept beside `arquivoConfig`; none when it is empty (nothing is
    // read, and every write is accepted and forgotten).
    explicit EstadoExecucao(const QString& arquivoConfig);

    // The records of `assunto` kept for the place and database, in the order
    // written; nothing when none were ever written there (as against a section
    // written with no record).
    std::optional<QList<RegistroEstado>> le(const QString& assunto, const QString& identidade, const QString& banco) const;
    // Replaces them; fails with why the file refused the write.
    Resultado<> grava(const QString& assunto, const QString& identidade, const QString& banco,
                      const QList<RegistroEstado>& registros) const;

private:
    QString arquivo_;
};
