#pragma once
// Bringing one of this database's archives back from where the copies went, for
// a restore on a machine that may have lost everything else: what each
// destination that can list holds (and what the Destino folder holds), the
// chosen archive fetched into the restore's scratch area and read whole before
// anything is restored from it, then restored as a local archive is. Where
// several copies could serve (the same archive on FTP and S3, the versions a
// bucket keeps of one name, older archives), they are tried newest first and the
// first that reads whole is taken, each one passed over named with its reason.
#include "arquivos/ArquivoZip.h"
#include "arquivos/NomeArquivo.h"
#include "configuracao/Destinos.h"
#include "restauracao/Restauracao.h"

#include <QDateTime>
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
    // The file's modification time, in the local folder (where no server dates
    // a version): at one minute, the later written is the newer archive.
    QDateTime modificadoEm = {};
    // Why the rule of copies (restauracao/CopiasNossas) does not take it for
    // this program's, as the lists show it; empty: ours, or not judged. Such
    // a copy is tried only when the operator names it.
    QString naoNossa = {};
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

// Why `vistos` (the destinations' listing) offers nothing to choose from, in one
// sentence starting in lower case: no destination that can list; every one
// failed to list (then nothing is known of what they hold: never "no archive");
// or the ones that answered hold none, and those that did not are named; each
// failure on a line of its own with its reason.
QString SemArquivos(const ArquivosVistos& vistos);

// The destination of `destinos` that `nome` names (as its nome() is spelled,
// in any case: "ftp" is FTP); null when none.
Destino* DestinoChamado(ListaDestinos& destinos, const QString& nome);

// The destinations' names, in their order ("FTP, S3"), for a sentence that lists
// what may be chosen.
QString NomesDosDestinos(const ListaDestinos& destinos);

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

// Where a fetch that did not give an intact copy stopped.
enum class FalhaBusca {
    Nenhuma,
    Pasta,    // this machine's folder for it could not be made: no copy can come
    Busca,    // the copy did not come (the server's reason or this disk's)
    Leitura,  // it came but did not read whole or did not open (`estado` says which)
};

struct ArquivoBuscado {
    bool ok = false;
    QString arquivo;  // the local copy, read whole; empty when not ok (nothing is left behind)
    QString motivo;   // why not, in one sentence
    EstadoZip estado = EstadoZip::Danificado;  // when the copy came but did not read whole
    FalhaBusca falha = FalhaBusca::Nenhuma;
    // The reason alone, as a list of copies passed over shows it after the copy's
    // name: "danificado (CRC error (BASE.bkp))", "a busca falhou: ...".
    QString causa;
};

// The reason alone of an archive that did not pass VerificaArquivoNosso, as a
// list of copies passed over shows it.
QString CausaDaVerificacao(const VerificacaoZip& verificacao);

// Fetches the chosen archive from its destination in `destinos` into
// PastaBuscados (owner-only), then checks it is one this program packed under
// that name and reads every entry to its end with the password
// (VerificaArquivoNosso: the entry's name, its encryption, CRC, AES
// authentication code): a copy that rotted on the server, was cut short, was
// packed by someone else or does not open with the password is refused with
// its reason and removed. Stage texts and the byte counts to `progresso`.
ArquivoBuscado BuscaEVerifica(ListaDestinos& destinos, const PedidoBusca& pedido, SaidaProgresso& progresso);

// The copies a restore may try, in the order they are tried: newest first (the
// order of `vistos`), across destinations and the versions a destination keeps,
// hidden and overwritten ones included (what took a name's place may be anyone's;
// the locked version behind it is the one that was sent), none the rule of
// copies marked as not this program's (`naoNossa`). Only the copies of the
// destination `destino` when given (in any case), and only those of the archive
// `nome` when given.
QList<ArquivoVisto> Candidatos(const QList<ArquivoVisto>& vistos, const QString& destino = {}, const QString& nome = {});

// `escolhida` first, then the other copies of the same archive among
// `candidatos`, in their order: the copy the operator picked, and the same
// archive elsewhere should that one not read whole.
QList<ArquivoVisto> EscolhidaPrimeiro(const QList<ArquivoVisto>& candidatos, const ArquivoVisto& escolhida);

// A copy as the messages name it: its destination and name, and where the
// destination keeps versions which one ("S3 BASE-05-02-2024-2210.bkp.zip (versão
// 3f9a, sobrescrito)").
QString NomeDaCopia(const ArquivoVisto& copia);

// A copy as the question before a restore names it: "BASE-05-02-2024-2210.bkp.zip
// (FTP)", "BASE-05-02-2024-2210.bkp.zip (S3, versão 3f9a, sobrescrito)".
QString DescricaoDaCopia(const ArquivoVisto& copia);

// A version's state as the lists show it: "oculto" (behind a delete marker),
// "sobrescrito" (a newer version took its name), both, or empty.
QString EstadoDaVersao(const VersaoRemota& versao);

// A copy's state as the lists show it: EstadoDaVersao, and "não reconhecida"
// when the rule of copies does not take it for this program's.
QString EstadoDaCopia(const ArquivoVisto& copia);

// "bloqueado até dd/MM/yyyy" (the lock's end, local date), or empty.
QString BloqueioDaVersao(const VersaoRemota& versao);

struct PedidoIntegra {
    QList<ArquivoVisto> candidatos;  // in the order to try them (Candidatos)
    QString pastaPrograma;           // holds Restaura
    QByteArray senhaZip;             // opens an encrypted archive, in clear
    OrigemSenhaZip origemSenha = OrigemSenhaZip::Configuracao;
};

// A copy tried and not taken.
struct CopiaPulada {
    ArquivoVisto copia;
    QString motivo;  // the whole sentence, as BuscaEVerifica said it
    QString causa;   // the reason alone (ArquivoBuscado::causa)
};

struct CopiaIntegra {
    // The first copy that came and read whole, waiting in PastaBuscados, when ok.
    ArquivoBuscado buscado;
    ArquivoVisto escolhido;      // which copy that is
    QList<CopiaPulada> puladas;  // those tried before it (or all tried), in order
    // Stopped at a copy the password does not open, with no other copy of that
    // archive behind it: the same password would open none of the others.
    bool senhaRecusada = false;
    QString motivo;  // when none was taken: why, one line per copy tried when several were
};

// Fetches and reads whole (BuscaEVerifica) each candidate in turn until one is
// intact. A copy that does not come or is damaged is passed over, told to
// `progresso` as a stage ("FTP BASE-...zip: danificado (...); tentando a
// próxima"). A copy the password does not open is passed over only when another
// copy of the same archive follows (whoever replaced a name may have packed with
// a password of their own); otherwise the search stops there, since a wrong
// password fails every copy alike and each try fetches a whole archive. A folder
// for the copy that cannot be made stops it too.
CopiaIntegra BuscaAPrimeiraIntegra(ListaDestinos& destinos, const PedidoIntegra& pedido, SaidaProgresso& progresso);

// A copy passed over as lists and messages show it: "<NomeDaCopia>: <causa>".
QString TextoDaPulada(const CopiaPulada& pulada);

// Removes a fetched copy (and its folder when that is left empty).
void DescartaBuscado(const QString& arquivo);

// Restores the fetched archive exactly as a local archive is restored
// (`pedido.backup` is set to it), then removes it, however the restore ended.
ResultadoRestauracao RestauraBuscado(PedidoRestauracao pedido, const ArquivoBuscado& buscado);

// The moment an archive's name carries, as the restore's questions show it.
QString DataDoArquivo(const ArquivoVisto& arquivo);

// A size as people read it ("12,3 MB"); "?" when unknown.
QString TamanhoLegivel(qint64 bytes);
