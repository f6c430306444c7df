#pragma once
// The run lock's names, shared by the runner that holds it (runner/core/
// TravaExecucao) and the settings tool that starts a run by hand and must first
// know whether one is in progress.
//
// Each database has a lock of its own: runs of two databases may overlap, two
// runs of one may not. The first database's lock keeps the names it always had,
// so that an older settings tool's probe still sees a run of it; a further
// database's lock is named after its NOME (".Vaultrun.FISCAL.lock"), which no
// other database of the file shares.
#include <QLockFile>
#include <QString>

class Relogio;

// The lock file and the record of the holder's start, in the program's folder,
// of database `banco` (Configuracao::Banco; empty: the first).
QString ArquivoTravaExecucao(const QString& pastaPrograma, const QString& banco = {});
QString ArquivoInicioExecucao(const QString& pastaPrograma, const QString& banco = {});

// True while a live process holds the run lock of database `banco` of the
// program in `pastaPrograma`. A lock left by a process that is gone does not
// count (the next run takes it over).
bool ExecucaoEmAndamento(const QString& pastaPrograma, const QString& banco = {});

// True while a live process holds the restore lock of database `banco`: a
// restore of it is running now (it holds the database's run lock as well).
bool RestauracaoEmAndamento(const QString& pastaPrograma, const QString& banco = {});

inline const QString MensagemOutraExecucao = QStringLiteral("Outra execução do backup está em andamento.");

// The run lock of database `banco` held by a restore, so that a restore never
// replaces the database under a backup or a recovery point (the point's chain
// would be continued over a file that is not its own), and no run begins until
// the restore has ended: a run finds the lock held and refuses, as it refuses
// while another run holds it. Nothing else of a run's is written (the record
// of a run's start is the runner's: found by the next run, it says a run died).
class ReservaContraExecucao {
public:
    ReservaContraExecucao(const QString& pastaPrograma, const QString& banco);
    ~ReservaContraExecucao();
    ReservaContraExecucao(const ReservaContraExecucao&) = delete;
    ReservaContraExecucao& operator=(const ReservaContraExecucao&) = delete;

    // Takes the lock, waiting up to `esperaMs` on `relogio` for a run in
    // progress to let it go. False when a run still holds it (or the lock file
    // cannot be made: `erro()` then says so).
    bool toma(int esperaMs, Relogio& relogio);
    // The lock is held by nobody alive but cannot be taken (the folder refuses it).
    bool erro() const { return erro_; }
    bool tomada() const { return tomada_; }
    QString arquivo() const { return trava_.fileName(); }

private:
    QLockFile trava_;
    bool tomada_ = false;
    bool erro_ = false;
};

// The restore refused while a run of its database holds the lock.
inline const QString MensagemExecucaoDuranteRestauracao =
    QStringLiteral("Um backup ou ponto de recuperação desta base está em andamento: a restauração não substitui a base "
                   "enquanto ele roda. Restaure de novo quando ele terminar; a base de dados não foi alterada.");
