#include "ExecucaoBackup.h"

#include "Execucao.h"
#include "Notificador.h"
#include "TravaExecucao.h"
#include "configuracao/Configuracao.h"
#include "destinos/Destinos.h"
#include "plataforma/DataHora.h"
#include "procedimento/BackupBase.h"
#include "progresso/SaidaProgresso.h"

namespace {

void Notifica(const QList<Notificador*>& notificadores, const Desfecho& d, bool quemEspera)
{
    for (Notificador* n : notificadores)
        if (n->esperaPessoa() == quemEspera)
            n->notifica(d);
}

// The outcome reaches those who only write while the lock is still held, then
// the lock goes, then those who may wait for a person.
Desfecho Conclui(const PedidoExecucao& p, TravaExecucao* trava, Desfecho d)
{
    Notifica(p.notificadores, d, false);
    if (trava)
        trava->libera();
    Notifica(p.notificadores, d, true);
    return d;
}

}

Desfecho ExecutaBackup(const PedidoExecucao& p)
{
    const Configuracao cfg = ConfiguracaoDaExecucao(p.arquivoConfig, p.pastaPrograma);
    Desfecho d;
    d.alerta = cfg.Alerta;
    d.inicio = QDateTime::currentDateTime();

    TravaExecucao trava(p.pastaPrograma);
    if (!trava.adquire(d.inicio)) {
        d.tipo = TipoDesfecho::OutraExecucao;
        d.mensagem = MensagemOutraExecucao;
        return Conclui(p, nullptr, d);
    }
    // The run before this one died without its line: it gets one now, ahead of
    // this run's own. Nobody is kept waiting for it.
    if (const auto& interrompida = trava.execucaoInterrompida()) {
        Desfecho morta;
        morta.tipo = TipoDesfecho::Interrompida;
        morta.inicio = *interrompida;
        morta.mensagem = TextoExecucaoInterrompida(*interrompida);
        Notifica(p.notificadores, morta, false);
    }

    if (const QString problema = VerificaConfiguracao(cfg); !problema.isEmpty()) {
        d.tipo = TipoDesfecho::Verificacao;
        d.mensagem = problema;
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
        .inicio = d.inicio,
        .senhaZip = cfg.ZipSenha,
    });
    d.mensagem = backup.mensagem;
    d.arquivo = backup.arquivo;
    d.relatorioBackup = backup.relatorioBackup;
    d.relatorioRestauracao = backup.relatorioRestauracao;
    if (!d.mensagem.isEmpty()) {
        d.tipo = TipoDesfecho::Backup;
        return Conclui(p, &trava, d);
    }

    // The off-site copies, only of a backup that went well. A failed copy does not
    // stop the next; no network at all does.
    for (const std::unique_ptr<Destino>& destino : DestinosDe(cfg, p.arquivoConfig)) {
        d.copias << destino->envia(d.arquivo, p.progresso);
        if (d.copias.last().interrompe)
            break;
    }
    return Conclui(p, &trava, d);
}
