#pragma once
// The run lock's names, shared by the runner that holds it (runner/core/
// TravaExecucao) and the settings tool that starts a run by hand and must first
// know whether one is in progress.
#include <QString>

// The lock file and the record of the holder's start, in the program's folder.
QString ArquivoTravaExecucao(const QString& pastaPrograma);
QString ArquivoInicioExecucao(const QString& pastaPrograma);

// True while a live process holds the run lock of the program in `pastaPrograma`.
// A lock left by a process that is gone does not count (the next run takes it
// over).
bool ExecucaoEmAndamento(const QString& pastaPrograma);

inline const QString MensagemOutraExecucao = QStringLiteral("Outra execução do backup está em andamento.");
