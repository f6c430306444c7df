#pragma once
// Who hears a run, in the order they are told within each phase (Notificador.h):
// the failure notice by e-mail, the monitor's ping (its body is the line so far,
// with the notice's status), the metrics file, the run log line, then `finais`
// (standard error, or the alert, as the program's main decides). The settings
// file and the install folder are the ones main was given.
#include "Notificador.h"

#include <QString>

#include <memory>
#include <vector>

std::vector<std::unique_ptr<Notificador>> NotificadoresDaExecucao(const QString& pastaPrograma, const QString& arquivoConfig,
                                                                  std::vector<std::unique_ptr<Notificador>> finais);
