#pragma once
// Firebird's other command-line tools (isql, gfix), found beside the gbak the
// settings name: the server's own tools, of its version. Debian installs isql as
// "isql-fb" (another program owns the name isql there).
#include "nucleo/Falha.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The tool named by one of `nomes` in gbak's folder (with gbak's extension, if
// it has one); else the first name alone, found on the search path. Empty when
// none is found.
QString FerramentaAoLadoDoGbak(const QString& gbak, const QStringList& nomes);

QString ProgramaIsql(const QString& gbak);
QString ProgramaGfix(const QString& gbak);
// The physical backup tool (nbackup/nbackup.exe), for recovery points.
QString ProgramaNbackup(const QString& gbak);
// The header reader that works on the file itself: Debian names it fbstat,
// Firebird's own packages gstat.
QString ProgramaFbstat(const QString& gbak);

// What one run of a tool came to.
struct SaidaFerramenta {
    bool iniciada = false;  // the program started at all
    bool ok = false;        // and ended with exit code 0
    QByteArray saida;       // its output and error output, in the order written
    // Why it failed (empty when ok): its own words in one line as the
    // original, after FraseFirebird's sentence for them; or what kept it from
    // running.
    Falha motivo;
};

// Generous: these tools answer in seconds; the limit is only there so that a
// server that hangs cannot hold a restore for ever. A tool that copies a whole
// database (nbackup) runs with SemLimiteFerramenta.
inline constexpr qint64 LimiteFerramentaMs = 5 * 60 * 1000;
inline constexpr qint64 SemLimiteFerramenta = -1;

// Runs `programa` with `argumentos` on the administrator's account (carried in
// its environment, never on its command line), `entrada` on its input, for at
// most `limiteMs`.
SaidaFerramenta RodaFerramenta(const QString& programa, const QStringList& argumentos, const QByteArray& senha,
                               const std::optional<QByteArray>& entrada = std::nullopt,
                               qint64 limiteMs = LimiteFerramentaMs);
