#include "EtapasComuns.h"

#include "Execucao.h"
#include "Notificador.h"
#include "TravaExecucao.h"
#include "ini/Bancos.h"
#include "configuracao/Configuracao.h"
#include "configuracao/ColisaoDeNomes.h"
#include "configuracao/Destinos.h"
#include "destinos/ListagemUnica.h"
#include "provas/ConferenciaEnviadas.h"
#include "provas/ConferenciaVersoes.h"
#include "restauracao/RestauracaoInterrompida.h"

#include <QFileInfo>

namespace {

// One notifier's call. A notifier that fails (a run log that cannot be written)
// must not silence the others: its failure goes to standard error, where it is
// seen whatever else broke, and turns the run's exit code into a failure. One
// that throws, which none should, is kept from the others the same way.
template <class Chamada>
void Isolado(Desfecho& d, Chamada&& chamada)
{
    QString erro;
    try {
        const Resultado<> r = chamada();
        if (r)
            return;
        erro = r.falha().texto();
    } catch (const std::exception& e) {
        erro = QString::fromLocal8Bit(e.what());
    } catch (...) {
        erro = QStringLiteral("erro desconhecido");
    }
    d.notificacaoFalhou = true;
    EscreveErroPadrao(QStringLiteral("Falha ao notificar: ") + erro);
}

// Tells the outcome to the notifiers that wait for a person, or to those that do not.
void NotificaOsQue(const QList<Notificador*>& notificadores, bool esperamPessoa, Desfecho& d)
{
    for (Notificador* n : notificadores)
        if (n->esperaPessoa() == esperamPessoa)
            Isolado(d, [&] { return n->notifica(d); });
}

// The statuses the notifiers add to the outcome, then those who only write.
void NotificaEscritores(const QList<Notificador*>& notificadores, Desfecho& d)
{
    for (Notificador* n : notificadores)
        Isolado(d, [&] {
            if (const std::optional<StatusAviso> aviso = n->antecipa(d))
                d.avisos << *aviso;
            return Resultado<>();
        });
    NotificaOsQue(notificadores, false, d);
}

}

Desfecho Conclui(const PedidoExecucao& p, TravaExecucao* trava, Desfecho d)
{
    NotificaEscritores(p.notificadores, d);
    if (trava)
        trava->libera();
    NotificaOsQue(p.notificadores, true, d);
    return d;
}

Desfecho SoORegistro(const PedidoExecucao& p, Desfecho d)
{
    NotificaOsQue(p.notificadores, false, d);
    return d;
}

void IniciaNotificadores(const PedidoExecucao& p, const Configuracao& cfg, const TravaExecucao& trava, Desfecho& d)
{
    for (Notificador* n : p.notificadores)
        Isolado(d, [&] {
            n->inicia(cfg);
            return Resultado<>();
        });
    if (const auto& interrompida = trava.execucaoInterrompida()) {
        Desfecho morta;
        morta.banco = cfg.Banco;
        morta.inicio = *interrompida;
        morta.falhaEm(TipoDesfecho::Interrompida, Falha{TextoExecucaoInterrompida(*interrompida)});
        NotificaEscritores(p.notificadores, morta);
        d.notificacaoFalhou = morta.notificacaoFalhou;
    }
}

void NotificaQuemEspera(const QList<Notificador*>& notificadores, Desfecho& d)
{
    NotificaOsQue(notificadores, true, d);
}

std::optional<Falha> PreparaExecucao(const PedidoExecucao& p, const Configuracao& cfg, Desfecho& d)
{
    // A restore killed half way is put right before anything is copied.
    const RestauracaoAntesDoBackup restauracao
        = RecuperaAntesDoBackup(p.pastaPrograma, cfg.Banco, cfg.SYSDBAPass, cfg.Host + cfg.Origem);
    d.restauracaoInterrompida = restauracao.nota;
    if (restauracao.impede)
        return *restauracao.impede;
    if (const Resultado<> verificada = VerificaConfiguracao(cfg); !verificada)
        return verificada.falha();
    // Archives of one name written by two databases into one folder would be
    // pruned, and restored, as each other's.
    return ColisaoDoBanco(p.arquivoConfig, cfg.Banco, p.pastaPrograma);
}

void ConfereAdulteracao(ListagemUnica& enviado, const StatusCopia& copia, const QString& arquivo, const Configuracao& cfg,
                        const QString& arquivoConfig, Desfecho& d, const QList<MembroEnviado>& adiante)
{
    if (!copia.ok())
        return;
    const QString banco = NomeBanco(cfg.Origem);
    const QFileInfo info(arquivo);
    QList<VersaoGravada> versoesAdiante;
    QList<CopiaEnviada> copiasAdiante;
    for (const MembroEnviado& m : adiante) {
        versoesAdiante.append({m.nome, m.versao, m.etag});
        copiasAdiante.append({m.nome, m.tamanho});
    }
    std::optional<AlarmeAdulteracao> alarme;
    // A store that told the version it stored keeps versions: the record of
    // versions; any other is held to the names and sizes sent.
    if (!copia.versao.isEmpty())
        alarme = ConfereDestino({enviado, VersoesGravadas(banco, arquivoConfig), {info.fileName(), copia.versao, copia.etag},
                                 QDateTime::currentDateTime(), versoesAdiante});
    else
        alarme = ConfereEnviadasNoDestino(
            {enviado, CopiasEnviadas(banco, arquivoConfig), {info.fileName(), info.size()}, copiasAdiante});
    if (alarme)
        d.alarmes << *alarme;
}

void ConfereAdulteracaoAposEnvios(const PedidoExecucao& p, const Configuracao& cfg, Desfecho& d,
                                  const QHash<QString, QList<MembroEnviado>>& adiante)
{
    for (const std::unique_ptr<Destino>& destino : DestinosDe(cfg, p.arquivoConfig))
        for (const StatusCopia& copia : std::as_const(d.copias))
            if (copia.destino == destino->nome() && copia.ok()) {
                ListagemUnica enviado(*destino);
                ConfereAdulteracao(enviado, copia, d.arquivo, cfg, p.arquivoConfig, d, adiante.value(destino->nome()));
                break;
            }
}
