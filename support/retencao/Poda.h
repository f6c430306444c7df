#pragma once
#include "arquivos/NomeArquivo.h"
#include "retencao/PoliticaRetencao.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Bare names of the ordinary files matching `mascara` (a folder path, a separator
// and a wildcard pattern such as *.zip, matched with case where the file system
// tells names apart by it: CaixaDosNomesDeArquivo), newest
// local modification day first and, in one day, by descending name (without
// regard to case); folders and hidden files are left out.
QStringList ListaArquivos(const QString& mascara);

// Deletes the oldest files of `pasta` that match the wildcard `padrao` (as
// ListaArquivos matches it)
// so that no more than `copias` - 1 of them remain, newest day first and, in one
// day, by descending name. `exceto` (a bare file name) is never listed, so the
// archive a run has just made is never a candidate. Failed deletions are skipped;
// nothing is reported. copias <= 0 does nothing.
void ApagaAntigos(const QString& pasta, const QString& padrao, int copias, const QString& exceto = {});

// Deletes the archives of `nomeBanco` in `pasta` that `politica` does not keep
// (AplicaPolitica, by the moments in their names), `exceto` (a bare file name:
// the archive the run has just made) counted as the run's own and never a
// candidate: with the count alone, the newest `ultimos` - 1 others stay. Other
// files, names whose figures name no moment among them, stay. Failed deletions
// are skipped; nothing is reported. A policy that keeps all does nothing.
void PodaArquivosDoBanco(const QString& pasta, const QString& nomeBanco, const PoliticaRetencao& politica,
                         const QString& exceto = {});

// Deletes the recovery points of `nomeBanco` in `pasta` that the retention of
// points lets go (PontosAApagar: whole chains older than `horas` hours at
// `agora`; `exceto`, the point the run has just made, and its chain stay).
// Failed deletions are skipped; nothing is reported.
void PodaPontosDoBanco(const QString& pasta, const QString& nomeBanco, int horas, const QDateTime& agora,
                       const QString& exceto = {});

// The recovery points of a database in `pasta`, newest first.
QList<NomeArquivo> PontosLidosDoBanco(const QString& pasta, const QString& nomeBanco);

// The runner's archives of a database in `pasta` (names matched as the file
// system compares them), newest first by the moment in their names
// (MaisNovoPrimeiro); names whose figures name no real moment are left out.
QStringList ArquivosDoBanco(const QString& pasta, const QString& nomeBanco);
// The same, each with what its name says.
QList<NomeArquivo> ArquivosLidosDoBanco(const QString& pasta, const QString& nomeBanco);
