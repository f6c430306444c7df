#pragma once
// The copies of the database taken before a restore replaces it, in the backups'
// folder: how one is named, how a name is read back, and how many are kept.
//
//   <name>-antes-da-restauracao-dd-mm-yyyy-hhnn.bkp      the first of a minute
//   <name>-antes-da-restauracao-dd-mm-yyyy-hhnn-K.bkp    the K-th of that minute
//
// Unlike the runner's own files, the word after the name is no date: neither the
// pruning of archives nor the sweep of leftovers ever takes one.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The name of the copy of `banco` taken at `quando`, <name> as NomeBanco gives it.
QString NomeCopiaAnterior(const QString& banco, const QDateTime& quando);

// The K-th name of that minute (K >= 2), when the first is taken.
QString NomeCopiaAnterior(const QString& banco, const QDateTime& quando, int ordem);

// One copy's name read back.
struct CopiaAnteriorLida {
    QString nome;
    QDateTime momento;  // the minute in its name
    int ordem = 1;      // its place within that minute
};

// `nome` read as a copy of `banco`'s, comparing the database's name with
// `caixa`; nothing for anything else (another database's copies, the runner's
// files, a figure that names no real moment).
std::optional<CopiaAnteriorLida> LeCopiaAnterior(const QString& nome, const QString& banco, Qt::CaseSensitivity caixa);

struct PodaCopiasAnteriores {
    QStringList removidas;  // file names
    QStringList falhas;     // one sentence each: a copy that could not be removed
};

// Keeps the newest `manter` copies of `banco` in `pasta` (by the moment and
// place in their names; 0 keeps them all) and removes the older ones; nothing
// else in the folder is touched. The copies kept are made owner-only: they hold
// the whole database.
PodaCopiasAnteriores MantemCopiasAnteriores(const QString& pasta, const QString& banco, int manter);
