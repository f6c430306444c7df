#pragma once
// The restore of a whole backup from the first of several copies that passes
// the whole proof. A copy that reads whole may still be no backup (a
// well-formed archive planted over the name, a backup gbak cannot restore): the
// proof is gbak's own restore into the scratch database, so it is made for each
// copy in turn, before the database is looked at, under the restore's lock.
// Each copy is fetched (or taken from the folder), checked as this program's
// archive and read whole (VerificaArquivoNosso), unpacked and restored into
// the scratch database; one that fails anywhere is passed over with its reason
// (told as a stage: stderr, the window) and the next is tried. Only when none
// is left does the restore fail, naming every copy tried and why. The copy
// that passed then goes through the same guarded flow as any backup
// (RestauraDe): the question of a database in use, the copy of the database,
// the swap.
#include "restauracao/BuscaRemota.h"
#include "restauracao/Restauracao.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class SaidaProgresso;

struct PedidoCandidatas {
    QList<ArquivoVisto> candidatas;  // in the order to try them (CopiasNossas)
    QString pastaLocal;              // where the folder's copies (OrigemLocal) are
    // The first candidate, already fetched and read whole (BuscaAPrimeiraIntegra
    // before the operator was asked); not ok: every candidate is fetched here.
    ArquivoBuscado buscada = {};
};

struct RestauracaoCandidatas {
    ResultadoRestauracao resultado;
    std::optional<ArquivoVisto> restaurada;  // the copy the database was restored from
    QList<CopiaPulada> puladas;               // tried and passed over, in order
};

class GuardaRestauracao;

// One copy of a whole backup put to the proof inside a restore's `prepara`.
struct CopiaProvada {
    bool ok = false;
    QString backup;            // when ok: the unpacked backup gbak restored (in the scratch folder)
    QByteArray relatorio;      // when ok: gbak's report of the test restore
    CopiaPulada pulada;        // when not ok: the copy and why
    EstadoZip estado = EstadoZip::Integro;  // when it came but did not read whole
    bool pararAqui = false;    // no copy can be had at all (the folder for fetched copies)
};

// `copia` fetched (taken from `pastaLocal` for the folder's; `jaBuscada` when
// it was fetched already and not ok otherwise), checked (VerificaArquivoNosso),
// unpacked into the scratch folder and restored by gbak into `provisorio`
// (the guard told first). When it fails, nothing of it is left: the fetched
// and unpacked files and the scratch database are removed.
CopiaProvada ProvaCopia(const PedidoRestauracao& p, const ArquivoVisto& copia, const QString& pastaLocal,
                        const ArquivoBuscado& jaBuscada, GuardaRestauracao& guarda, const QString& provisorio,
                        ListaDestinos& destinos, SaidaProgresso& progresso);

// Whether the candidates after a copy the password did not open are worth a
// try: only another copy of the same archive (packed, perhaps, by whoever
// replaced the name) is; any other would fetch a whole archive for the same
// answer.
bool TentaAposSenhaRecusada(const QList<ArquivoVisto>& resto, const ArquivoVisto& recusada);

// Tries `pedido.candidatas` in turn as above and restores the database
// `p.banco` from the first that passes (p.backup is not read). Fetched copies
// and unpacked backups are removed however it ends.
RestauracaoCandidatas RestauraPrimeiraQueProva(const PedidoRestauracao& p, const PedidoCandidatas& pedido,
                                               ListaDestinos& destinos, SaidaProgresso& progresso);

// The sentence of copies passed over before the one restored: "Cópias
// passadas antes da restaurada:" and one line per copy; empty when none was.
QString TextoDasPuladas(const QList<CopiaPulada>& puladas);
