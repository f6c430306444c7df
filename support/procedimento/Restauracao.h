#pragma once
// The restore of the database from a backup file or a runner's ZIP archive,
// without any window.
//
// The existing database is never put at risk by a backup that does not restore:
// gbak first restores the backup into a scratch database beside it, and only when
// that succeeded does a second run replace the database. Before that second run
// the database as it stands is backed up into the backups' folder, so a restore
// of the wrong file can be undone. Every run is judged by gbak's exit code and
// its report together.
#include "arquivos/ArquivoZip.h"
#include "gbak/ComandoGbak.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

struct PedidoRestauracao {
    QString gbak;          // the gbak file; empty: "gbak" is looked up by name
    QByteArray senha;      // the administrator's password, in clear
    QString backup;        // backup file or ZIP archive, as typed (quotes are dropped)
    QString host;          // server prefix joined straight to the database path
    QString banco;         // the database as the server sees it
    bool correcaoVersao = false;  // the correction for moving from 2.1 to 2.5
    QString pastaPrograma;        // holds restore.log and the scratch folder Restaura
    QString destino;              // the backups' folder: receives the copy of the database replaced;
                                  // a relative one is taken from pastaPrograma, as the runner takes it
    QByteArray senhaZip;          // opens an encrypted archive, in clear; may be empty
    OrigemSenhaZip origemSenhaZip = OrigemSenhaZip::Configuracao;  // named when it does not open it
    // Shown before each stage ("[ Descompactando arquivo ]", ...).
    std::function<void(const QString&)> etapa;
};

struct ResultadoRestauracao {
    bool restaurado = false;
    // What the user reads on failure: gbak's report, and a clear sentence when the
    // failure is one the report cannot tell (gbak missing, exit code, bad archive).
    QByteArray relatorio;
    // Why it failed, in one line: gbak's reason (MotivoDaFalha) or the clear text.
    QString motivo;
    // What the operator should know either way, one sentence each: where the
    // replaced database was copied (or why there was nothing to copy), a scratch
    // database that could not be removed. Also at the end of `relatorio`.
    QStringList notas;
};

// The scratch database that proves the backup: beside the database.
QString BancoProvisorio(const QString& banco);

// The gbak command that restores `backup` into host + `banco`, report into
// `relatorio`; paths are quoted where they hold blanks.
ComandoGbak ComandoRestauracao(const PedidoRestauracao& pedido, const QString& backup, const QString& banco,
                               const QString& relatorio);

// The gbak file the restore runs: the setting, or "gbak" found by name when it is
// empty. Empty when none can be found.
QString ProgramaGbak(const QString& gbak);

// The name of the copy of the database taken before it is replaced:
// <name>-antes-da-restauracao-dd-mm-yyyy-hhnn.bkp, <name> as NomeBanco gives it.
// Unlike the runner's own files, the word after the name is no date: neither the
// pruning of archives nor the sweep of leftovers ever takes it.
QString NomeCopiaAnterior(const QString& banco, const QDateTime& quando);

// The date a backup's name carries (the runner's -dd-mm-yyyy-hhnn), as the last
// warning shows it; without one, the file's modification date, said to be that.
QString DataDoBackup(const QString& backup);

ResultadoRestauracao Restaura(const PedidoRestauracao& pedido);
