#include "ExecucaoBackup.h"

#include "EtapasComuns.h"
#include "Execucao.h"
#include "Notificador.h"
#include "TravaExecucao.h"
#include "ini/Bancos.h"
#include "configuracao/Configuracao.h"
#include "configuracao/Destinos.h"
#include "destinos/ListagemUnica.h"
#include "destinos/PodaDestino.h"
#include "plataforma/DataHora.h"
#include "gbak/ComandoGbak.h"
#include "backup/BackupBase.h"
#include "estado/ExecucaoEmAndamento.h"
#include "backup/PapeisPastas.h"
#include "estado/ProvasAntigas.h"
#include "provas/ProvasRemotas.h"
#include "restauracao/RestauracaoInterrompida.h"
#include "progresso/SaidaProgresso.h"

#include <QFileInfo>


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
        // A restore of this database holds its run lock too: said as such, not
        // as a backup that is already running.
        d.falhaEm(TipoDesfecho::OutraExecucao, RestauracaoEmAndamento(p.pastaPrograma, cfg.Banco)
                                                    ? RestauracaoEmCurso(cfg.Host + cfg.Origem)
                                                    : Falha{MensagemOutraExecucao});
        return Conclui(p, nullptr, d);
    }
    IniciaNotificadores(p, cfg, trava, d);

    if (const std::optional<Falha> recusa = PreparaExecucao(p, cfg, d)) {
        d.falhaEm(TipoDesfecho::Verificacao, *recusa);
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
    // What each holds is then checked against what this program wrote or sent
    // there; each is listed once for that and its proof.
    const QString banco = NomeBanco(cfg.Origem);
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
        ConfereAdulteracao(enviados.emplace_back(*destino), copia, d.arquivo, cfg, p.arquivoConfig, d);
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
