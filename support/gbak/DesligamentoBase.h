#pragma once
// A database taken off line for a restore, and brought back after, through the
// server's gfix on the administrator's account.
//
// gbak -rep replaces a database that is shut down (it attaches as the
// administrator, which a full shutdown still lets through) and leaves the new
// file on line. A restore that fails half way leaves its file in single-user
// maintenance; one refused before it began leaves the old file shut down.
// Either way ReligaBase opens it again.
#include <QByteArray>
#include <QString>

// Seconds gfix gives the connections to end by themselves before it cuts them.
// None: the operator has agreed to cut them, and the server tells no user in the
// meantime, so a wait would only keep the restore waiting.
inline constexpr int EsperaDesligamento = 0;

struct EstadoBase {
    bool ok = false;
    QString motivo;  // why not, in one line
};

// gfix -shut full -force EsperaDesligamento: every connection is cut and no new
// one is let in, but the administrator's gbak.
EstadoBase DesligaBase(const QString& gfix, const QByteArray& senha, const QString& alvo);

// gfix -shut full -attach 0: closed the same way, but only when nobody is
// connected; a connection found is never cut, gfix refuses instead. For a
// database the operator was not asked about.
EstadoBase FechaBaseLivre(const QString& gfix, const QByteArray& senha, const QString& alvo);

// gfix -online, proven by a new connection through isql. A database that is on
// line already (gbak's new file) is on line: gfix then refuses, and the
// connection is the answer.
EstadoBase ReligaBase(const QString& gfix, const QString& isql, const QByteArray& senha, const QString& alvo);

// A database someone left shut down, told apart from any other failure: by the
// words of the tool the server refused ("database ... shutdown", as gbak and
// isql print it) or, where the file is on this machine and may be read here,
// by its header (fbstat -h: "Attributes ... full shutdown"). `fbstat` or
// `arquivoLocal` may be empty: then only the words count.
bool BaseDesligada(const QByteArray& saidaDaFerramenta, const QString& fbstat, const QString& arquivoLocal);

// What the operator reads about it, with the command that ends it:
// "a base está desligada (shutdown); para religar: gfix -online <alvo>".
QString TextoBaseDesligada(const QString& alvo);
