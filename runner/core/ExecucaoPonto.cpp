#include "ExecucaoPonto.h"

#include "EtapasComuns.h"
#include "ExecucaoEmCurso.h"
#include "ini/Bancos.h"
#include "backup/PontoDeRecuperacao.h"
#include "gbak/ComandoGbak.h"
#include "nbackup/ComandosNbackup.h"
#include "plataforma/Plataforma.h"

namespace {

ServidorNbackup ServidorDoPonto(const Configuracao& cfg)
{
    return ServidorDoGbak({cfg.GBAK, cfg.SYSDBAPass, cfg.Host, cfg.Servico});
}

// The checks a point needs besides a full run's: nbackup reads the database
// file itself, so the database must be on this machine, and the tool beside
// the settings' gbak.
bool VerificaPonto(ExecucaoEmCurso& e)
{
    std::optional<Falha> recusa;
    if (!HostLocal(e.cfg.Host))
        recusa = Falha{QStringLiteral("O ponto de recuperação (nbackup) só é feito de uma base nesta máquina; o "
                                      "servidor %1 precisa do programa instalado na máquina da base (Host).")
                           .arg(e.cfg.Host)};
    else if (!Executavel(ServidorDoPonto(e.cfg).nbackup))
        recusa = Falha{QStringLiteral("Ferramenta para ponto de recuperação não localizada (nbackup ao lado do GBAK).")};
    if (recusa)
        e.desfecho.falhaEm(TipoDesfecho::Verificacao, *recusa);
    return !recusa;
}

// The point's procedure (backup/PontoDeRecuperacao: the level, its chain's
// proof, the packing, the local pruning by whole chains). The raw levels stay
// in the folder the server's backups are written to (Log: this machine's, the
// database being here), or beside the archives.
bool FazPonto(ExecucaoEmCurso& e)
{
    const Configuracao& cfg = e.cfg;
    const ResultadoPonto ponto = FazPontoDeRecuperacao({
        .servidor = ServidorDoPonto(cfg),
        .origem = cfg.Origem,
        .pastaNiveis = cfg.Log.isEmpty() ? cfg.Destino : cfg.Log,
        .pastaDestino = cfg.Destino,
        .senhaZip = cfg.ZipSenha,
        .manterPontos = cfg.ManterPontos,
        .agora = e.desfecho.inicio,
        .arquivoConfig = e.pedido.arquivoConfig,
        .chaveEstado = ChaveDeEstadoDoBanco(cfg.Banco, cfg.Origem),
        .progresso = e.pedido.progresso,
        .relogio = e.pedido.relogio,
    });
    e.desfecho.ponto = ponto.feito;
    e.desfecho.arquivo = ponto.arquivo;
    if (!ponto.nota.isEmpty())
        e.desfecho.notas << ponto.nota;
    // A level 1 is restored on its chain's level 0: a destination that lacks
    // it gets it ahead of the point.
    e.abaixo = ponto.abaixo;
    if (!ponto.ok())
        e.desfecho.falhaEm(TipoDesfecho::Ponto, *ponto.falha);
    return ponto.ok();
}

}

// Off-site as a full run's archive, each destination pruned after a verified
// upload (its retention keeps whole chains of points) and held against what
// this program sent there. No proof of the copies there: the full run's
// fetch-and-restore stays the proof.
Desfecho ExecutaPonto(const PedidoExecucao& pedido)
{
    return Executa(pedido, TipoDeExecucao::Ponto,
                   {TomaTrava, IniciaNotificadores, RecuperaRestauracao, VerificaExecucao, VerificaPonto, FazPonto,
                    EnviaAosDestinos});
}
