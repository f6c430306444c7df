#include "EtapasComuns.h"

#include "Execucao.h"
#include "ExecucaoEmCurso.h"
#include "Notificador.h"
#include "TravaExecucao.h"
#include "ini/Bancos.h"
#include "configuracao/Configuracao.h"
#include "configuracao/ColisaoDeNomes.h"
#include "configuracao/Destinos.h"
#include "destinos/EnvioDoPonto.h"
#include "destinos/ListagemUnica.h"
#include "destinos/PodaDestino.h"
#include "provas/ConferenciaEnviadas.h"
#include "provas/ConferenciaVersoes.h"
#include "estado/ExecucaoEmAndamento.h"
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

// After `copia`, the answer of `enviado`'s destination to the upload of the
// archive `arquivo` (a path): when it went, what the destination keeps is held
// against what this program wrote or sent there (ConfereDestino where it keeps
// versions, ConfereEnviadasNoDestino where it does not), and what someone else
// did there joins `desfecho.alarmes`. Full archives and recovery points alike.
// `adiante`: what the same run sent there ahead of the archive (the members of
// a point's chain the place lacked), which the record takes as this program's
// too, or the next run would call them someone else's.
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

void NotificaQuemEspera(const QList<Notificador*>& notificadores, Desfecho& d)
{
    NotificaOsQue(notificadores, true, d);
}

bool TomaTrava(ExecucaoEmCurso& e)
{
    Desfecho& d = e.desfecho;
    const QString& pasta = e.pedido.pastaPrograma;
    if (e.trava.emplace(pasta, e.cfg.Banco).adquire(d.inicio))
        return true;
    if (e.tipo == TipoDeExecucao::Ponto)
        d.tipo = TipoDesfecho::PontoAdiado;
    else
        // A restore of this database holds its run lock too: said as such, not
        // as a backup that is already running.
        d.falhaEm(TipoDesfecho::OutraExecucao, RestauracaoEmAndamento(pasta, e.cfg.Banco)
                                                   ? RestauracaoEmCurso(e.cfg.Host + e.cfg.Origem)
                                                   : Falha{MensagemOutraExecucao});
    return false;
}

bool IniciaNotificadores(ExecucaoEmCurso& e)
{
    Desfecho& d = e.desfecho;
    for (Notificador* n : e.pedido.notificadores)
        Isolado(d, [&] {
            n->inicia(e.cfg);
            return Resultado<>();
        });
    if (const auto& interrompida = e.trava->execucaoInterrompida()) {
        Desfecho morta;
        morta.banco = e.cfg.Banco;
        morta.inicio = *interrompida;
        morta.falhaEm(TipoDesfecho::Interrompida, Falha{TextoExecucaoInterrompida(*interrompida)});
        NotificaEscritores(e.pedido.notificadores, morta);
        d.notificacaoFalhou = morta.notificacaoFalhou;
    }
    return true;
}

bool RecuperaRestauracao(ExecucaoEmCurso& e)
{
    const RestauracaoAntesDoBackup restauracao
        = RecuperaAntesDoBackup(e.pedido.pastaPrograma, e.cfg.Banco, e.cfg.SYSDBAPass, e.cfg.Host + e.cfg.Origem);
    if (!restauracao.nota.isEmpty())
        e.desfecho.notas << restauracao.nota;
    if (restauracao.impede)
        e.desfecho.falhaEm(TipoDesfecho::Verificacao, *restauracao.impede);
    return !restauracao.impede;
}

bool VerificaExecucao(ExecucaoEmCurso& e)
{
    std::optional<Falha> recusa = VerificaConfiguracao(e.cfg).falhaSeHouver();
    // Archives of one name written by two databases into one folder would be
    // pruned, and restored, as each other's.
    if (!recusa)
        recusa = ColisaoDoBanco(e.pedido.arquivoConfig, e.cfg.Banco, e.pedido.pastaPrograma);
    if (recusa)
        e.desfecho.falhaEm(TipoDesfecho::Verificacao, *recusa);
    return !recusa;
}

bool EnviaAosDestinos(ExecucaoEmCurso& e)
{
    Desfecho& d = e.desfecho;
    const QString nome = QFileInfo(d.arquivo).fileName();
    ListaDestinos& destinos = Destinos(e);
    e.enviados.reserve(destinos.size());
    for (const std::unique_ptr<Destino>& destino : destinos) {
        const EnvioDoPonto envio = EnviaPonto(*destino, d.arquivo, e.abaixo, e.pedido.progresso);
        d.copias << PodaAposEnvio(*destino, envio.copia, nome);
        const StatusCopia copia = d.copias.last();
        if (copia.semConexao())
            return false;
        if (copia.ok())
            ConfereAdulteracao(e.enviados.emplace_back(*destino), copia, d.arquivo, e.cfg, e.pedido.arquivoConfig, d,
                               envio.membros);
    }
    return true;
}
