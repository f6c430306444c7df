#pragma once
// A folder on a server that files can be listed in, fetched from and deleted
// from: what keeping a database's archives there (retention) and bringing one
// back need of a transport.
#include "transferencias/ResultadoTransferencia.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

// Which stored version of a name a copy is, where the store keeps versions (an
// object storage bucket with versioning, as every bucket with Object Lock): a
// plain DELETE there only lays a delete marker over the name, and a PUT under the
// same name only adds a newer version; the older ones stay and can be fetched by
// their id. Elsewhere (FTP, SFTP) every field stays empty: the name alone names
// the file.
struct VersaoRemota {
    QString id;               // the version's id; empty: the file the name names now
    QDateTime gravadaEm;      // when the server stored it (UTC); invalid when not said
    QDateTime bloqueadaAte;   // the end of its lock (UTC); invalid: no lock, or not said
    bool oculta = false;      // the name's newest entry is a delete marker
    bool sobrescrita = false; // a newer version of the same name exists
    QByteArray etag;          // the server's ETag of this version, quotes dropped
};

struct ArquivoRemoto {
    QString nome;         // the bare file name, as the server spells it
    qint64 tamanho = -1;  // -1 when the listing does not say
    VersaoRemota versao;  // which version, on a store that keeps them
};

// The file a name names now (no particular version).
inline ArquivoRemoto PeloNome(QString nome)
{
    ArquivoRemoto a;
    a.nome = std::move(nome);
    return a;
}

// A delete marker: the name's current entry on a versioned store says "deleted"
// while the versions under it are still there.
struct MarcaRemocao {
    QString nome;
    QString versao;     // the marker's own version id
    QDateTime quando;   // when it was laid (UTC)
};

// Told the bytes of a fetch written so far, as they arrive (may be empty).
using AoReceber = std::function<void(qint64 recebidos)>;

struct ListagemRemota {
    // Whether the folder could be listed; the rest is empty when not.
    Resultado<> resultado;
    // Every file of the folder, in the server's order; on a store that keeps
    // versions, every version of each (hidden and overwritten ones included).
    QList<ArquivoRemoto> arquivos;
    QList<MarcaRemocao> marcas;  // the delete markers of the folder (versioned stores only)
};

class ArmazemRemoto {
public:
    virtual ~ArmazemRemoto() = default;
    virtual ListagemRemota lista() = 0;
    // Copies `arquivo` (its name, and its version where it names one) into the
    // local file `destino`, which is only replaced by a whole copy; `aoReceber`
    // hears the bytes written as they arrive.
    virtual ResultadoTransferencia busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber) = 0;
    // Deletes `arquivo` (the version it names, or the file the name names now).
    virtual ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) = 0;
};
