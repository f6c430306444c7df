#pragma once
// The few operating-system services the programs need that Qt does not give
// directly. Everything platform-specific lives behind this header.
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Relogio;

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

// The system environment with the extra entries added or replacing its own.
QProcessEnvironment AmbienteCom(const AmbienteExtra& extra);

// The most of a program's standard error that ExecutaProcesso keeps: the end of
// it, where a program says why it stopped.
inline constexpr qsizetype LimiteErrosProcesso = 64 * 1024;

// Asks, from any thread, that the program RodaProcesso waits for on another
// thread be stopped with its whole process group: the window that started a run
// and is closing. The waiting thread looks at it between short waits.
class ParadaProcesso {
public:
    void pede() { pedida_.store(true); }
    bool pedida() const { return pedida_.load(); }

private:
    std::atomic<bool> pedida_{false};
};

// What a program is started with. It is started directly with its argument list,
// never through a shell, with umask 077 where the platform has one (what it
// writes itself, gbak's backup and reports, is owner-only from its first moment).
struct PedidoProcesso {
    QString programa;
    QStringList argumentos;
    // Added to (or replacing) this process's variables, for the child only: an
    // account's password travels here, never on a command line.
    AmbienteExtra ambiente;
    // Written to its standard input, which is then closed; none: the null device.
    std::optional<QByteArray> entrada;
    // Its standard output kept whole in `ResultadoProcesso::saida`; else the
    // null device.
    bool leSaida = false;
    // Its standard error into `saida` too, in the order written (with `leSaida`).
    bool juntaErros = false;
    // Its standard error read as it comes and at most its last
    // LimiteErrosProcesso bytes kept in `ResultadoProcesso::erros` (from a line
    // start when one is near the cut); else the null device.
    bool leErros = false;
    // Milliseconds it may run; negative: no limit. At the limit the program and
    // every process it started (its whole process group) are stopped.
    qint64 limiteMs = -1;
    // Called about once a second while the program runs, on the calling thread.
    std::function<void()> aCadaSegundo;
    // The clock the time limit and `aCadaSegundo` go by (plataforma/Relogio);
    // none: the machine's. A test's clock runs them without real seconds.
    Relogio* relogio = nullptr;
    // Each line of its standard error (without its line end) as soon as it is
    // whole, on the calling thread; a last one without a line end when it ends.
    // Its standard error is read as it comes (as with `leErros`).
    std::function<void(const QByteArray& linha)> aCadaLinhaDeErro;
    // The folder it starts in; empty: this process's.
    QString pastaTrabalho;
    // Set: it gets a process group of its own and is stopped with it once a
    // stop is asked (`interrompido` then says so).
    std::shared_ptr<const ParadaProcesso> parada;
};

struct ResultadoProcesso {
    // Its exit code, ProcessoNaoIniciado, or ProcessoInterrompido (crashed,
    // killed, stopped at the time limit or for a signal this program got).
    int codigo = ProcessoNaoIniciado;
    bool esgotouTempo = false;
    // Stopped (or never started) because this program was asked to end while
    // the wait was one that may be cut short (plataforma/Interrupcao).
    bool interrompido = false;
    QByteArray saida;
    QByteArray erros;
    // Why it could not be started (the system's words); empty when it was.
    QString motivoNaoIniciado;
};

// A child with a process group of its own, so that stopping it stops what it
// started too: called in the child between fork and exec (QProcess's child
// process modifier). Nothing where the platform has no process groups.
void EntraEmGrupoProprio();

// Stops a started program and, when it was given a group of its own, every
// process in that group; then waits up to `esperaMs` (negative: no limit) for
// its end.
void ParaProcessoEGrupo(QProcess& processo, int esperaMs = -1);

// Runs a program to its end (or its time limit) and waits for it: the one way
// either program starts another and waits for it.
//
// The child dies with this program: on Linux it is sent SIGKILL when the thread
// that started it ends (PR_SET_PDEATHSIG), which is this program's death, since
// this call waits on that same thread for the child's end and no thread ends
// while its child runs (worker threads, std::async's included, call this and
// return only after it). A gbak left running after a killed restore would go on
// writing a scratch database beside the live one. A child started while this
// program catches the signals that end it (plataforma/Interrupcao) or with a
// time limit or a ParadaProcesso gets a process group of its own; inside an
// EsperaInterrompivel on this thread, a signal recorded stops it with its group,
// and so does a stop asked through its ParadaProcesso.
ResultadoProcesso RodaProcesso(const PedidoProcesso& pedido);

// RodaProcesso as a value, for a part that is handed the way it runs programs
// by its program's composition root.
using ExecutorDeProcessos = std::function<ResultadoProcesso(const PedidoProcesso&)>;

// Starts `programa` with `argumentos` directly (never through a shell), with
// standard input and output on the null device and umask 077 where the platform
// has one (what gbak writes itself, the backup and its reports, is owner-only from
// its first moment), and waits for its end without a time limit. Its standard
// error goes to the null device too, or, with `erros`, is read as it comes and at
// most its last LimiteErrosProcesso bytes kept there (from a line start when one
// is near the cut). `aCadaSegundo`, when given, is
// called about once a second while the program runs, on the calling thread.
// Returns its exit code, or one of the values above.
int ExecutaProcesso(const QString& programa, const QStringList& argumentos, const AmbienteExtra& ambiente = {},
                    QByteArray* erros = nullptr, const std::function<void()>& aCadaSegundo = {});

// How the local file systems compare file names: with case on Linux (BASE.zip
// and base.zip are two files), without it on Windows and macOS.
Qt::CaseSensitivity CaixaDosNomesDeArquivo();

// True when the file system entry should be treated as hidden (name starting with
// '.', or marked hidden by the platform).
bool EhOculto(const QString& caminho);

// Forces a file's contents to stable storage. False on failure.
bool SincronizaArquivo(const QString& caminho);

// Owner-only files: read and write for the file's owner alone (mode 0600 on
// POSIX). They hold the database's data or a password. Where the platform has no
// permission bits these do nothing and report success.
inline constexpr int ModoSoDoDono = 0600;

// Gives the file `caminho` the owner-only mode. False when refused: a file owned
// by another user (the database server's) that this process may not change.
bool RestringeAoDono(const QString& caminho);

// Creates the file `caminho`, empty and owner-only from its first moment (the
// process's umask plays no part); false when it exists or cannot be created, with
// errno telling why.
bool CriaSoDoDono(const QString& caminho);

// A file about to be replaced through a temporary beside it (QSaveFile, which
// starts a new name world-readable): when it does not exist yet it is created
// empty and owner-only first, so the temporary starts owner-only too, and it is
// removed again unless the replacement went through (`mantem`).
class ReservaSoDoDono {
public:
    explicit ReservaSoDoDono(QString caminho);
    ~ReservaSoDoDono();
    ReservaSoDoDono(const ReservaSoDoDono&) = delete;
    ReservaSoDoDono& operator=(const ReservaSoDoDono&) = delete;
    // False when it could not be created; errno says why.
    bool ok() const { return ok_; }
    void mantem() { criado_ = false; }

private:
    QString caminho_;
    bool criado_ = false;
    bool ok_ = true;
};

// The mode a replacement of `modelo` is given: the model's own with every bit
// beyond the owner's read and write dropped (a stricter one stays as it is), or
// owner-only when there is no model. The platform's "no bits" value (-1) where it
// has none.
int ModoRestrito(const QString& modelo);

// Gives the open file `descritor` the permission bits `modo` (as ModoRestrito
// gives them; ModoSoDoDono for owner-only). Nothing happens for -1. False when
// refused.
bool DefineModo(int descritor, int modo);
