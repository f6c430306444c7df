#pragma once
// Which files a recovery point needs, which points a folder can restore, and
// which points its retention lets go: one rule for the local folder, every
// server and the restore, read from the names alone (arquivos/NomeArquivo), so
// that a folder listed after the server died tells the same as the runner's
// own state.
//
// A chain is a level 0 and the points whose names say it opened their chain.
// A level N point needs, below it, the newest level N-1 of its chain made
// before it, and so on down to the chain's level 0 (what nbackup itself bases a
// level N on: the newest level N-1 of the database's history). The scheme the
// runner keeps (ComandosNbackup: level 1 every time against the day's level 0)
// gives two-file points; the rule reads any depth.
#include "arquivos/NomeArquivo.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The points in the order they were made: by moment, then by level, then by
// name.
bool PontoMaisAntigoPrimeiro(const NomeArquivo& a, const NomeArquivo& b);

// The files `ponto` is restored from (one of `pontos`), in the order nbackup -R
// applies them: its chain's level 0 first, `ponto` last. Nothing when a level
// it needs is missing (that file lost, or a point made before any level 0).
std::optional<QList<NomeArquivo>> CadeiaDoPonto(const QList<NomeArquivo>& pontos, const NomeArquivo& ponto);

// The chains among `pontos`, oldest first (by the moment that opened them), each
// oldest first; the points of a chain whose level 0 is missing still form
// one, which restores nothing.
QList<QList<NomeArquivo>> CadeiasDe(const QList<NomeArquivo>& pontos);

// One moment the database can be brought back to.
struct PontoDeRecuperacao {
    QDateTime momento;            // when the last of its files was made
    QList<NomeArquivo> arquivos;  // a gbak archive alone, or a chain level 0 first
    // A gbak archive: restored by gbak, not by nbackup.
    bool completo() const { return arquivos.size() == 1 && !arquivos.first().ponto(); }
    const NomeArquivo& ultimo() const { return arquivos.last(); }
};

// Every moment `arquivos` (a folder's gbak archives and recovery points of one
// database, any order; partial uploads are left out) can restore, newest first:
// each gbak archive alone, each point whose chain is whole. Names tell the
// minute only: at one minute, when `instantes` tells when each of them was
// stored (a server's time of the version, a file's modification time), the
// later stored is the newer (runs of one database never overlap, so the later
// finished started later); when it does not, a point comes before a gbak
// archive (a point run is put off while the full run holds the database).
QList<PontoDeRecuperacao> PontosRestauraveis(const QList<NomeArquivo>& arquivos,
                                             const QHash<QString, QDateTime>& instantes = {});

// The newest of `pontos` (newest first, as PontosRestauraveis gives them) made
// at or before `quando`; an invalid `quando` is the newest of all. Nothing when
// none is that old.
std::optional<PontoDeRecuperacao> PontoAte(const QList<PontoDeRecuperacao>& pontos, const QDateTime& quando);
