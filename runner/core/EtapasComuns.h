#pragma once
// The steps every kind of run shares (the full run, ExecucaoBackup; a
// recovery point, ExecucaoPonto): how the notifiers hear that it begins, the
// line of a run that died before it, what is put right and checked before any
// copy is made, and the order in which the notifiers hear its outcome (see
// Notificador.h).
#include "Desfecho.h"
#include "ExecucaoBackup.h"
#include "destinos/EnvioDoPonto.h"
#include "nucleo/Falha.h"

#include <QHash>

#include <optional>

class ListagemUnica;
class TravaExecucao;
struct Configuracao;
struct StatusCopia;

// Every notifier hears `inicia`; then the run before this one, which died
// without its line (found by the lock), gets one, ahead of this run's own.
// Nobody is kept waiting for it.
void IniciaNotificadores(const PedidoExecucao& pedido, const Configuracao& cfg, const TravaExecucao& trava,
                         Desfecho& desfecho);

// A restore killed half way is put right (its sentence kept in
// `desfecho.restauracaoInterrompida`), then the settings are checked
// (VerificaConfiguracao) and the archive names of the file's databases
// (ColisaoDoBanco): the failure that stops the run at its check, if any.
std::optional<Falha> PreparaExecucao(const PedidoExecucao& pedido, const Configuracao& cfg, Desfecho& desfecho);

// The outcome reaches those who only write while the lock is still held (each
// first adding its own status), then the lock goes (`trava` may be null: none
// was taken), then those who may wait for a person.
Desfecho Conclui(const PedidoExecucao& pedido, TravaExecucao* trava, Desfecho desfecho);

// Only the line: the writers' `notifica` (the run log, standard error), no
// status of their own, nobody waiting for a person. For an outcome that is
// news to nobody else (a recovery point the lock put off).
Desfecho SoORegistro(const PedidoExecucao& pedido, Desfecho desfecho);

// After `copia`, the answer of `enviado`'s destination to the upload of the
// archive `arquivo` (a path): when it went, what the destination keeps is held
// against what this program wrote or sent there (ConfereDestino where it keeps
// versions, ConfereEnviadasNoDestino where it does not), and what someone else
// did there joins `desfecho.alarmes`. Full archives and recovery points alike.
// `adiante`: what the same run sent there ahead of the archive (the members of
// a point's chain the place lacked), which the record takes as this program's
// too, or the next run would call them someone else's.
void ConfereAdulteracao(ListagemUnica& enviado, const StatusCopia& copia, const QString& arquivo, const Configuracao& cfg,
                        const QString& arquivoConfig, Desfecho& desfecho, const QList<MembroEnviado>& adiante = {});

// The same for every destination of the settings whose copy of
// `desfecho.arquivo` went (`desfecho.copias`): a point run's check after its
// uploads, which keeps no listing for a proof. `adiante`: by destination name,
// the members sent ahead of the point there.
void ConfereAdulteracaoAposEnvios(const PedidoExecucao& pedido, const Configuracao& cfg, Desfecho& desfecho,
                                  const QHash<QString, QList<MembroEnviado>>& adiante = {});
