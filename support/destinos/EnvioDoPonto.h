#pragma once
// A recovery point sent to a destination together with what its chain lacks
// there. A level 1 restores only on its chain's level 0: a destination set up
// while a chain was open, or one whose earlier send failed, would take the
// level 1 alone, say OK, and hold a point nothing restores from there. So the
// destination is listed first, the members the point needs that it lacks (or
// holds at another size) are sent before the point, level 0 first; when that
// cannot be done the destination's status is a failure saying its chain is
// incomplete, never an OK.
#include "destinos/Destino.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class SaidaProgresso;

// A member of the chain sent ahead of the point, as the server stored it.
struct MembroEnviado {
    QString nome;     // the archive's name
    QString versao;   // the version id, where the destination keeps versions
    QByteArray etag;  // its ETag, where the server tells
    qint64 tamanho = -1;  // its size, as sent
};

struct EnvioDoPonto {
    // The point's status, as the run line says it: "<nome> OK" (with the note
    // "cadeia completada no destino: <names>" when members went ahead of it),
    // or why the point or a member could not go.
    StatusCopia copia;
    QList<MembroEnviado> membros;  // the members sent ahead, in the order sent
};

// Sends `arquivo` (a point's path) to `destino` after the archives of
// `abaixo` (paths, apply order: what ResultadoPonto::abaixo names) the
// destination does not hold at their size. Nothing below: the point alone, no
// listing. A destination that cannot be listed at all (a mailbox) gets the
// point alone, as it gets every copy; one whose listing fails gets nothing,
// its status the listing's failure.
EnvioDoPonto EnviaPonto(Destino& destino, const QString& arquivo, const QStringList& abaixo, SaidaProgresso& progresso);
