#pragma once
// What a restore has changed and must undo, owned in one place for the
// restore's lifetime: the scratch database, the copy of the database taken
// before, and the database's shutdown. Whatever way the restore leaves
// (failure, "no" to a question, a signal asking the program to end, an
// exception), encerra (or, failing that, the destructor) undoes what is left:
// the copy put back over a database gbak left half written, the database
// brought back on line, the scratch database removed, the copy of a database
// that was never touched removed, the others pruned.
//
// Before each step that changes anything it writes the journal
// (estado/DiarioRestauracao), so that a restore killed outright is undone
// by the next start of either program; it holds the database's restore lock
// (PedidoRestauracao::bancoConfigurado) throughout, and the database's run lock
// (estado/ExecucaoEmAndamento) too, so that no backup or recovery point of
// it runs meanwhile; a journal it finds when it takes the locks is undone first.
// Before the database is replaced it ends the database's chain of recovery
// points (PedidoRestauracao::cadeia), so that the next point opens a new one. For the
// restore's own use (restauracao/Restauracao).
#include "nucleo/Resultado.h"
#include "estado/DiarioRestauracao.h"
#include "estado/ExecucaoEmAndamento.h"
#include "restauracao/PassosRestauracao.h"

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <mutex>

class GuardaRestauracao {
public:
    GuardaRestauracao(const PedidoRestauracao& p, const FerramentasDaBase& servidor, const QString& banco, bool local);
    ~GuardaRestauracao();
    GuardaRestauracao(const GuardaRestauracao&) = delete;
    GuardaRestauracao& operator=(const GuardaRestauracao&) = delete;

    // Takes the restore lock and undoes what a restore that did not end left.
    // Its Falha says why this restore may not begin.
    Resultado<> inicia();

    // What the restore builds from is about to be readied (an archive
    // unpacked, a chain fetched): a kill from here on leaves a journal, and the
    // next start removes what was unpacked.
    Resultado<> preparando();

    // Each step that changes anything, announced before it happens: done when
    // the journal says so on the disk, else the Falha says why not (the step
    // must not happen).
    Resultado<> provando(const QString& provisorio);
    // The copy's name, once it exists (called from the copy's thread).
    void copiaReservada(const QString& copia);
    // The file at the database's path is not a database (the copy could not
    // be made of it): moved aside in its folder (restauracao/BaseDanificada),
    // named in the journal. The name it took, or why it stays where it is.
    Resultado<QString> afastaDanificada();
    // gfix -shut for the operator's restore, after the journal.
    Resultado<> desliga();
    // The proven scratch database is about to take the database's place by a
    // rename, after closing the database itself (`fecha`: FechaBaseLivre).
    Resultado<> trocando(bool fecha);
    // The rename went through: the scratch database is the database now.
    void trocou();
    // gbak is about to restore over the database.
    Resultado<> restaurandoPorCima();
    // What that run came to: a failure is put right by the copy, at the end.
    void restauradaPorCima(bool ok);

    // Brings the database back on line now: the swap closed it (or tried to)
    // and then did not go on (someone connected, the rename failed).
    void religaAgora();

    // The end of the restore, however it went: the undoing, its sentences added
    // to `r` (notes and report lines), the journal removed. Once.
    void encerra(ResultadoRestauracao& r);

    // Where the file that was not a database lies now; empty: none was moved
    // (or it went back, the database not replaced).
    const QString& danificada() const { return danificada_; }

private:
    Resultado<> grava(EtapaRestauracao etapa);
    // The database is about to be replaced: its chain of recovery points ends.
    void encerraCadeia();
    void desfaz(ResultadoRestauracao& r);

    const PedidoRestauracao& p_;
    const FerramentasDaBase servidor_;
    const QString banco_;
    const bool local_;
    QLockFile trava_;
    bool travada_ = false;
    ReservaContraExecucao execucao_;
    bool encerrada_ = false;
    QStringList notasIniciais_;  // a dead restore's leftovers undone when this one began
    QStringList notasCadeia_;    // the chain of points that could not be ended
    bool cadeiaEncerrada_ = false;

    std::mutex diarioMutex_;  // the copy's thread writes too
    DiarioRestauracao diario_;
    bool diarioGravado_ = false;

    QString provisorio_;   // the scratch database, while it is one
    QString copia_;        // the copy of the database taken before
    QString danificada_;   // the file that was at the database's path, moved aside
    bool desligada_ = false;       // shut down for the operator (or tried to)
    bool fechadaNaTroca_ = false;  // the swap may have closed it itself
    bool alterada_ = false;        // the database was replaced or written over
    bool porCima_ = false;         // gbak restored over the database
    bool porCimaOk_ = false;
};
