#include "ExecucaoBackup.h"

#include "EtapasComuns.h"
#include "Execucao.h"
#include "ExecucaoEmCurso.h"
#include "Notificador.h"
#include "ini/Bancos.h"
#include "backup/BackupBase.h"
#include "backup/PapeisPastas.h"
#include "estado/ProvasAntigas.h"
#include "gbak/ComandoGbak.h"
#include "provas/ProvasRemotas.h"

namespace {

// The backup procedure (backup/BackupBase: gbak, its report, the test restore,
// the packing, the local pruning).
bool FazBackup(ExecucaoEmCurso& e)
{
    const Configuracao& cfg = e.cfg;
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
        .progresso = e.pedido.progresso,
        .restaura = cfg.Restaura,
        .servico = cfg.Servico,
        .compacta = true,
        .copias = cfg.Copias,
        .manterDiarios = cfg.ManterDiarios,
        .manterSemanais = cfg.ManterSemanais,
        .manterMensais = cfg.ManterMensais,
        .inicio = e.desfecho.inicio,
        .senhaZip = cfg.ZipSenha,
        .pastaPrograma = e.pedido.pastaPrograma,
        .arquivoConfig = e.pedido.arquivoConfig,
        .chaveDuracoes = ChaveDeEstadoDoBanco(cfg.Banco, cfg.Origem),
    });
    e.desfecho.arquivo = backup.arquivo;
    e.desfecho.gbak = backup.gbak;
    if (!backup.ok())
        e.desfecho.falhaEm(TipoDesfecho::Backup, *backup.falha);
    return backup.ok();
}

// Proofs an earlier version kept in CONFIG.ini count for the places the
// destinations name now (once); a move the state file refuses leaves those
// proofs due, which the proofs of this run then make. Such a version knew only
// the first database.
bool AdotaProvasAntigas(ExecucaoEmCurso& e)
{
    if (!e.cfg.Banco.isEmpty())
        return true;
    QList<LugarDeProva> lugares;
    for (const std::unique_ptr<Destino>& destino : Destinos(e))
        lugares.append({destino->nome(), destino->identidade()});
    (void)MoveProvasAntigas(e.pedido.arquivoConfig, NomeBanco(e.cfg.Origem), lugares);
    return true;
}

// What each destination that took its copy keeps is fetched back and proven,
// when its turn has come (provas/ProvasRemotas).
bool ProvaCopiasRemotas(ExecucaoEmCurso& e)
{
    const Configuracao& cfg = e.cfg;
    const PapeisPastas papeis = DefinePapeis(cfg.Destino, cfg.Log, cfg.Rede, e.pedido.pastaPrograma);
    const ServidorGbak servidor{cfg.GBAK, cfg.SYSDBAPass, cfg.Host, cfg.Servico};
    const ProvasGuardadas guardadas(NomeBanco(cfg.Origem), e.pedido.arquivoConfig);
    e.desfecho.provas = ProvaDestinos({
        .destinos = e.enviados,
        .dias = cfg.ProvaRemota,
        .guardadas = guardadas,
        .papeis = papeis,
        .servidor = servidor,
        .senhaZip = cfg.ZipSenha,
        .restaura = cfg.Restaura,
        .progresso = e.pedido.progresso,
        .agora = QDateTime::currentDateTime(),
    });
    return true;
}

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
    return Executa(p, TipoDeExecucao::Completa,
                   {TomaTrava, IniciaNotificadores, RecuperaRestauracao, VerificaExecucao, FazBackup, AdotaProvasAntigas,
                    EnviaAosDestinos, ProvaCopiasRemotas});
}
