#pragma once
// A place an off-site copy of the archive goes to. The run sends the archive to
// each destination of its list in turn and keeps what each one answered; the run
// log line is formatted from those answers in one place.
#include "arquivos/NomeArquivo.h"
#include "retencao/Retencao.h"
#include "transferencias/ArmazemRemoto.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class SaidaProgresso;

// What one destination did with the archive.
struct StatusCopia {
    QString destino;  // its short name, as the run log line shows it ("FTP", "Email")
    // Why the copy did not go; none when it went. TipoFalha::SemConexao: no copy
    // can go anywhere (the machine has no network), and the destinations after
    // this one are not tried.
    std::optional<Falha> falha;
    // Its part of the run log line, without the leading "; ", made from the
    // above where the status is made: "FTP OK", "FTP: Authentication failed.",
    // "Email sem conexão".
    QString texto;
    // What the server stored, where it tells (ResultadoTransferencia): the
    // version id and ETag of the copy on a store that keeps versions.
    QString versao = {};
    QByteArray etag = {};
    // What went wrong around a sent copy without undoing it, as the run log line
    // says it after "<nome> OK" (the transport's own notes); the pruning after
    // the send adds its own to them.
    QStringList notas = {};

    bool ok() const { return !falha; }
    bool semConexao() const { return falha && falha->tipo == TipoFalha::SemConexao; }
};

// A copy `nome` refused before anything was sent, its line "<nome>: <why>".
StatusCopia CopiaRecusada(const QString& nome, const Falha& falha);

// One archive of this database kept at a destination.
struct ArquivoNoDestino {
    NomeArquivo nome;
    qint64 tamanho = -1;  // -1 when the destination does not say
    VersaoRemota versao;  // which stored version, where the destination keeps versions

    // The copy as the destination's busca and apaga name it.
    ArquivoRemoto remoto() const { return {nome.nome, tamanho, versao}; }
};

struct ListagemDestino {
    Resultado<> resultado;
    // Newest first (MaisNovoPrimeiro); no partial uploads. Where the destination
    // keeps versions, each version of a name is one entry (newest version first).
    QList<ArquivoNoDestino> arquivos;
    QList<MarcaRemocao> marcas;  // delete markers over this database's archives
    // This database's recovery points (NomeArquivo::nivel), kept apart from
    // `arquivos` (what the calendar counts and the proofs fetch), in the same
    // order and with the same versions.
    QList<ArquivoNoDestino> pontos = {};
    // This database's partial uploads (a send killed before its check), which
    // only the pruning looks at and deletes (apagaParcial).
    QList<ArquivoRemoto> parciais = {};
};

class Destino {
public:
    virtual ~Destino() = default;
    virtual QString nome() const = 0;
    // Which place exactly, as the settings say it now: the server and folder
    // ("SFTP usuario@host:22/pasta"), the endpoint, bucket and folder. What a
    // proof or a record of the copies written is kept under, so that a new
    // server or bucket is a new place, not the old one's successor.
    virtual QString identidade() = 0;
    // Sends `arquivo` (a path) and says how it went; never throws. Stage texts and
    // byte counts go to `progresso`. It prunes nothing: the run does that after a
    // verified send (PodaAposEnvio), by the destination's `retencao`.
    virtual StatusCopia envia(const QString& arquivo, SaidaProgresso& progresso) = 0;
    // What stays at the destination after `enviado` (the archive's file name) was
    // sent, as its settings say it now; nothing where it keeps no archives it can
    // list and delete (a mailbox), which then is never pruned.
    virtual std::optional<RegraRetencao> retencao(const QString& enviado) const
    {
        (void)enviado;
        return std::nullopt;
    }
    // The archives of the database of the settings kept there.
    virtual ListagemDestino lista() = 0;
    // The same without what costs a request per version (the end of each
    // version's lock: `bloqueadaAte` stays unset): what the pruning after a send
    // lists by, which needs no lock to decide (a deletion refused as locked is
    // its own answer), on a bucket of hundreds of archives every run.
    virtual ListagemDestino listaSemBloqueios() { return lista(); }
    // Copies the archive `arquivo` (one lista gave: its name, and its version
    // where the destination keeps versions) into the local file `destino`,
    // replaced only by a whole copy; `aoReceber` hears the bytes as they arrive.
    virtual ResultadoTransferencia busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber) = 0;
    // Deletes the archive `arquivo`. Only this database's archives are ever
    // deleted: any other name is refused.
    virtual ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) = 0;
    // Deletes the partial upload `arquivo` (one of ListagemDestino::parciais),
    // which apaga refuses: only the pruning after a send removes what an earlier
    // killed run of this database left. Any other name is refused.
    virtual ResultadoTransferencia apagaParcial(const ArquivoRemoto& arquivo)
    {
        return FalhaNaoSuportado(QStringLiteral("%1 não apaga envios parciais: %2").arg(nome(), arquivo.nome));
    }
};

struct LeituraPorta;

// What a destination over one of the transfers does around its transport: no
// network → "<nome> sem conexão" (and nothing after it is tried); a port the
// settings cannot mean → its reason, never sent elsewhere (only a port's low 16
// bits would count) nor replaced by the default; otherwise the stage text, the
// byte counts to `progresso`, and the transport's result as the run log line
// says it (TextoDaCopia).
struct EnvioPorTransporte {
    QString nome;   // "FTP"
    QString etapa;  // "Enviando FTP"
};
StatusCopia EnviaPorTransporte(const EnvioPorTransporte& envio, const LeituraPorta& porta, SaidaProgresso& progresso,
                               const std::function<ResultadoTransferencia(std::function<void(qint64, qint64)> aoProgredir)>& transporte);

// The archives of `nomeBanco` among a folder's files, newest first, compared
// with case as servers compare names.
ListagemDestino ArquivosDoBancoNoArmazem(const ListagemRemota& listagem, const QString& nomeBanco);

// Why `nome` may not be fetched or deleted in the name of `nomeBanco`'s
// settings (not one of its archives); none when it may.
std::optional<Falha> RecusaNomeAlheio(const QString& nome, const QString& nomeBanco);
// Why `nome` is not a partial upload of `nomeBanco`'s archives, which
// apagaParcial may delete; none when it is one.
std::optional<Falha> RecusaParcialAlheio(const QString& nome, const QString& nomeBanco);
// Either of the two: which names a deletion may touch.
using RecusaDeNome = std::optional<Falha> (*)(const QString& nome, const QString& nomeBanco);

// Why an account in use cannot be used, naming the keys it lacks in the order
// given ("configurações incompletas: faltam S3Chave e S3Segredo"); each
// destination says which keys its account needs (FaltasDaConta*), and the run,
// the listing and the settings check ask it the same.
QString FraseContaIncompleta(const QStringList& faltam);
