#pragma once
// The names a run gives its files, in one place: how one is made, how one is
// read back, and which of a database's archives is the newest. Stored archives
// and the folders of off-site copies rely on these names; every part that
// lists, prunes, sweeps, restores or shows them asks here.
//
//   <database>-dd-mm-yyyy-hhnn            the base name of one run
//   <base>.bkp                            gbak's backup
//   <base>.bkp.zip                        the archive
//   <base>.nbk0.zip                       a recovery point's level 0, which
//                                         opens a chain of points
//   <base>.nbkN.dd-mm-yyyy-hhnn.zip       a level N (1-9) of the chain that the
//                                         level 0 of that moment opened
//   <archive>.parcial                     an upload not yet checked on the server
//
// A point's name says its level and its chain, so that a folder listed after the
// server died tells which files restore it (nbackup/CadeiasDePontos) without
// the runner's state: a level 0 whose copy failed never lets a later level 1
// pass for a level of an older chain.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The base name of the run of `nomeBanco` that started at `momento` (to the
// minute).
QString NomeExecucao(const QString& nomeBanco, const QDateTime& momento);

// The archive of that run: NomeExecucao + ".bkp.zip".
QString NomeArquivoBackup(const QString& nomeBanco, const QDateTime& momento);

// The archive of the recovery point of `nomeBanco` made at `momento`, nbackup's
// level `nivel` (0-9) of the chain opened by the level 0 made at `cadeia`
// (ignored for a level 0, which opens its own).
QString NomePontoDeRecuperacao(const QString& nomeBanco, const QDateTime& momento, int nivel,
                               const QDateTime& cadeia = {});

// The name an archive travels under until its size on the server is checked.
QString NomeParcial(const QString& nome);

// The wildcard of the base name of every run of a database:
// name + "-dd-mm-yyyy-hhnn". Wildcard characters in the name stand for themselves.
QString PadraoExecucao(const QString& nomeBanco);

// The wildcard of the archives the runner makes for a database:
// name + "-dd-mm-yyyy-hhnn.bkp.zip". Nothing else in a destination folder (a
// user's own .zip files, another database's archives) ever matches it.
QString PadraoArquivos(const QString& nomeBanco);

// The wildcard of the recovery points of a database:
// name + "-dd-mm-yyyy-hhnn.nbk" + any ".zip".
QString PadraoPontos(const QString& nomeBanco);

// The moment a runner's base name (its file name without the extension) ends
// with, "-dd-MM-yyyy-HHmm"; invalid when it ends otherwise or the figures name
// no real moment (31-02, 25h), which the wildcards let through.
QDateTime MomentoDoNome(const QString& nome);

// The moment carried by the last "-dd-mm-yyyy-hhnn" in a file name that is
// followed by a '.', a '-' or the end, whatever came before it or follows it (a
// backup renamed by hand, the restore's own safety copies, a numbered copy);
// invalid when none names a real moment.
QDateTime MomentoNoNome(const QString& nomeArquivo);

// One archive name read back.
struct NomeArquivo {
    QString nome;       // as found
    QString banco;      // the database's name as the name spells it
    QDateTime momento;  // when its run started
    bool parcial = false;  // ".bkp.zip.parcial": an upload that was never checked
    // A recovery point's nbackup level (".nbkN.zip"); none for a gbak archive.
    std::optional<int> nivel = std::nullopt;
    // A point's chain: the moment of the level 0 that opened it (its own for a
    // level 0).
    QDateTime cadeia = {};

    bool ponto() const { return nivel.has_value(); }
};

// `nome` read as an archive or a recovery point (or a partial upload of either)
// of `nomeBanco`,
// comparing the database's name with `caixa`: a disk or server that tells BASE
// from base holds two databases. Nothing for another database's names (also one
// whose name merely starts like this one's), for gbak's .bkp, for look-alikes
// such as the restore's "-antes-da-restauracao-" copies, and for figures that
// name no real moment.
std::optional<NomeArquivo> LeNomeArquivo(const QString& nome, const QString& nomeBanco, Qt::CaseSensitivity caixa);

// The order of a database's archives, newest first: by the moment in the name
// (a file's own times say when it was copied, not when the backup was made),
// then by name so that the order never depends on a listing's.
bool MaisNovoPrimeiro(const NomeArquivo& a, const NomeArquivo& b);

// The gbak archives (not partial uploads, not recovery points) among `nomes` of
// `nomeBanco`, newest first: what the calendar counts, the proofs fetch and a
// restore of a whole backup takes.
QList<NomeArquivo> ArquivosDoBancoEm(const QStringList& nomes, const QString& nomeBanco, Qt::CaseSensitivity caixa);

// The recovery points (not partial uploads) among `nomes` of `nomeBanco`,
// newest first.
QList<NomeArquivo> PontosDoBancoEm(const QStringList& nomes, const QString& nomeBanco, Qt::CaseSensitivity caixa);

// The newest gbak archive; nothing when none is this database's.
std::optional<NomeArquivo> MaisRecente(const QStringList& nomes, const QString& nomeBanco, Qt::CaseSensitivity caixa);
