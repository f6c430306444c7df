#pragma once
// Bringing one of this database's archives back from where the copies went, for
// a restore on a machine that may have lost everything else: what each
// destination that can list holds (and what the Destino folder holds), the
// chosen archive fetched into the restore's scratch area and read whole before
// anything is restored from it, then restored as a local archive is.
#include "arquivos/ArquivoZip.h"
#include "arquivos/NomeArquivo.h"
#include "destinos/Destinos.h"
#include "procedimento/Restauracao.h"

#include <QList>
#include <QString>

class SaidaProgresso;

// Where the archives of the Destino folder are said to be.
inline constexpr const char* OrigemLocal = "Local";

// One archive of this database, where it was seen.
struct ArquivoVisto {
    QString origem;  // the destination's nome() ("FTP"), or OrigemLocal
    NomeArquivo nome;
    qint64 tamanho = -1;  // -1 when the place does not say
    VersaoRemota versao;  // which stored version, where the destination keeps versions
};

// A place that should have listed its archives and could not.
struct FalhaListagem {
    QString origem;
    QString motivo;
};

struct ArquivosVistos {
    // Newest first; archives of one moment in the order the places were asked.
    QList<ArquivoVisto> arquivos;
    QList<FalhaListagem> falhas;
    // How many places were asked (a destination that cannot list at all, such as
    // e-mail, is not one).
    int lugares = 0;
};

// What each destination of `destinos` that can list holds of this database.
ArquivosVistos ArquivosNosDestinos(ListaDestinos& destinos);

// The database's archives in the local folder `pasta` (names compared as the
// file system compares them). A missing folder holds none.
ArquivosVistos ArquivosNaPasta(const QString& pasta, const QString& nomeBanco);

// Both lists in one, newest first; at one moment `primeiros` before `depois`.
ArquivosVistos Junta(const ArquivosVistos& primeiros, const ArquivosVistos& depois);

// The folder fetched archives wait in: under the restore's scratch folder
// Restaura, not in it, since the restore empties Restaura before it unpacks.
QString PastaBuscados(const QString& pastaPrograma);

struct PedidoBusca {
    ArquivoVisto escolhido;  // one ArquivosNosDestinos gave
    QString pastaPrograma;   // holds Restaura
    QByteArray senhaZip;     // opens an encrypted archive, in clear
    OrigemSenhaZip origemSenha = OrigemSenhaZip::Configuracao;
};

struct ArquivoBuscado {
    bool ok = false;
    QString arquivo;  // the local copy, read whole; empty when not ok (nothing is left behind)
    QString motivo;   // why not, in one sentence
    EstadoZip estado = EstadoZip::Danificado;  // when the copy came but did not read whole
};

// Fetches the chosen archive from its destination in `destinos` into
// PastaBuscados (owner-only), then reads every entry to its end with the
// password (CRC, AES authentication code): a copy that rotted on the server, was
// cut short or does not open with the password is refused with its reason and
// removed. Stage texts and the byte counts to `progresso`.
ArquivoBuscado BuscaEVerifica(ListaDestinos& destinos, const PedidoBusca& pedido, SaidaProgresso& progresso);

// Removes a fetched copy (and its folder when that is left empty).
void DescartaBuscado(const QString& arquivo);

// Restores the fetched archive exactly as a local archive is restored
// (`pedido.backup` is set to it), then removes it, however the restore ended.
ResultadoRestauracao RestauraBuscado(PedidoRestauracao pedido, const ArquivoBuscado& buscado);

// The moment an archive's name carries, as the restore's questions show it.
QString DataDoArquivo(const ArquivoVisto& arquivo);

// A size as people read it ("12,3 MB"); "?" when unknown.
QString TamanhoLegivel(qint64 bytes);
