#pragma once
// The steps of a restore (restauracao/Restauracao), each a file of its own:
// the gbak runs judged as the test restore judges its own and the report lines
// (RelatorioRestauracao.cpp), the copy of the database it replaces
// (CopiaBaseAtual.cpp), the scratch database that proves the backup and may take
// the database's place (BaseProvisoria.cpp). For the restore's own use only.
#include "nucleo/Resultado.h"
#include "restauracao/Restauracao.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class GuardaRestauracao;

// Quotes typed around a path are dropped.
QString SemAspas(QString texto);

// One line of the operator's report, in the system's text encoding.
QByteArray Linha(const QString& texto);
QByteArray Linhas(const QStringList& textos);

// One gbak run as the restore judges it.
struct ExecucaoJulgada {
    bool ok = false;
    QByteArray relatorio;
    QString motivo;  // why it failed, in one line
};

// gbak's reports: the restore's, and the copy's of the database it replaces.
QString RelatorioRestauracao(const PedidoRestauracao& p);
QString RelatorioCopiaAnterior(const PedidoRestauracao& p);

// One gbak run with its report in `relatorio`, judged as the test restore judges
// its own.
ExecucaoJulgada ExecutaJulgado(const ComandoGbak& comando, const QString& relatorio);

// gbak restores `backup` into host + `banco` (the scratch database, or the
// database itself), its report in RelatorioRestauracao.
ExecucaoJulgada ExecutaRestauracao(const PedidoRestauracao& p, const QString& backup, const QString& banco);

// An empty prefix or one naming this machine: the database path is a path here.
bool ServidorLocal(const QString& host);

// gbak's answer (report and error output) when the server has no file at the
// database's path: an I/O error opening it, for want of the file. Any other
// failure (a refused login, a file the server may not open, no server at all) is
// no proof that there is no database.
bool BaseAusente(const QByteArray& relatorio);

// The copy of the database a restore replaces.
struct CopiaAnterior {
    bool ok = false;       // made, or nothing to copy
    QString arquivo;       // the copy made; empty when there was nothing to copy
    QString nota;          // what the operator reads when ok
    QByteArray relatorio;  // on failure
    QString motivo;
    // On failure: the database is shut down (someone left it so), which is why
    // gbak could not read it; `motivo` then says how to bring it back.
    bool desligada = false;
    // On failure: the file at the database's path is not a database any more
    // (restauracao/BaseDanificada); the restore moves it aside and goes on.
    bool naoEhBase = false;
};

// The database as it stands, backed up before it is replaced. gbak runs as a
// client (no service manager): the copy is written here, by this process, even
// when the server is another machine. `reservada` is told the copy's name as
// soon as the file exists, before gbak writes it.
CopiaAnterior CopiaBaseAtual(const PedidoRestauracao& p, const QString& banco, bool local,
                             const std::function<void(const QString&)>& reservada);

// The tools that take the database off line and bring it back, beside gbak.
struct FerramentasDaBase {
    QString isql;
    QString gfix;
    QString alvo;  // server prefix and path
};

// The scratch database, as large as the database, goes once it has served: a
// file here when the server is this machine, through the server otherwise (and
// when this process may not remove the server's file). Fails with the note
// that names it when it stays.
Resultado<> RemoveProvisorio(const PedidoRestauracao& p, const QString& provisorio, bool local);

// The proven scratch database takes the database's place by a rename in its
// folder, rather than by a second gbak run that would build the same file from
// the backup again: one restore's time saved, and nothing left to fail half
// way. Only where this process handles the server's files itself (the server is
// this machine, the database a path and no link) and only with the database
// closed to connections (shut down for the operator, or closed here when nobody
// is connected), so that no connection and no cache of the server keeps the
// file that goes. False when the database is as it was, for gbak to replace.
// The guard is told before the database is closed or renamed.
bool TrocaPelaProvisoria(const PedidoRestauracao& p, GuardaRestauracao& guarda, const FerramentasDaBase& s,
                         const QString& banco, const QString& provisorio, bool local, bool desligada);

// What a restore builds the new database from: a gbak backup (Restaura), or a
// chain of nbackup levels (restauracao/RestauracaoPonto). The flow around it
// (the lock, the journal, the question of a database in use, the copy of the
// database, the shutdown, the swap and the undoing) is one and the same.
struct FonteRestauracao {
    // Readies what the restore builds from, under the restore's lock and before
    // the database is looked at: a Falha refuses the restore with nothing
    // changed. It may build the scratch database itself (telling the guard
    // first), so that a source that cannot be proven never reaches the question
    // of a database in use nor the copy.
    std::function<Resultado<>(GuardaRestauracao& guarda, const QString& provisorio)> prepara;
    // Builds and proves the scratch database while the database is copied.
    std::function<ExecucaoJulgada(const QString& provisorio)> prova;
    // Writes the database itself over, where the scratch database cannot take
    // its place; unset: such a restore is refused, nothing changed.
    std::function<ExecucaoJulgada(const QString& banco)> porCima;
    QString etapaProva;  // the stage shown while `prova` runs
};

// The restore's flow from `fonte`, as Restaura runs it for a backup.
ResultadoRestauracao RestauraDe(const PedidoRestauracao& p, const FonteRestauracao& fonte);

// The restore's scratch folder (unpacked backup, unpacked levels).
QString PastaRestaura(const PedidoRestauracao& p);
