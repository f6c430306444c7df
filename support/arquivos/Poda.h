#pragma once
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

// The wildcard of the name the runner gives every file of one run of a database,
// before its extension: name + "-dd-mm-yyyy-hhnn". Wildcard characters in the
// name stand for themselves.
QString PadraoExecucao(const QString& nomeBanco);

// The wildcard of the archives the runner makes for a database:
// name + "-dd-mm-yyyy-hhnn.bkp.zip". Nothing else in a destination folder (a
// user's own .zip files, another database's archives) ever matches it.
QString PadraoArquivos(const QString& nomeBanco);

// The runner's archives of a database in `pasta`, as ListaArquivos lists them.
QStringList ArquivosDoBanco(const QString& pasta, const QString& nomeBanco);

// The moment a runner's base name (its file name without the extension) ends
// with, "-dd-MM-yyyy-HHmm"; invalid when it ends otherwise or the figures name
// no real moment (31-02, 25h), which the wildcards let through.
QDateTime MomentoDoNome(const QString& nome);
