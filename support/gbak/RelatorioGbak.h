#pragma once
// Reading what gbak leaves behind: its report file (-y) is the only verdict.
#include "nucleo/Falha.h"
#include "nucleo/Esperas.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Looks for the file; while it is missing pauses one second and looks again, at
// most `pausas` times. True when it was found.
bool AguardaArquivo(const QString& caminho, int pausas = EsperaSegundos("RELATORIO", 20));

// The whole report; nothing when it is missing, is no file or cannot be read.
std::optional<QByteArray> LeRelatorio(const QString& caminho);

// True when the report holds one of gbak's own error lines: "gbak: ERROR:..."
// (any letter case, blanks or none after the colon), a line that starts with
// "ERROR:", or gbak's "Exiting before completion due to errors". The names of
// tables, fields and files the report lists never count, whatever they hold.
bool RelatorioTemErro(const QByteArray& texto);

// gbak's own verdict, which a report cut short by a crash cannot give: none when
// it ended normally with code 0, otherwise the sentence for the run log.
std::optional<Falha> FalhaDoGbak(int saida);

// The longest text of gbak's that MotivoDaFalha keeps as the original, in
// characters.
inline constexpr qsizetype TamanhoMotivo = 300;

// Why gbak failed, for the run log and the restore window, from its report, the
// end of its standard error (where gbak writes when the service manager wrote
// the report, or when the server refused the login) and its exit code. The
// original is what gbak wrote, in one line:
// - gbak's own error lines of both (as RelatorioTemErro knows them), each once,
//   without their "gbak:" and "ERROR:" marks, after one "gbak: "; its closing
//   "Exiting before completion due to errors" only when it is the only one;
// - else whatever the standard error holds, the same way;
// runs of blanks and line ends become one blank, other control characters '?';
// a longer text is cut to TamanhoMotivo characters ending in "...".
// The sentence is FraseFirebird's for those lines; for lines it does not know,
// the exit code's ("o gbak terminou com o código de erro 1"), or "o gbak
// falhou" for code 0. With nothing written, FalhaDoGbak's sentence alone: empty
// for code 0.
Falha MotivoDaFalha(const QByteArray& relatorio, const QByteArray& erros, int saida);

// A failure's sentence followed, after one blank, by why gbak failed when there
// is a reason.
QString ComMotivo(const QString& frase, const QString& motivo);
QString ComMotivo(const QString& frase, const Falha& motivo);

// The reason when gbak gave none but what it should have left (`oQue`: "o
// backup", "o registro") is not at `caminho`.
QString NaoApareceu(const QString& oQue, const QString& caminho);


// The end of a report for someone to read: at most `maximo` of its lines (blank
// ones and their CR left out), gbak's error lines (as RelatorioTemErro knows
// them) always among them, the room left filled with the report's last lines; in
// the report's order, with a "[...]" line wherever lines were left out.
QList<QByteArray> TrechoDoRelatorio(const QByteArray& relatorio, qsizetype maximo);
