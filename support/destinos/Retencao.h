#pragma once
// What stays in a server's folder after a verified upload, for every
// destination that can list and delete: written once, over ArmazemRemoto.
#include "arquivos/PoliticaRetencao.h"
#include "transferencias/ArmazemRemoto.h"

#include <QString>
#include <QStringList>

struct RegraRetencao {
    QString nomeBanco;  // whose archives are kept (NomeBanco), compared with case
    int copias = 0;     // the destination's own (FTPCopias, S3Copias): the newest kept, `enviado` among them; 0 keeps all
    QString enviado;    // the archive this run has just sent: never deleted
    // The calendar besides `copias`: the newest archive of each of the last N
    // days, ISO weeks and months (ManterDiarios, ManterSemanais, ManterMensais).
    int diarios = 0;
    int semanais = 0;
    int mensais = 0;

    PoliticaRetencao politica() const { return {copias, diarios, semanais, mensais}; }
};

struct Configuracao;

// The rule a destination that keeps archives on a server declares after
// sending `enviado`: its own count of `copias`, and the calendar every one of
// them shares, read from the settings here.
RegraRetencao RegraDoServidor(const Configuracao& cfg, int copias, const QString& enviado);

// The copies to delete from `arquivos`, in this order: the partial uploads that
// earlier runs of the database left behind when they were killed (never one of a
// run that started after this one, which may still be writing it, nor this
// run's own), then, newest first, the archives the rule's policy does not keep
// (AplicaPolitica, `enviado` as the run's own archive: with `copias` alone, the
// newest `copias` - 1 besides it stay; a policy that keeps all deletes none).
// The policy judges names (the moment each names); every entry the listing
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
// may be written but not listed (a drop box) is no failure when every archive is
// kept.
ResultadoPodaRemota PodaServidor(ArmazemRemoto& armazem, const RegraRetencao& regra);

// `envio` with the pruning's failure as its note "poda remota: ..." and the
// count of the copies a lock kept (`mantidasPeloBloqueio`) when the upload
// succeeded; what the upload stored (`versao`, `etag`) stays. A failed upload
// prunes nothing.
ResultadoTransferencia RetemAposEnvio(ResultadoTransferencia envio, ArmazemRemoto& armazem, const RegraRetencao& regra);
