#pragma once
// Archives are named from the database's file name (NomeBanco of Origem), as
// they always were. Two databases of one CONFIG.ini whose file names are the same
// and whose archives go to one folder (Destino, Rede) or one server folder would
// write archives of one name there (folders compared as the file system
// resolves them, symbolic links followed, PastaCanonica; a destination by its
// identity, LugaresDosDestinos): each run's pruning would count the other's
// archives as its own, a restore could take the wrong database's, and the same
// minute would overwrite one with the other. Such databases are refused, by the
// settings tool at save and by the run, with the sentence this module writes.
#include "configuracao/Configuracao.h"
#include "nucleo/Falha.h"

#include <QList>
#include <QString>

// One pair of databases that would share archive names, and where.
struct ColisaoDeNomes {
    QString bancoA;  // names as Configuracao::Banco has them ("" is the first)
    QString bancoB;
    QString lugar;   // the folder or server folder, as the operator reads it
    Falha falha;     // the sentence that says why and what to change
};

// The folder `pasta` as the file system finds it: every symbolic link resolved,
// "." and ".." gone; of a folder that does not exist yet, its nearest existing
// parent resolved and the rest added as written. Two texts that give the same
// are one folder. Without a separator at the end.
QString PastaCanonica(const QString& pasta);

// Every pair among `bancos` (each database's settings as it would run them) that
// would share names at some place, each pair once, at its first shared place.
// Relative folders are taken from `pastaPrograma`, as the run takes them.
QList<ColisaoDeNomes> ColisoesDeNomes(const QList<Configuracao>& bancos, const QString& pastaPrograma);

// Why database `banco` of the file cannot run: the first collision that
// involves it; nothing when there is none.
std::optional<Falha> ColisaoDoBanco(const QString& arquivo, const QString& banco, const QString& pastaPrograma);
