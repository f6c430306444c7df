#pragma once
// The restore of the database to a moment: the newest recovery point made at
// or before it, among the gbak archives and the nbackup points of the backups'
// folder or of the destinations.
//
// A gbak archive chosen is restored exactly as the archive is restored
// (restauracao/Restauracao, restauracao/BuscaRemota). A chain chosen has every
// file fetched (or taken from the folder), read whole (CRC, AES authentication
// code) and unpacked into the restore's scratch folder, then applied in order
// with nbackup -R into the scratch database beside the database, which must
// pass gfix's full validation with nothing to report. Only then is the
// database looked at: the same guarded flow as a gbak restore (the restore's
// lock and journal, the question of a database in use, the copy of the
// database taken first, the scratch database swapped in, the database back on
// line however it ended). A damaged or foreign level is refused naming its
// archive, with the database not even opened; nothing of the restore's own
// (unpacked levels, scratch database) is left behind.
//
// nbackup writes the database's file itself: a chain is restored only over a
// database that is a file on this machine (its server "localhost:" or none).
#include "nbackup/CadeiasDePontos.h"
#include "nucleo/Resultado.h"
#include "restauracao/BuscaRemota.h"
#include "restauracao/CopiasNossas.h"
#include "restauracao/Restauracao.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SaidaProgresso;

// The moment the operator asks for: "ultimo" (the newest point: an invalid
// QDateTime) or "AAAA-MM-DD HH:MM"; anything else is refused with a sentence.
Resultado<QDateTime> LeMomentoDoPonto(const QString& texto);

// One moment the database can be brought back to, and where its files are.
struct PontoEscolhido {
    PontoDeRecuperacao ponto;
    // Its files in the order they are applied (a gbak archive alone), all from
    // one place (ArquivoVisto::origem: OrigemLocal, or a destination's nome()).
    QList<ArquivoVisto> arquivos;
    QString pasta;  // the backups' folder, when the files are there
    // Of each file of `arquivos` (same order), every copy of ours of that name
    // at that place, in the order they are tried (CopiasNossas: the first
    // written first): a copy that cannot be had or does not apply gives way to
    // the next. Empty: `arquivos` alone.
    QList<QList<ArquivoVisto>> versoes = {};

    QString origem() const { return arquivos.isEmpty() ? QString() : arquivos.first().origem; }
    bool completo() const { return ponto.completo(); }
};

// The gbak archives and recovery points of `nomeBanco` in the backups' folder
// `pasta`, as the places' lists are given to PontosParaRestaurar.
QList<ArquivoVisto> ArquivosEPontosNaPasta(const QString& pasta, const QString& nomeBanco);

// What each destination that can list holds (archives and points), one list per
// place in the destinations' order; the places that failed to list in
// `falhas`.
struct LugaresVistos {
    QList<QList<ArquivoVisto>> lugares;
    QList<FalhaListagem> falhas;
    int perguntados = 0;  // places asked (a destination that cannot list is none)
};
LugaresVistos ArquivosEPontosNosDestinos(ListaDestinos& destinos);

// Every moment the places can restore, newest first: each gbak archive, each
// point whose chain is whole at one place (nbackup/CadeiasDePontos). A moment
// two places hold is offered once, from the first place that holds it. Where a
// place keeps versions, a chain is made of each name's first copy that is ours
// (CopiasNossas, judged by `contexto`); a copy that is not ours is never taken.
QList<PontoEscolhido> PontosParaRestaurar(const QList<QList<ArquivoVisto>>& lugares, const QString& pastaLocal = {},
                                          const ContextoCopias& contexto = {});

// The newest of `pontos` made at or before `quando` (invalid: the newest of
// all); a sentence when none is (no point at all, or all of them later).
Resultado<PontoEscolhido> EscolhePonto(const QList<PontoEscolhido>& pontos, const QDateTime& quando);

// Every point of `lugares` (as PontosParaRestaurar reads them) made at or
// before `quando` (invalid: all), in the order a restore tries them: newest
// first and, at one moment, each place in its order (the same moment at two
// places is two candidates). The first is EscolhePonto's.
QList<PontoEscolhido> CandidatosAte(const QList<QList<ArquivoVisto>>& lugares, const QDateTime& quando,
                                    const QString& pastaLocal = {}, const ContextoCopias& contexto = {});

// The point as it is told before it is restored: its moment, what it is and
// where, then each file in the order it is applied, one per line.
QStringList DescricaoDoPonto(const PontoEscolhido& ponto);

// Restores `ponto` over `pedido.banco`: a gbak archive by Restaura (fetched
// and read whole first when it is at a destination), a chain as said above.
// `destinos`: where a destination's files are fetched from (unused for the
// folder's). Stage texts to `pedido.etapa`, the bytes of fetches to `progresso`.
ResultadoRestauracao RestauraPonto(PedidoRestauracao pedido, const PontoEscolhido& ponto, ListaDestinos& destinos,
                                   SaidaProgresso& progresso);

struct RestauracaoAoPonto {
    ResultadoRestauracao resultado;
    std::optional<PontoEscolhido> alcancado;  // the point the database was restored to
    QList<CopiaPulada> puladas;                // the copies passed over, in order, with why
};

// Restores the first of `candidatos` (CandidatosAte's order) that passes the
// whole proof, before the database is looked at: of a gbak archive, each
// copy fetched, checked, unpacked and restored by gbak into the scratch
// database; of a chain, each level from the first of its copies that comes
// and reads whole, applied by nbackup -R and validated by gfix (a level that
// fails there gives way to its next copy, when there is one). A candidate that
// fails is passed over with its reason (a stage: stderr, the window), and the
// next, an older moment, is tried; only when none is left does the restore
// fail, naming every copy tried. When the point reached is not the first
// candidate's, a note says so ("restaurado ao ponto de 08:31; o pedido era
// 08:32"): on the result's notes and report, and in restore.log.
RestauracaoAoPonto RestauraAte(PedidoRestauracao pedido, const QList<PontoEscolhido>& candidatos, ListaDestinos& destinos,
                               SaidaProgresso& progresso);

// The note of a point reached that is not the one asked: "restaurado ao ponto
// de 08:31; o pedido era 08:32" (the date too when the days differ).
QString TextoDoPontoAlcancado(const QDateTime& alcancado, const QDateTime& pedido);
