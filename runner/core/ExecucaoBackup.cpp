#include "ExecucaoBackup.h"

#include "Execucao.h"
#include "Notificador.h"
#include "TravaExecucao.h"
#include "configuracao/Bancos.h"
#include "configuracao/Configuracao.h"
#include "destinos/ColisaoDeNomes.h"
#include "destinos/Destinos.h"
#include "destinos/ListagemUnica.h"
#include "destinos/PodaDestino.h"
#include "plataforma/DataHora.h"
#include "gbak/ComandoGbak.h"
#include "procedimento/BackupBase.h"
#include "procedimento/PapeisPastas.h"
#include "procedimento/ConferenciaVersoes.h"
#include "procedimento/ProvasAntigas.h"
#include "procedimento/ProvasRemotas.h"
#include "procedimento/RestauracaoInterrompida.h"
#include "progresso/SaidaProgresso.h"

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

// The outcome reaches those who only write while the lock is still held, then
// the lock goes, then those who may wait for a person.
Desfecho Conclui(const PedidoExecucao& p, TravaExecucao* trava, Desfecho d)
{
    NotificaEscritores(p.notificadores, d);
    if (trava)
        trava->libera();
    NotificaOsQue(p.notificadores, true, d);
    return d;
}

}

void NotificaQuemEspera(const QList<Notificador*>& notificadores, Desfecho& d)
{
    NotificaOsQue(notificadores, true, d);
}

Desfecho RecusaSecao(const PedidoExecucao& p, const Falha& recusa)
{
    for (Notificador* n : p.notificadores)
        n->recomeca();
    Desfecho d;
    d.banco = p.banco;
    d.alerta = ConfiguracaoDaExecucao(p.arquivoConfig, p.pastaPrograma).Alerta;
    d.inicio = QDateTime::currentDateTime();
    d.falhaEm(TipoDesfecho::Verificacao, recusa);
    return Conclui(p, nullptr, d);
}

Desfecho ExecutaBackup(const PedidoExecucao& p)
{
    // The same notifiers may have told another database's run just before.
    for (Notificador* n : p.notificadores)
        n->recomeca();
    const Configuracao cfg = ConfiguracaoDaExecucao({p.arquivoConfig, p.banco}, p.pastaPrograma);
    Desfecho d;
    d.banco = cfg.Banco;
    d.alerta = cfg.Alerta;
    d.inicio = QDateTime::currentDateTime();

    // A run the lock refuses has not begun: the run in progress is the one the
    // monitor and the metrics are following, so they hear nothing of this one
    // (no start, no failure); its line and its notice still say it was refused.
    TravaExecucao trava(p.pastaPrograma, cfg.Banco);
    if (!trava.adquire(d.inicio)) {
        d.falhaEm(TipoDesfecho::OutraExecucao, Falha{MensagemOutraExecucao});
        return Conclui(p, nullptr, d);
    }
    for (Notificador* n : p.notificadores)
        Isolado(d, [&] {
            n->inicia(cfg);
            return Resultado<>();
        });
    // The run before this one died without its line: it gets one now, ahead of
    // this run's own. Nobody is kept waiting for it.
    if (const auto& interrompida = trava.execucaoInterrompida()) {
        Desfecho morta;
        morta.banco = cfg.Banco;
        morta.inicio = *interrompida;
        morta.falhaEm(TipoDesfecho::Interrompida, Falha{TextoExecucaoInterrompida(*interrompida)});
        NotificaEscritores(p.notificadores, morta);
        d.notificacaoFalhou = morta.notificacaoFalhou;
    }

    // A restore killed half way is put right before anything is backed up.
    const RestauracaoAntesDoBackup restauracao = RecuperaAntesDoBackup(p.pastaPrograma, ArquivoDoBanco{p.arquivoConfig, cfg.Banco}, cfg.Host + cfg.Origem);
    d.restauracaoInterrompida = restauracao.nota;
    if (restauracao.impede) {
        d.falhaEm(TipoDesfecho::Verificacao, *restauracao.impede);
        return Conclui(p, &trava, d);
    }

    if (const Resultado<> verificada = VerificaConfiguracao(cfg); !verificada) {
        d.falhaEm(TipoDesfecho::Verificacao, verificada.falha());
        return Conclui(p, &trava, d);
    }
    // Archives of one name written by two databases into one folder would be
    // pruned, and restored, as each other's.
    if (const std::optional<Falha> colisao = ColisaoDoBanco(p.arquivoConfig, cfg.Banco, p.pastaPrograma)) {
        d.falhaEm(TipoDesfecho::Verificacao, *colisao);
        return Conclui(p, &trava, d);
    }

    const QString base = NomeBaseExecucao(cfg.Origem, QDateTime::currentDateTime());
    const ResultadoBackup backup = BackupBase({
        .sistema = QStringLiteral("agendado"),
        .gbak = cfg.GBAK,
        .senha = cfg.SYSDBAPass,
        .host = cfg.Host,
        .origem = cfg.Origem,
        .arqBackup = base + QStringLiteral(".bkp"),
        .pastaLog = cfg.Log,
        .pastaDestino = cfg.Destino,
        .pastaRede = cfg.Rede,
        .arqLog = base + QStringLiteral(".log"),
        .progresso = p.progresso,
        .restaura = cfg.Restaura,
        .servico = cfg.Servico,
        .compacta = true,
        .copias = cfg.Copias,
        .manterDiarios = cfg.ManterDiarios,
        .manterSemanais = cfg.ManterSemanais,
        .manterMensais = cfg.ManterMensais,
        .inicio = d.inicio,
        .senhaZip = cfg.ZipSenha,
        .pastaPrograma = p.pastaPrograma,
        .arquivoConfig = p.arquivoConfig,
        .chaveDuracoes = ChaveDeEstadoDoBanco(cfg.Banco, cfg.Origem),
    });
    d.arquivo = backup.arquivo;
    d.relatorioBackup = backup.relatorioBackup;
    d.relatorioRestauracao = backup.relatorioRestauracao;
    d.restauracaoFalhou = backup.restauracaoFalhou;
    d.errosRestauracao = backup.errosRestauracao;
    d.milissegundosBackup = backup.milissegundosBackup;
    d.milissegundosRestauracao = backup.milissegundosRestauracao;
    if (!backup.ok()) {
        d.falhaEm(TipoDesfecho::Backup, *backup.falha);
        return Conclui(p, &trava, d);
    }

    // The off-site copies, only of a backup that went well. A failed copy does not
    // stop the next; no network at all does, and then nothing is proven either.
    // Where a destination keeps versions, what it holds is then checked against
    // what this program wrote there; each is listed once for that and its proof.
    const QString banco = NomeBanco(cfg.Origem);
    const VersoesGravadas versoes(banco, p.arquivoConfig);
    const ListaDestinos destinos = DestinosDe(cfg, p.arquivoConfig);
    // Proofs an earlier version kept in CONFIG.ini count for the places the
    // destinations name now (once); a move the state file refuses leaves those
    // proofs due, which the proofs below then make. Such a version knew only
    // the first database.
    if (cfg.Banco.isEmpty()) {
        QList<LugarDeProva> lugares;
        for (const std::unique_ptr<Destino>& destino : destinos)
            lugares.append({destino->nome(), destino->identidade()});
        (void)MoveProvasAntigas(p.arquivoConfig, banco, lugares);
    }
    std::vector<ListagemUnica> enviados;
    enviados.reserve(destinos.size());
    for (const std::unique_ptr<Destino>& destino : destinos) {
        d.copias << PodaAposEnvio(*destino, destino->envia(d.arquivo, p.progresso), QFileInfo(d.arquivo).fileName());
        const StatusCopia copia = d.copias.last();
        if (copia.semConexao())
            return Conclui(p, &trava, d);
        if (!copia.ok())
            continue;
        ListagemUnica& enviado = enviados.emplace_back(*destino);
        const VersaoGravada gravada{QFileInfo(d.arquivo).fileName(), copia.versao, copia.etag};
        if (const auto alarme = ConfereDestino({enviado, versoes, gravada, QDateTime::currentDateTime()}))
            d.alarmes << *alarme;
    }

    // Then what each destination that took its copy keeps is fetched back and
    // proven, when its turn has come.
    const PapeisPastas papeis = DefinePapeis(cfg.Destino, cfg.Log, cfg.Rede, p.pastaPrograma);
    const ServidorGbak servidor{cfg.GBAK, cfg.SYSDBAPass, cfg.Host, cfg.Servico};
    const ProvasGuardadas guardadas(banco, p.arquivoConfig);
    d.provas = ProvaDestinos({
        .destinos = enviados,
        .dias = cfg.ProvaRemota,
        .guardadas = guardadas,
        .papeis = papeis,
        .servidor = servidor,
        .senhaZip = cfg.ZipSenha,
        .restaura = cfg.Restaura,
        .progresso = p.progresso,
        .agora = QDateTime::currentDateTime(),
    });
    return Conclui(p, &trava, d);
}
