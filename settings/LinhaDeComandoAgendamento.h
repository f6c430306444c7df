#pragma once
// Zozedad --agendar: every database's Horario and Incremental (its recovery
// points) put into effect (agendamento/).
// On a package install the drop-ins of the timers are written and systemd
// reloaded, which is root's work: run by anyone else it starts itself again
// through pkexec, saying so. On a hand install the crontab lines are printed.
// Each database's next run is printed either way.
//
// Exit codes: 0 done; 1 a database's Horario or Incremental refused, a file or a systemctl
// command that failed, or systemd not running here (the timers are written
// but take effect only once the commands printed run).
struct ContextoZozedad;

int AgendaPelaLinhaDeComando(const ContextoZozedad& contexto);
