#pragma once
// What stays in a server's folder after a verified upload, for every
// destination that can list and delete: written once, over ArmazemRemoto.
#include "retencao/PoliticaRetencao.h"
#include "transferencias/ArmazemRemoto.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

struct RegraRetencao {
    QString nomeBanco;  // whose archives are kept (NomeBanco), compared with case
    // The destination's own (FTPCopias, S3Copias): the newest gbak archives kept,
    // `enviado` among them when it is one; 0 keeps all.
    int copias = 0;
    QString enviado;    // the archive or recovery point this run has just sent: never deleted
    // The calendar besides `copias`: the newest archive of each of the last N
    // days, ISO weeks and months (ManterDiarios, ManterSemanais, ManterMensais).
    int diarios = 0;
    int semanais = 0;
    int mensais = 0;
    // The recovery points: whole chains whose newest point is older than
    // `horasPontos` hours at `agora` go (ManterPontos; PontosAApagar), the newest
    // chain and `enviado`'s always stay; 0 keeps all.
    int horasPontos = 0;
    QDateTime agora = {};

    // What the count and the calendar judge: gbak archives only.
    PoliticaRetencao politica() const { return {copias, diarios, semanais, mensais}; }
    // Nothing but partial uploads can go: every archive is kept and, after a
    // point is sent, every point too. A folder that cannot be listed is then no
    // failure (a drop box). A gbak run of a database that keeps points by
    // ManterPontos reads as before: its own send does not make the listing a need.
    bool mantemTodos() const;
};

// The rule a destination that keeps archives on a server declares after
// sending `enviado`: its own count of `copias` over `doBanco`, the database's
// name, calendar and points' hours (ManterPontos, from now) every destination
// of the run shares.
RegraRetencao RegraDoServidor(RegraRetencao doBanco, int copias, const QString& enviado);

// The copies to delete from `arquivos`, in this order: the partial uploads that
// earlier runs of the database left behind when they were killed (never one of a
// run that started after this one, which may still be writing it, nor this
// run's own), then, newest first, the archives the rule's policy does not keep
// (AplicaPolitica, `enviado` as the run's own archive: with `copias` alone, the
// newest `copias` - 1 besides it stay; a policy that keeps all deletes none),
// then the recovery points PontosAApagar lets go, each chain newest first so
// that its level 0 goes last. The count and the calendar judge gbak archives
// alone: a point never takes one of the newest `copias` nor a day's slot, and
// after a point is sent the newest `copias` archives stay. The policies judge
// names (the moment each names); every entry the listing
// gives of a name that goes is deleted: on a store that keeps versions each
// version, its id set, hidden ones included; elsewhere the name once, however
// often it is listed. The name just sent stays with every version under it: only
// the version this run wrote is its own, and an older one of the same name (a
// run of the same minute, a copy written over) is left as the run found it.
// Names are compared with case, as FTP and SFTP servers compare them: SMALL's
// retention leaves small's archives alone.
QList<ArquivoRemoto> CopiasAApagar(const QList<ArquivoRemoto>& arquivos, const RegraRetencao& regra);

// What the pruning of one server folder did.
struct ResultadoPodaRemota {
    QList<ArquivoRemoto> apagados;
    // Deletions the server refused because the copy is still locked (S3 Object
    // Lock): they stay, are kept as far as anyone can tell, and are no failure.
    QList<ArquivoRemoto> bloqueados;
    // Why the pruning failed, as the run log line's note says it; empty when it
    // did not.
    QString falha;
};

// Lists the folder and deletes CopiasAApagar, one request each. A folder that
// may be written but not listed (a drop box) is no failure when the rule keeps
// all (RegraRetencao::mantemTodos). A point that stays (locked, or its deletion
// refused) keeps the older points of its chain with it, unasked: a level is
// never left without the levels it is restored from. Those a lock kept count
// among `bloqueados`.
ResultadoPodaRemota PodaServidor(ArmazemRemoto& armazem, const RegraRetencao& regra);

// `envio` with the pruning's failure as its note "poda remota: ..." and the
// count of the copies a lock kept (`mantidasPeloBloqueio`) when the upload
// succeeded; what the upload stored (`versao`, `etag`) stays. A failed upload
// prunes nothing.
ResultadoTransferencia RetemAposEnvio(ResultadoTransferencia envio, ArmazemRemoto& armazem, const RegraRetencao& regra);
