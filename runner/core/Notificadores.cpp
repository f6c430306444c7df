/*
 * Builds the run's notifier list in the order each phase tells them: e-mail, monitor, metrics, run
 * log line, then the caller's `finais`, appended as given.
 */
#include "Notificadores.h"

#include "NotificaEmail.h"
#include "NotificaMetricas.h"
#include "NotificaMonitor.h"

std::vector<std::unique_ptr<Notificador>> NotificadoresDaExecucao(const QString& pastaPrograma, const QString& arquivoConfig,
                                                                  std::vector<std::unique_ptr<Notificador>> finais)
{
    std::vector<std::unique_ptr<Notificador>> lista;
    lista.push_back(std::make_unique<NotificaEmail>(arquivoConfig, pastaPrograma));
    lista.push_back(std::make_unique<NotificaMonitor>());
    lista.push_back(std::make_unique<NotificaMetricas>(arquivoConfig));
    lista.push_back(std::make_unique<NotificaRegistro>(pastaPrograma));
    // Moved in one by one, leaving `finais` holding empty pointers.
    for (auto& n : finais)
        lista.push_back(std::move(n));
    return lista;
}
