#pragma once
// How one run ended, as data: what the backup procedure did, what each off-site
// copy answered, and the run's start. The run log line, the alert text and the
// exit code are all read off this one value.
#include "backup/BackupBase.h"
#include "destinos/Destino.h"
#include "nucleo/Falha.h"
#include "registro/ResultadoExecucao.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct Desfecho {
    TipoDesfecho tipo = TipoDesfecho::Sucesso;
    // The database the run was of (Configuracao::Banco): empty for the first.
    QString banco;
    QDateTime inicio;
    // The check or procedure that failed, its stage the run's (EtapaDoDesfecho of
    // `tipo`); none when the backup went well.
    std::optional<Falha> falha;
    QString arquivo;                // the archive the run made; empty when none
    // Present for a run of recovery points (Vaultrun --incremental), whatever
    // came of it: a failed check, a point skipped for the lock and a point made
    // alike; its level once one was chosen, its size once one was made. None
    // for the full gbak run.
    std::optional<PontoExecucao> ponto;
    // What gbak wrote and took in a full run (the procedure's own part, as it
    // answered it); nothing measured in a point run.
    GbakNaExecucao gbak;
    QList<StatusCopia> copias;      // in the order they were sent
    // The off-site copies fetched back and proven in this run, in the order of the
    // destinations; a failed one fails the run.
    QList<StatusProva> provas;
    // What someone else did to the copies kept at a destination that keeps
    // versions, found after the upload; each fails the run.
    QList<AlarmeAdulteracao> alarmes;
    bool alerta = false;            // the settings ask for an alert on failure
    // What the notifiers told first said of their own work (the notice went,
    // the ping failed), in their order; the run log line ends with their texts.
    QList<StatusAviso> avisos;
    // A notifier could not do its part (the run log could not be written): the
    // verdict stands, but the exit code says failure.
    bool notificacaoFalhou = false;
    // What the run found and put right before its work, in the order found,
    // each said once at the end of the line: a restore that did not end
    // ("restauração interrompida encontrada: ..."), a copy state a killed point
    // left, a chain left for its level 0's archive.
    QStringList notas;

    // The run ended at `etapa` for this reason: both the kind and the failure.
    void falhaEm(TipoDesfecho etapa, const Falha& motivo);
    bool falhou() const;
    int codigoSaida() const { return falhou() || notificacaoFalhou ? 1 : 0; }
};

// How the run names the stage a kind of outcome ended at ("Verificação",
// "Backup"); empty for a success.
QString EtapaDoDesfecho(TipoDesfecho tipo);

// The run's verdict and what it says, without the blank and dash the run log
// line puts before it: "OK - ..." or "FALHA - ...".
QString VeredictoDe(const Desfecho& d);

// The outcome text of the run log line (begins with a blank):
//   " - OK - Executado com sucesso" + "; <copy>" newest first + "; <proof>" each
//       + "; iniciado <start>"
//   a recovery point: " - OK - Ponto de recuperação nível N (3,4 MB) provado"
//       + "; <copy>" newest first + "; iniciado <start>"; its failure
//       " - FALHA - Ponto de recuperação nível N: " + the sentence ...; one the
//       lock put off " - OK - Ponto de recuperação adiado: " + why
//   " - FALHA - " + (the sentence, or "Local OK") + "; <copy>" in sending order
//       + "; <alarm>" each + "; <proof>" each
// either followed by "; " + TextoAviso for each of the notifiers' own statuses
// that has a text, then "; " + the restore put right, when there was one.
QString TextoResultado(const Desfecho& d);

// The text of the failure alert.
QString TextoAlerta(const Desfecho& d);

// The outcome as it leaves the runner (--json).
ResultadoExecucao ResultadoDe(const Desfecho& d);
