#pragma once
// The run log (registro.txt): one line per run and database, "<date in c
// format> - Base " + the database's name (empty for the first database, whose
// lines are what they were before a file could hold several) + the outcome (" - OK - <text>" or " - FALHA - <text>"), ending in CR LF, in the
// machine's 8-bit character set. The runner writes it and the settings tool's
// history reads it back; both go through this one module, so the line's shape
// lives here and nowhere else.
#include "nucleo/Resultado.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// The text with every control character written as a visible escape ("\x0D",
// "\x1B", "\u009B"): a setting or a server's reply copied into a one-line record
// must not split that line or reach a terminal as a command.
QString TextoSemControles(const QString& texto);

// The verdict and its text as the line states them: "OK - " + texto or
// "FALHA - " + texto.
QString VeredictoDoRegistro(bool ok, const QString& texto);

// The outcome part of a line, the verdict after its leading " - ".
QString TextoNaLinha(const QString& veredicto);

// The outcome part of a line, with its leading blank: " - OK - " + texto or
// " - FALHA - " + texto.
QString TextoDoResultado(bool ok, const QString& texto);

// The run log line without its CR LF: "<agora in c format> - Base <banco><resultado>",
// control characters of the outcome escaped. `banco` is a database's name as
// Bancos allows it (no blank, no control character), empty for the first.
QString LinhaDoRegistro(const QDateTime& agora, const QString& banco, const QString& resultado);

// Appends LinhaDoRegistro and CR LF to the run log, creating it when missing.
// When the file cannot be opened or written, the Falha's sentence names the file
// and its original is the system's reason.
Resultado<> AcrescentaRegistro(const QString& arquivo, const QDateTime& agora, const QString& banco, const QString& resultado);

// The result a run log line states.
enum class ResultadoRegistro {
    Ok,
    Falha,
    Ilegivel,  // not a line the runner writes: shown as it stands
};

// One line of the run log. An unreadable line keeps its whole text in `texto`
// and has no `momento`.
struct EntradaRegistro {
    QDateTime momento;
    QString banco;  // the database the line is of; empty for the first
    ResultadoRegistro resultado = ResultadoRegistro::Ilegivel;
    QString texto;  // after "OK - " / "FALHA - "; control characters stay escaped as written
};

// Reads lines as LinhaDoRegistro writes them, in the machine's formats as they
// are when it is made (found once: asking the system for them costs more than
// reading a line). Only what the writer can write is read: the date as FormatoC
// gives it (date and time, or the date alone at midnight), then " - Base ", then
// a database's name or none, then the outcome as TextoDoResultado gives it. Any other line is Ilegivel, whole.
class LeitorRegistro {
public:
    LeitorRegistro();
    EntradaRegistro le(const QString& linha) const;

private:
    QLocale local_;
    QString data_;
    QString dataHora_;
};

// One line read with the formats of the moment.
EntradaRegistro LeLinhaRegistro(const QString& linha);
