#pragma once
// What the operator asks first: did the last runs work? Read from the runner's
// run log (registro.txt of the program folder) and from the archives it left in
// the backups' folder. No widgets here; the history window shows these values.
#include "retencao/PoliticaRetencao.h"
#include "configuracao/Configuracao.h"
#include "registro/LinhaRegistro.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The run log, read.
struct RegistroExecucoes {
    QList<EntradaRegistro> entradas;  // newest first (the reverse of the file), at most `limite`
    qsizetype linhas = 0;             // non-empty lines in the file (of the database asked for), all of them read
    std::optional<QDateTime> ultimoSucesso;  // of the last OK line of the whole file
    // The latest run: the last OK or FALHA line of the whole file, in the order
    // the runs wrote them (a clock set back does not reorder them).
    std::optional<EntradaRegistro> ultimaExecucao;
    // Why the file could not be read; empty when it was, or when it does not
    // exist yet (no run has written it).
    QString erro;
};

// The newest lines kept for showing; the whole file is still read for the last
// success, so years of runs cost memory for these only.
inline constexpr qsizetype LimiteEntradas = 5000;

// Reads `arquivo` (bytes in the machine's 8-bit set, lines ending in CR LF or
// LF). Empty lines are skipped; a missing file gives no entries and no error.
// With `banco`, only that database's runs ("" for the first) count, for the
// entries, the line count and the last success and run alike; a line that is no
// run's (Ilegivel) names no database and is kept for every one, since whatever
// damaged the log concerns them all.
RegistroExecucoes LeRegistroExecucoes(const QString& arquivo, qsizetype limite = LimiteEntradas,
                                      const std::optional<QString>& banco = std::nullopt);

// More than this since the last success and the summary is flagged: a daily run
// with a couple of hours of slack.
inline constexpr qint64 HorasSemBackupAlerta = 26;

struct ResumoHistorico {
    QString texto;  // "Último backup bem-sucedido: <date> (há N horas)" / "...: nenhum"
    bool alerta = false;
};

// The most of a failed run's sentence the header shows; the whole line is in
// the list below it.
inline constexpr qsizetype LimiteFraseFalha = 300;

// The line above the history: the last success and how long ago, measured from
// `agora`; flagged when there is none or it is more than HorasSemBackupAlerta
// hours old (exactly that many is still fine).
ResumoHistorico ResumoUltimoSucesso(const std::optional<QDateTime>& ultimoSucesso, const QDateTime& agora);

// The whole header. When the latest run failed it says so first, on a line of
// its own ("Último backup FALHOU em <date>: <sentence>"), and is flagged; the
// last success follows as ResumoUltimoSucesso tells it. Otherwise it is that
// summary alone.
ResumoHistorico ResumoDoRegistro(const RegistroExecucoes& registro, const QDateTime& agora);

// One archive of the database in the backups' folder.
struct ArquivoBackup {
    QString nome;       // bare file name
    QDateTime momento;  // from the name ("-dd-mm-yyyy-hhnn"), not the file's own dates
    qint64 bytes = 0;
    bool queda = false;  // a sudden drop from the archive before it (QuedaBrusca)
    // What the next run's pruning does with it (MarcaRetencao); none set: it goes.
    MotivosRetencao retencao{};
};

// A sudden drop in size: an archive of less than half the bytes of the one made
// before it. A database does not halve from one night to the next; a table
// emptied by mistake, or a backup of the wrong database, does.
bool QuedaBrusca(qint64 bytesAnterior, qint64 bytes);

inline constexpr qsizetype LimiteArquivos = 30;

// The newest `limite` archives the runner made of the database of `origem` in
// `pasta` (its names: PadraoArquivos), in ascending date order, each marked when
// it is a sudden drop from the archive before it in the folder (the oldest one
// shown is compared with the one before it too). Another database's archives,
// names with an impossible date and anything else are left out; a missing folder
// gives none.
QList<ArquivoBackup> ArquivosDoBanco(const QString& pasta, const QString& origem, qsizetype limite = LimiteArquivos);

// Marks each of `arquivos` (one database's, as ArquivosDoBanco gives them) with
// what the pruning of a run made at `proximaExecucao` does with it under
// `politica`: that run's archive takes the first place, as every run's does, so
// the marks say which archives the next run keeps and which it deletes. The
// newest archives decide alone, so the newest `limite` of ArquivosDoBanco are
// marked as the whole folder would mark them.
void MarcaRetencao(QList<ArquivoBackup>& arquivos, const PoliticaRetencao& politica, const QDateTime& proximaExecucao);
