#include "ExecucaoPonto.h"

#include "EtapasComuns.h"
#include "Execucao.h"
#include "Notificador.h"
#include "TravaExecucao.h"
#include "ini/Bancos.h"
#include "configuracao/Configuracao.h"
#include "configuracao/Destinos.h"
#include "destinos/EnvioDoPonto.h"
#include "destinos/PodaDestino.h"
#include "gbak/ComandoGbak.h"
#include "nbackup/ComandosNbackup.h"
#include "plataforma/Plataforma.h"
#include "backup/PontoDeRecuperacao.h"

#include <QFileInfo>

namespace {

// The checks a point needs besides a full run's: nbackup reads the database
// file itself, so the database must be on this machine, and the tool beside
// the settings' gbak.
std::optional<Falha> VerificaPonto(const Configuracao& cfg, const ServidorNbackup& servidor)
{
    if (!HostLocal(cfg.Host))
        return Falha{QStringLiteral("O ponto de recuperação (nbackup) só é feito de uma base nesta máquina; o "
                                    "servidor %1 precisa do programa instalado na máquina da base (Host).")
                         .arg(cfg.Host)};
    if (!Executavel(servidor.nbackup))
        return Falha{QStringLiteral("Ferramenta para ponto de recuperação não localizada (nbackup ao lado do GBAK).")};
    return std::nullopt;
}

}

Desfecho ExecutaPonto(const PedidoExecucao& pedido)
{
    PedidoExecucao p = pedido;
    p.notificadores.clear();
    for (Notificador* n : pedido.notificadores)
        if (n->acompanhaPontos())
            p.notificadores << n;
    // The same notifiers may have told another database's run just before.
    for (Notificador* n : p.notificadores)
        n->recomeca();
    const Configuracao cfg = ConfiguracaoDaExecucao({p.arquivoConfig, p.banco}, p.pastaPrograma);
    Desfecho d;
    d.ponto = true;
    d.banco = cfg.Banco;
    d.alerta = cfg.Alerta;
    d.inicio = p.agora.isValid() ? p.agora : QDateTime::currentDateTime();

    TravaExecucao trava(p.pastaPrograma, cfg.Banco);
    if (!trava.adquire(d.inicio)) {
        d.tipo = TipoDesfecho::PontoAdiado;
        return SoORegistro(p, d);
    }
    IniciaNotificadores(p, cfg, trava, d);

    const ServidorNbackup servidor = ServidorDoGbak({cfg.GBAK, cfg.SYSDBAPass, cfg.Host, cfg.Servico});
    std::optional<Falha> recusa = PreparaExecucao(p, cfg, d);
    if (!recusa)
        recusa = VerificaPonto(cfg, servidor);
    if (recusa) {
        d.falhaEm(TipoDesfecho::Verificacao, *recusa);
        return Conclui(p, &trava, d);
    }

    // The raw levels stay in the folder the server's backups are written to
    // (Log: this machine's, the database being here), or beside the archives.
    const ResultadoPonto ponto = FazPontoDeRecuperacao({
        .servidor = servidor,
        .origem = cfg.Origem,
        .pastaNiveis = cfg.Log.isEmpty() ? cfg.Destino : cfg.Log,
        .pastaDestino = cfg.Destino,
        .senhaZip = cfg.ZipSenha,
        .manterPontos = cfg.ManterPontos,
        .agora = d.inicio,
        .arquivoConfig = p.arquivoConfig,
        .chaveEstado = ChaveDeEstadoDoBanco(cfg.Banco, cfg.Origem),
        .progresso = p.progresso,
        .relogio = p.relogio,
    });
    d.nivelPonto = ponto.nivel;
    d.bytesPonto = ponto.bytes;
    d.arquivo = ponto.arquivo;
    d.notaPonto = ponto.nota;
    if (!ponto.ok()) {
        d.falhaEm(TipoDesfecho::Ponto, *ponto.falha);
        return Conclui(p, &trava, d);
    }

    // Off-site as a full run's archive, with the members of its chain a
    // destination lacks sent ahead of it, each destination pruned after a
    // verified upload (its retention keeps whole chains of points). No proof
    // of the copies there: the full run's fetch-and-restore stays the proof.
    QHash<QString, QList<MembroEnviado>> adiante;
    for (const std::unique_ptr<Destino>& destino : DestinosDe(cfg, p.arquivoConfig)) {
        const EnvioDoPonto envio = EnviaPonto(*destino, d.arquivo, ponto.abaixo, p.progresso);
        adiante.insert(destino->nome(), envio.membros);
        d.copias << PodaAposEnvio(*destino, envio.copia, QFileInfo(d.arquivo).fileName());
        if (d.copias.last().semConexao())
            break;
    }
    ConfereAdulteracaoAposEnvios(p, cfg, d, adiante);
    return Conclui(p, &trava, d);
}
