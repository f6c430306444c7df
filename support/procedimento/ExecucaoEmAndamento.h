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
#include <QString>

// The lock file and the record of the holder's start, in the program's folder,
// of database `banco` (Configuracao::Banco; empty: the first).
QString ArquivoTravaExecucao(const QString& pastaPrograma, const QString& banco = {});
QString ArquivoInicioExecucao(const QString& pastaPrograma, const QString& banco = {});

// True while a live process holds the run lock of database `banco` of the
// program in `pastaPrograma`. A lock left by a process that is gone does not
// count (the next run takes it over).
bool ExecucaoEmAndamento(const QString& pastaPrograma, const QString& banco = {});

inline const QString MensagemOutraExecucao = QStringLiteral("Outra execução do backup está em andamento.");
