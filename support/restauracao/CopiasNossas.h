#pragma once
// Which of the copies the places list are this program's, and in which order a
// restore tries them. A restore on a new machine has no record of what was
// written, so the rule holds on what the server says of each version: this
// program names each archive after the minute its run started (local time) and
// writes it once, during that run. Whoever holds the account's keys can write
// any name at any time, but cannot make the server date the write otherwise:
//
//   - of the versions of one name, the first written is the candidate; later
//     ones are tried only after it (a second run in one minute, or someone
//     else's write over the name);
//   - a version stored before its name's moment, or longer after it than a
//     run and its upload can take, is not ours, and neither is a name whose
//     moment is still to come: such a copy is listed as not ours and restored
//     only when the operator names it (--versao);
//   - where the runner's record of what it wrote at the place is at hand
//     (VersoesGravadas, kept per place and database), it decides first: a
//     version it names is ours, another version of a name it names is not.
//
// The archive's content is judged elsewhere (arquivos/ArquivoZip: its entry
// must bear the archive's name; ProvaDaCopia: the whole proof).
#include "configuracao/Destinos.h"
#include "restauracao/BuscaRemota.h"
#include "estado/VersoesGravadas.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// How far a server's clock may be behind this machine's: S3 refuses a signed
// request whose time is more than 15 minutes off the server's
// (RequestTimeTooSkewed), so a version this program stored was dated at most
// this long before its name's moment by the server.
inline constexpr qint64 FolgaDoRelogioSegundos = 15 * 60;

// How long after its name's moment a version of ours may be stored: the run
// itself (gbak or nbackup, the packing, the upload with its retries) and a
// member of a recovery point's chain sent later to a place that lacked it
// (a chain lives for a day: its level 0 may go up to a day after its moment).
// Two days cover both with a day to spare for a slow link.
inline constexpr qint64 PrazoDeEnvioSegundos = 48 * 3600;

// Why a copy is not taken for one of ours.
enum class Alheia {
    Nao,             // ours
    NomeFuturo,      // its name's moment is still to come
    AntesDoNome,     // the server stored it before the moment its name carries
    DepoisDoPrazo,   // the server stored it longer after that moment than an upload takes
    ForaDoRegistro,  // the runner's record of the place names other versions of this name
};

struct JuizoCopia {
    Alheia alheia = Alheia::Nao;
    bool registrada = false;  // the runner's record of the place names this very version
    bool nossa() const { return alheia == Alheia::Nao; }
};

// What the judgment needs besides the copy.
struct ContextoCopias {
    QDateTime agora;  // this machine's clock
    // The runner's record of each place, by the place's name as the listings
    // name it (ArquivoVisto::origem); a place without one is judged by the
    // server's times alone.
    QHash<QString, RegistroVersoes> registros = {};
};

// The record VersoesGravadas keeps for `nomeBanco` beside `arquivoConfig`, of
// each destination of `destinos` that has one (by the destination's nome()).
QHash<QString, RegistroVersoes> RegistrosDosDestinos(ListaDestinos& destinos, const QString& nomeBanco,
                                                     const QString& arquivoConfig);

// One version of `nome` as `versao` says the server stored it, against
// `registro` (the place's record, when one is kept) and `agora`.
JuizoCopia JulgaVersao(const NomeArquivo& nome, const VersaoRemota& versao,
                       const std::optional<RegistroVersoes>& registro, const QDateTime& agora);

// One copy as listed, against the record of its place in `contexto`.
JuizoCopia JulgaCopia(const ArquivoVisto& copia, const ContextoCopias& contexto);

// Why a copy is not ours, in a few words starting in lower case ("gravada no
// servidor antes do momento do nome"); empty for one of ours.
QString TextoDaAlheia(Alheia alheia);

// When a copy was stored, as far as its place tells: the server's time of the
// version, or the local file's modification time; invalid when neither is
// known. At one minute (the name's resolution) the later stored is the newer.
QDateTime InstanteDaCopia(const ArquivoVisto& copia);

struct CopiaJulgada {
    ArquivoVisto copia;
    JuizoCopia juizo;
};

struct CopiasJulgadas {
    // Ours, in the order a restore tries them: newest moment first (at one
    // minute the later stored first), each name at every place in the
    // places' order, each place's first written version before its later
    // ones.
    QList<ArquivoVisto> candidatas;
    // Not ours, in the same order, each with why.
    QList<CopiaJulgada> alheias;
    // Both, in the same order, as a list shows every copy.
    QList<CopiaJulgada> todas = {};
};

// `vistos` (any order) split and ordered as above.
CopiasJulgadas JulgaCopias(const QList<ArquivoVisto>& vistos, const ContextoCopias& contexto);

// `vistos.arquivos` in the order of JulgaCopias, every copy there, those not
// ours marked (ArquivoVisto::naoNossa: TextoDaAlheia), so that a list shows
// them as such and Candidatos leaves them out.
void AplicaRegra(ArquivosVistos& vistos, const ContextoCopias& contexto);
