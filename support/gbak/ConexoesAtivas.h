#pragma once
// Whether a database is in use, and by how many connections, asked of its
// server before a restore replaces it.
//
// The server's monitoring table MON$ATTACHMENTS is read through isql on the
// administrator's account: it lists every attachment of the database, from any
// machine, and tells the server's own (garbage collector, cache writer) apart by
// MON$SYSTEM_FLAG. gstat -h is no use here: Firebird 3's header page holds no
// count of attachments, and gstat reads the file directly, so it needs the
// database on this machine.
#include <QByteArray>
#include <QString>

struct ConexoesAtivas {
    bool conhecidas = false;  // the server answered
    int outras = 0;           // users' connections other than the one that asked
    QString motivo;           // why the server did not answer, in one line
};

// The connections to `alvo` (server prefix and path) other than isql's own.
ConexoesAtivas ContaConexoes(const QString& isql, const QByteArray& senha, const QString& alvo);
