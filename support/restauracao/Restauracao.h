#pragma once
// The restore of the database from a backup file or a runner's ZIP archive,
// without any window.
//
// The existing database is never put at risk by a backup that does not restore:
// gbak first restores the backup into a scratch database beside it, and only when
// that succeeded is the database replaced. While the backup is proved, the
// database as it stands is backed up into the backups' folder, so a restore of
// the wrong file can be undone. When the server is this machine and the
// database a file path, the proven scratch database is renamed into its place
// (the database closed to connections meanwhile); otherwise a second gbak run
// replaces the database. Every run is judged by gbak's exit code and its report
// together.
//
// A database in use cannot be replaced: the restore counts the connections
// first and, when there are any, asks (PedidoRestauracao::pergunta) whether to
// shut the database down for the restore; it is brought back on line after,
// however the restore ended. Nothing of the restore's own is left behind: the
// unpacked backup and the scratch database go, good or failed.
//
// One restore at a time per database of CONFIG.ini (PedidoRestauracao::
// bancoConfigurado names its journal and lock): restoring one database never
// waits for, nor touches, a restore or backup of another. A signal that asks the program to
// end (SIGTERM, SIGINT, SIGHUP) ends the restore at its next step, undone as a
// failure is; a restore killed outright is undone from its journal by the next
// start of either program (restauracao/RestauracaoInterrompida).
#include "arquivos/ArquivoZip.h"
#include "gbak/ComandoGbak.h"
#include "nucleo/Falha.h"
#include "restauracao/CopiasAnteriores.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A question the restore asks the operator while it runs. The window answers it
// with a dialog, a terminal with a prompt; nothing is asked where nobody
// answers. The options are in Confirma's order: the safe one first.
struct PerguntaRestauracao {
    QString texto;     // "\r" breaks a line, as Confirma takes it
    QString cancela;   // the option that stops, nothing changed
    QString prossegue; // the option that goes on
};

// The database of CONFIG.ini whose chain of recovery points a restore over it
// ends (estado/CadeiaGuardada): a chain continued over a replaced database
// fails ("Wrong order of backup files", "Cannot find record for database"), so
// the next point must open a new one. Empty `arquivoConfig`: no chain is kept.
struct CadeiaDaRestauracao {
    QString host;           // Configuracao::Host
    QString origem;         // Configuracao::Origem: the database the chain is of
    QString chave;          // ChaveDeEstadoDoBanco(Banco, Origem)
    QString arquivoConfig;  // CONFIG.ini; estado.ini beside it holds the chain
};
struct Configuracao;
CadeiaDaRestauracao CadeiaDaConfiguracao(const Configuracao& cfg, const QString& arquivoConfig);

// The database is in use by `conexoes` other connections: shut it down for the
// restore, or cancel.
PerguntaRestauracao PerguntaBaseEmUso(const QString& alvo, int conexoes);

struct PedidoRestauracao {
    QString gbak;          // the gbak file; empty: "gbak" is looked up by name
    QByteArray senha;      // the administrator's password, in clear
    QString backup;        // backup file or ZIP archive, as typed (quotes are dropped)
    QString host;          // server prefix joined straight to the database path
    QString banco;         // the database as the server sees it
    bool correcaoVersao = false;  // the correction for moving from 2.1 to 2.5
    QString pastaPrograma;        // holds restore.log and the scratch folder Restaura
    // The database of CONFIG.ini this restore is of (Configuracao::Banco; "" the
    // first): its journal and lock are its own (DiarioRestauracao).
    QString bancoConfigurado;
    QString destino;              // the backups' folder: receives the copy of the database replaced;
                                  // a relative one is taken from pastaPrograma, as the runner takes it
    QByteArray senhaZip;          // opens an encrypted archive, in clear; may be empty
    int copiasAnteriores = 3;     // CopiasAntesRestauracao: the copies taken before a restore kept; 0: all
    OrigemSenhaZip origemSenhaZip = OrigemSenhaZip::Configuracao;  // named when it does not open it
    // The database's chain of recovery points, ended when the restore replaces
    // the database (CadeiaDaConfiguracao). Unset: none is touched.
    CadeiaDaRestauracao cadeia;
    // How long the restore waits for a run of the same database (a backup or a
    // recovery point holding the run lock, estado/ExecucaoEmAndamento)
    // to end before it refuses, in milliseconds.
    int esperaExecucao = 60'000;
    // The proven scratch database may take the database's place by a rename
    // where this process can do it. false: gbak restores over the database, as it
    // does when the server is another machine (tests of that way set it).
    bool trocaPelaProvisoria = true;
    // Shown before each stage ("[ Descompactando arquivo ]", ...).
    std::function<void(const QString&)> etapa;
    // Asked on the restore's own thread, and waited for: true goes on. Unset,
    // every question is answered with its safe option.
    std::function<bool(const PerguntaRestauracao&)> pergunta;
};

struct ResultadoRestauracao {
    // Why it failed, in one line: gbak's reason (MotivoDaFalha) or the clear text;
    // none when the database was restored.
    std::optional<Falha> falha;
    // What the user reads on failure: gbak's report, and a clear sentence when the
    // failure is one the report cannot tell (gbak missing, exit code, bad archive).
    QByteArray relatorio;
    // What the operator should know either way, one sentence each: where the
    // replaced database was copied (or why there was nothing to copy), a scratch
    // database that could not be removed. Also at the end of `relatorio`.
    QStringList notas;
    // The operator chose to stop at a question: the database is as it was, and
    // the failure says so.
    bool cancelado = false;
    // The program was asked to end while the restore ran (SIGTERM, SIGINT,
    // SIGHUP): the restore stopped at its next step and undid what it had done
    // (the database back on line, the old one or the whole restored one), and
    // the program should now end. 0: no signal came.
    int sinal = 0;

    bool restaurado() const { return !falha.has_value(); }
    // The failure's text; empty when restored.
    QString motivo() const { return falha ? falha->texto() : QString(); }
};

// Where a restore of database `banco` of CONFIG.ini keeps its report
// (restore.log, copia-anterior.log) and its scratch folder Restaura (the
// unpacked backup, and a copy fetched from a server in Restaura/servidor/): the
// program folder for the first database, as always; `bases/<NOME>/` in it for a
// further one, so that restores of two databases at once never remove or
// overwrite each other's files. With its separator.
QString PastaDaRestauracao(const QString& pastaPrograma, const QString& banco);

// The scratch database that proves the backup: beside the database.
QString BancoProvisorio(const QString& banco);

// The gbak command that restores `backup` into host + `banco`, report into
// `relatorio`; paths are quoted where they hold blanks.
ComandoGbak ComandoRestauracao(const PedidoRestauracao& pedido, const QString& backup, const QString& banco,
                               const QString& relatorio);

// The gbak file the restore runs: the setting, or "gbak" found by name when it is
// empty. Empty when none can be found.
QString ProgramaGbak(const QString& gbak);

// The date a backup's name carries (the runner's -dd-mm-yyyy-hhnn), as the last
// warning shows it; without one, the file's modification date, said to be that.
QString DataDoBackup(const QString& backup);

// The note of a restore that a signal asking the program to end reached once
// the database was being replaced (the swap, or gbak over it): seen through,
// never left half way.
QString TextoSinalNaTroca(int sinal);

ResultadoRestauracao Restaura(const PedidoRestauracao& pedido);
