#pragma once
// The few operating-system services the programs need that Qt does not give
// directly. Everything platform-specific lives behind this header.
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// Folder of the running program, ending with a separator.
QString PastaPrograma();

// The platform's folder separator ('/' on POSIX, '\' on Windows).
QChar SeparadorPasta();

// True when the folder exists or could be created (one level: its parent must
// exist). An empty text is false.
bool VerificaPasta(const QString& pasta);

// True when the path names a file this process may run.
bool Executavel(const QString& caminho);

// Finds the program named by a command's first word as the original platform
// does: the program's own folder, then the current folder, then PATH. A name with
// a folder part is taken as it is. Empty when nothing executable is found.
QString LocalizaPrograma(const QString& nome);

// What ExecutaProcesso returns besides a program's own exit code.
inline constexpr int ProcessoNaoIniciado = -1;
inline constexpr int ProcessoInterrompido = -2;  // crashed or killed by a signal

// Variables added to (or replacing those of) the caller's environment, for the
// child only.
using AmbienteExtra = QMap<QString, QString>;

// The most of a program's standard error that ExecutaProcesso keeps: the end of
// it, where a program says why it stopped.
inline constexpr qsizetype LimiteErrosProcesso = 64 * 1024;

// Starts `programa` with `argumentos` directly (never through a shell), with
// standard input and output on the null device, and waits for its end without a
// time limit. Its standard error goes to the null device too, or, with `erros`,
// is read as it comes and at most its last LimiteErrosProcesso bytes kept there
// (from a line start when one is near the cut). `aCadaSegundo`, when given, is
// called about once a second while the program runs, on the calling thread.
// Returns its exit code, or one of the values above.
int ExecutaProcesso(const QString& programa, const QStringList& argumentos, const AmbienteExtra& ambiente = {},
                    QByteArray* erros = nullptr, const std::function<void()>& aCadaSegundo = {});

// True when the file system entry should be treated as hidden (name starting with
// '.', or marked hidden by the platform).
bool EhOculto(const QString& caminho);

// Forces a file's contents to stable storage. False on failure.
bool SincronizaArquivo(const QString& caminho);

// Gives the open file `descritor` the permission bits of the file `modelo`, when
// that exists. Nothing happens where the platform has no such bits.
void CopiaModo(const QString& modelo, int descritor);
