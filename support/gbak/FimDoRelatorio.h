#pragma once
// When gbak's report (-v -y) is whole. gbak has ended when this is asked, but
// through the service manager the server writes the report, so what is read at
// once may still lack its end. The report is taken as it is as soon as its last
// line is one gbak writes only last, or once it has stopped changing; a report
// that keeps changing is taken as it stands at the limit.
#include <QByteArray>
#include <QString>

class Relogio;

// True when the last line of `relatorio` (blank lines aside) is one of gbak's
// closing lines: the backup's "closing file, committing, and finishing", the
// restore's "finishing, closing, and going home" or "adjusting the ONLINE and
// FORCED WRITES flags" that follows it, or "Exiting before completion due to
// errors" after a failure.
bool RelatorioTerminado(const QByteArray& relatorio);

struct EsperaRelatorio {
    int limite = 5000;     // milliseconds at most
    int intervalo = 100;   // between two looks
    int estavel = 500;     // unchanged this long (or missing this long), taken as whole
};

enum class FimRelatorio {
    Terminado,  // its closing line is there
    Parado,     // no closing line, but it stopped changing (or never appeared)
    Esgotado,   // still changing at the limit
};

// Looks at the report at `caminho` every `intervalo` until one of the ends above.
FimRelatorio AguardaFimDoRelatorio(const QString& caminho, Relogio& relogio, const EsperaRelatorio& espera = {});
