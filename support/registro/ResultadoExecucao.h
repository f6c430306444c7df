#pragma once
// A run's outcome as data that leaves the runner: `Vaultrun --json` prints it as
// one line of JSON on standard output, and a program that started the run (the
// settings tool's "Executar backup agora") reads it back. The names of its
// fields live here, for the writer and the reader both.
//
// The line: {"veredito": "OK" | "FALHA", "tipo": "sucesso" | "outra-execucao" |
// "verificacao" | "backup" | "interrompida", "codigoSaida": n, "texto": the run
// log line's outcome after " - ", "mensagem": the failed step's sentence,
// "arquivo": the archive made, "copias": [{"destino", "ok", "texto"}], "avisos":
// [{"aviso": "email" | "monitor" | "metricas", "ok", "motivo", "texto": its part
// of the run log line}], "inicio": ISO 8601 with the offset,
// "milissegundosBackup", "milissegundosRestauracao": what gbak took, or null,
// "provas": [{"destino", "ok", "motivo", "texto"}]: the off-site copies fetched
// back and proven in this run, "alarmes": [{"destino", "ocultas", "sobrescritas",
// "alheias", "bloqueadas", "texto"}]: what someone else did to the copies kept
// at a destination that keeps versions, "banco": the database's NOME, written
// only for a further database, "ponto": {"nivel", "bytes"} (each a number or
// null), written only for a run of recovery points (Vaultrun --incremental)}.
// "tipo" is then also "ponto" (the point's procedure failed) or
// "ponto-adiado" (another run of the database held it: no point this time,
// which is no failure).
//
// A run of several databases prints one line per database, in the order they
// ran. The first database's line has no "banco" (as an older runner's has
// none): a file with [Sistema] alone gives the very line it always gave, and a
// reader takes a line without it as the first database's.
#include "nucleo/Falha.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class TipoDesfecho {
    Sucesso,          // the backup went well (a copy may still have failed)
    OutraExecucao,    // another run holds the lock; nothing was touched
    Verificacao,      // a check before the backup failed
    Backup,           // the backup procedure failed
    Interrompida,     // an earlier run died without its line (reported by the next)
    Ponto,            // the recovery point's procedure failed (made, proven or packed)
    PontoAdiado,      // a recovery point not made: another run of the database held the lock
};

struct CopiaExecucao {
    QString destino;  // its short name, as the run log line shows it ("FTP", "Email")
    bool ok = false;
    QString texto;    // its part of the run log line
    bool operator==(const CopiaExecucao&) const = default;
};

// Which notifier a status of its own comes from.
enum class TipoAviso {
    Email,     // the failure notice by e-mail
    Monitor,   // the monitoring ping
    Metricas,  // the metrics file
};

// What a notifier says of its own work in a run.
struct StatusAviso {
    TipoAviso aviso = TipoAviso::Email;
    std::optional<Falha> falha = {};  // why it did not go; none when it went
    bool ok() const { return !falha; }
    // The reason as the line and the JSON say it; empty when it went.
    QString motivo() const { return falha ? falha->texto() : QString(); }
    bool operator==(const StatusAviso&) const = default;
};

// Its part of the run log line, without the leading "; ": "Aviso por email
// enviado", "Aviso por email: <why>", "Monitor: <why>", "Métricas: <why>". A
// ping or a metrics file that went has no part (empty): the line tells only
// which of them failed.
QString TextoAviso(const StatusAviso& s);

// The proof of one destination's newest off-site archive in a run: fetched back,
// every entry checked and, with the test restore on, restored.
struct StatusProva {
    QString destino;  // its short name, as the run log line shows it ("FTP")
    std::optional<Falha> falha = {};  // why the copy there is not what it should be; none when proven
    bool ok() const { return !falha; }
    // The reason as the line and the JSON say it; empty when proven.
    QString motivo() const { return falha ? falha->texto() : QString(); }
    bool operator==(const StatusProva&) const = default;
};

// Its part of the run log line, without the leading "; ": "Prova remota FTP OK"
// or "Prova remota FTP: <why>".
QString TextoProva(const StatusProva& s);

// What a run found, after its upload, at a destination that keeps versions (an
// S3 bucket with versioning): copies of this database changed by someone other
// than this program, which lays no delete marker and writes each archive once.
// Whoever holds the account's keys can do that much even where the copies are
// locked, and the next restore would not find what it looks for: the run fails
// so that a person is told. Present only when something was found.
struct AlarmeAdulteracao {
    QString destino;       // its short name, as the run log line shows it ("S3")
    int ocultas = 0;       // archives hidden by a delete marker this program did not lay
    int sobrescritas = 0;  // archives with a version over this program's own that it did not write
    int alheias = 0;       // archives of which this program wrote no version at all
    bool bloqueadas = false;  // every original version under them is locked still
    // At a place that keeps no versions (FTP, FTPS, SFTP): the copies this
    // program sent and still keeps that are no longer there, and those there
    // with another size than it sent, by name.
    QStringList ausentes = {};
    QStringList alteradas = {};
    bool operator==(const AlarmeAdulteracao&) const = default;
};

// Its part of the run log line, without the leading "; ": "S3: 3 cópias ocultas
// por marcas de remoção e 1 sobrescrita por outra versão que este programa não
// gravou; as versões originais bloqueadas continuam no servidor (Zozedad
// --listar)"; at a place without versions: "SFTP: 2 cópias enviadas por este
// programa não estão mais no servidor (A.bkp.zip, B.bkp.zip) e 1 está com outro
// tamanho no servidor (C.bkp.zip)".
QString TextoAlarme(const AlarmeAdulteracao& a);

// What a run of recovery points (Vaultrun --incremental) made, whatever came
// of it: the level made or tried (none when the run stopped before choosing
// one) and the size of its archive (-1: none made). The run's outcome holds
// it as one part, which the run log line, --json and the metrics read whole.
struct PontoExecucao {
    std::optional<int> nivel = std::nullopt;
    qint64 bytes = -1;
    bool operator==(const PontoExecucao&) const = default;
};

struct ResultadoExecucao {
    QString banco;    // the database (Configuracao::Banco): empty for the first
    bool ok = false;  // the verdict: the backup, every copy and its proof went well, and no alarm
    TipoDesfecho tipo = TipoDesfecho::Sucesso;
    int codigoSaida = 1;
    // The outcome as the run log line states it, without its leading " - ":
    // "OK - Executado com sucesso; ..." or "FALHA - ...".
    QString texto;
    QString mensagem;  // the sentence of a failed check or procedure; empty when the backup went well
    QString arquivo;   // the archive the run made; empty when none
    QList<CopiaExecucao> copias;  // in the order they were sent
    QList<StatusAviso> avisos;  // the notifiers' own statuses, in their order
    QList<StatusProva> provas;  // the off-site copies proven in this run, in the order of the destinations
    QList<AlarmeAdulteracao> alarmes;  // in the order of the destinations
    QDateTime inicio;
    qint64 milissegundosBackup = -1;  // -1: not measured
    qint64 milissegundosRestauracao = -1;
    // Present for a run of recovery points alone: a full run's line carries
    // none of it, and stays what it always was.
    std::optional<PontoExecucao> ponto = std::nullopt;
    bool operator==(const ResultadoExecucao&) const = default;
};

// The line, compact, UTF-8, without its line end.
QByteArray ResultadoEmJson(const ResultadoExecucao& r);

// The value of a line ResultadoEmJson wrote; empty when the line is not one
// (not JSON, or a verdict, kind or exit code missing or unknown, or a notifier's
// status of no known notifier). A line without "provas" or "alarmes" (an older runner's) has none;
// one without "banco" is the first database's.
std::optional<ResultadoExecucao> ResultadoDeJson(const QByteArray& linha);
