#pragma once
// The retention of the recovery points: whole chains, never a level without
// the level 0 it applies over.
#include "nbackup/CadeiasDePontos.h"

#include <QDateTime>
#include <QList>
#include <QString>

// What the retention of points (ManterPontos) lets go among `pontos` (one
// database's, any order): whole chains whose newest point is more than `horas`
// hours older than `agora`. The newest chain always stays, however old (it is
// the way back while points are not being made), and so does the chain holding
// `protegido` (the name a run has just made or sent). horas <= 0 keeps all.
// Oldest first.
QList<NomeArquivo> PontosAApagar(const QList<NomeArquivo>& pontos, int horas, const QDateTime& agora,
                                 const QString& protegido = {});
