#pragma once
// The backup procedure: one gbak backup of the database, checked by its report,
// optionally proved by a test restore, compressed into a ZIP archive that ends up
// in the destination folder, and the folder's older archives of this database
// pruned. It runs on the calling thread and tells its stages through the
// progress sink; what happened comes back as one value.
#include "nucleo/Falha.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class SaidaProgresso;

struct PedidoBackup {
    QString sistema;        // tag of the measured durations; empty: do not measure
    QString gbak;           // the gbak program file that runs
    QByteArray senha;       // the administrator's password, in clear
    QString host;           // server prefix, e.g. "localhost:"
    QString origem;         // database path as the server sees it
    QString arqBackup;      // backup file name, without folder
    QString pastaLog;       // folder as the server sees it (L), may be empty
    QString pastaDestino;   // destination folder (D), may be empty
    QString pastaRede;      // same folder as L through a share (R), may be empty
    QString arqLog;         // gbak report name, without folder; may be empty
    SaidaProgresso& progresso;
    bool restaura = true;   // prove the backup by a test restore
    bool servico = true;    // gbak works through the server's service manager
    bool compacta = true;
    int copias = 0;         // archives of this database to keep; <= 0 keeps all
    // Besides them, the newest archive of each of the last N days, ISO weeks and
    // months (PoliticaRetencao); 0: none.
    int manterDiarios = 0;
    int manterSemanais = 0;
    int manterMensais = 0;
    QDateTime inicio;       // the run's start: once an archive is made, what earlier
                            // runs of this database left behind goes; invalid: nothing does
    QByteArray senhaZip{};  // the archive's password, in clear; empty: not encrypted
    // The installation's folder (where gbak works when only the server's folder is
    // given) and its CONFIG.ini (where the measured durations are kept; empty:
    // none kept). Given by the caller: the procedure looks nothing up by itself.
    QString pastaPrograma{};
    QString arquivoConfig{};
    // The name the measured durations are kept under (ChaveDeEstadoDoBanco);
    // empty: the database's file name, as for the first database.
    QString chaveDuracoes{};
};

// What gbak wrote and took in one run, whether the procedure went well or
// not: the run's outcome keeps it whole, for the failure notice (the reports)
// and for the metrics and --json (the times).
struct GbakNaExecucao {
    QByteArray relatorioBackup;       // gbak's reports as read (empty when none was)
    QByteArray relatorioRestauracao;
    // The test restore is what failed: its report and its error output say
    // why, not the backup's report.
    bool restauracaoFalhou = false;
    QByteArray errosRestauracao;      // the end of the test restore's standard error
    // What gbak took in this run, to the millisecond; -1 when not measured.
    qint64 milissegundosBackup = -1;
    qint64 milissegundosRestauracao = -1;
};

struct ResultadoBackup {
    // Why the procedure failed, in the sentence the run log gives it; none on
    // success.
    std::optional<Falha> falha;
    // The archive made, in the destination folder (with `compacta`); the backup
    // file there otherwise. Empty when the procedure failed.
    QString arquivo;
    GbakNaExecucao gbak;
    bool ok() const { return !falha.has_value(); }
};

ResultadoBackup BackupBase(const PedidoBackup& pedido);
