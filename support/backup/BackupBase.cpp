#include "backup/BackupBase.h"

#include "arquivos/CompactacaoAntecipada.h"
#include "arquivos/Compacta.h"
#include "arquivos/CopiaArquivo.h"
#include "retencao/Poda.h"
#include "arquivos/Sobras.h"
#include "configuracao/Configuracao.h"
#include "ini/IniFile.h"
#include "gbak/DesligamentoBase.h"
#include "gbak/DiscoCheio.h"
#include "gbak/ExecutaGbak.h"
#include "gbak/FimDoRelatorio.h"
#include "gbak/RelatorioGbak.h"
#include "plataforma/Plataforma.h"
#include "plataforma/Relogio.h"
#include "estado/Duracoes.h"
#include "backup/PapeisPastas.h"
#include "backup/TesteRestauracao.h"
#include "progresso/SaidaProgresso.h"
#include "plataforma/TextoLocal.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace {

// Copies and only then deletes the source: a copy that failed leaves the source
// where it was.
Resultado<> MoveArquivo(const QString& origem, const QString& destino)
{
    Resultado<> copia = CopiaArquivo(origem, destino);
    if (copia)
        QFile::remove(origem);
    return copia;
}

// gbak's reason; for a database someone left shut down, the sentence that says
// so and how to bring it back, and for a disk with no room left (`pasta`, where
// gbak wrote), the folder and what is free, which gbak's words do not say.
QString MotivoDoBackup(const QByteArray& relatorio, const ResultadoGbak& gbak, const QString& alvo, const QString& pasta)
{
    if (BaseDesligada(relatorio + '\n' + gbak.erros, {}, {}))
        return TextoBaseDesligada(alvo);
    const Falha motivo = MotivoDaFalha(relatorio, gbak.erros, gbak.saida);
    if (const std::optional<Falha> cheio =
            FalhaDiscoCheio(pasta, {relatorio, gbak.erros, gbak.saidaPadrao}, motivo.original))
        return cheio->texto();
    return motivo.texto();
}

// What a library threw that nothing here foresaw (the cipher's own failure).
QString TextoDoErro(const std::exception& e) { return DeTextoLocal(e.what()); }

}

ResultadoBackup BackupBase(const PedidoBackup& p)
{
    ResultadoBackup r;
    const auto falha = [&r](Falha motivo) {
        r.falha = std::move(motivo);
        r.arquivo.clear();
        return r;
    };
    if (!Executavel(p.gbak))
        return falha(Falha{QStringLiteral("Ferramenta para backup não localizada (GBAK).")});

    const PapeisPastas papeis = DefinePapeis(p.pastaDestino, p.pastaLog, p.pastaRede, p.pastaPrograma);
    if (!VerificaPasta(papeis.pastaObservada))
        return falha(Falha{QStringLiteral("Não foi possível acessar a pasta / compartilhamento para cópia.")});
    if (!VerificaPasta(papeis.pastaDestino))
        return falha(Falha{QStringLiteral("Não foi possível acessar a pasta destino para cópia.")});

    // Old archives are pruned only once the new one is safely in the destination
    // folder (below), so a failed run never deletes a good copy.

    const ServidorGbak servidor{p.gbak, p.senha, p.host, p.servico};
    const QString banco = NomeBanco(p.origem);
    Duracoes duracoes(p.sistema, p.chaveDuracoes.isEmpty() ? banco : p.chaveDuracoes, p.arquivoConfig);

    const QString relatorio = papeis.pastaObservada + p.arqLog;
    const QString relatorioGbak = p.arqLog.isEmpty() ? QString() : papeis.pastaGbak + p.arqLog;
    if (!p.arqLog.isEmpty())
        QFile::remove(relatorio);

    p.progresso.etapaDaContagem(QStringLiteral("Cópia segurança - "));
    // From here on the backup file is this run's: a run that fails removes it,
    // wherever it had got to, so a full disk is not kept full by a backup
    // nobody can use until the next good run. Its report stays for inspection.
    const QStringList backupsDestaExecucao = [&] {
        QStringList caminhos{papeis.pastaObservada + p.arqBackup, papeis.pastaArquivo + p.arqBackup,
                             papeis.pastaDestino + p.arqBackup};
        caminhos.removeDuplicates();
        return caminhos;
    }();
    const auto falhaDaExecucao = [&](Falha motivo) {
        for (const QString& caminho : backupsDestaExecucao)
            QFile::remove(caminho);
        return falha(std::move(motivo));
    };
    const ResultadoGbak backup = ExecutaGbak(
        ComandoBackup(servidor, p.origem, papeis.pastaGbak + p.arqBackup, relatorioGbak), duracoes.backup(), p.progresso, RelogioReal());

    p.progresso.etapa(QStringLiteral("Aguardando retorno cópia..."));
    AguardaArquivo(relatorio);
    // gbak run here creates them owner-only; the server (Servico=1) creates them
    // with its own mask, as its own user: this process restricts them when it
    // owns them or may change any file. Otherwise they keep the server's mode.
    RestringeAoDono(relatorio);

    const QString backupObservado = papeis.pastaObservada + p.arqBackup;
    if (!QFileInfo(backupObservado).isFile()) {
        // A report that may be missing: empty then.
        r.relatorioBackup = LeRelatorio(relatorio).value_or(QByteArray());
        QString motivo =
            MotivoDoBackup(r.relatorioBackup, backup, p.host + p.origem, papeis.pastaObservada);
        if (motivo.isEmpty())
            motivo = NaoApareceu(QStringLiteral("o backup"), backupObservado);
        QFile::remove(relatorio);
        return falhaDaExecucao(Falha{ComMotivo(QStringLiteral("Backup NÃO FOI realizado!"), motivo)});
    }
    RestringeAoDono(backupObservado);
    AguardaFimDoRelatorio(relatorio, RelogioReal());

    try {
        // Kept, read, for the test restore to reconcile against.
        const std::optional<QByteArray> lido = LeRelatorio(relatorio);
        if (!lido) {
            QFile::remove(relatorio);
            return falhaDaExecucao(Falha{QStringLiteral("Impossível abrir arquivo %1").arg(relatorio)});
        }
        r.relatorioBackup = *lido;
        if (RelatorioTemErro(r.relatorioBackup)) {
            // The report stays in the watch folder for inspection.
            return falhaDaExecucao(
                Falha{ComMotivo(QStringLiteral("Detectado erro no registro da cópia."),
                                MotivoDoBackup(r.relatorioBackup, backup, p.host + p.origem, papeis.pastaObservada))});
        }
        // A gbak that crashed or was killed leaves a report with no error in it
        // and a truncated backup: its own exit code is the only witness, and
        // through the service manager its error output the only reason.
        if (const std::optional<Falha> falhaGbak = FalhaDoGbak(backup.saida)) {
            const Falha motivo = MotivoDaFalha({}, backup.erros, 0);
            if (const std::optional<Falha> cheio =
                    FalhaDiscoCheio(papeis.pastaObservada, {r.relatorioBackup, backup.erros, backup.saidaPadrao},
                                    motivo.original))
                return falhaDaExecucao(Falha{ComMotivo(QStringLiteral("Backup NÃO FOI realizado!"), *cheio)});
            return falhaDaExecucao(Falha{ComMotivo(falhaGbak->texto(), motivo)});
        }
        duracoes.gravaBackup(backup.segundos);
        r.milissegundosBackup = backup.milissegundos;

        const QString arquivoZip = p.arqBackup + QStringLiteral(".zip");
        // While gbak restores the scratch database from the backup, the archive
        // is built from the same file on the other cores; it is kept only if the
        // restore passes. Where the backup must first travel to the destination
        // (moveAntes), the steps stay in their order.
        std::optional<CompactacaoAntecipada> antecipada;
        if (p.restaura && p.compacta && !papeis.moveAntes)
            antecipada.emplace(papeis.pastaArquivo + p.arqBackup, papeis.pastaArquivo + arquivoZip, p.senhaZip);

        if (p.restaura) {
            const ResultadoTeste teste = TesteRestauracao(
                {papeis, servidor, relatorioGbak, p.arqBackup, p.arqLog, r.relatorioBackup, duracoes, p.progresso});
            r.relatorioRestauracao = teste.relatorio;
            r.errosRestauracao = teste.erros;
            r.milissegundosRestauracao = teste.milissegundos;
            if (teste.falha) {
                r.restauracaoFalhou = true;
                QFile::remove(relatorio);
                return falhaDaExecucao(*teste.falha);
            }
        }

        if (papeis.moveAntes) {
            p.progresso.etapa(QStringLiteral("Copiando arquivo..."));
            if (const Resultado<> movido = MoveArquivo(backupObservado, papeis.pastaDestino + p.arqBackup); !movido) {
                QFile::remove(relatorio);
                return falhaDaExecucao(movido.falha());
            }
        }
        if (p.compacta) {
            p.progresso.etapa(QStringLiteral("Compactando arquivo..."));
            const Resultado<> compactado = antecipada ? antecipada->Publica()
                                                      : Compacta(papeis.pastaArquivo + p.arqBackup, papeis.pastaArquivo + arquivoZip, p.senhaZip);
            if (!compactado) {
                QFile::remove(relatorio);
                return falhaDaExecucao(compactado.falha());
            }
        }
        QFile::remove(relatorio);
        if (papeis.moveDepois) {
            p.progresso.etapa(QStringLiteral("Copiando arquivo..."));
            if (const Resultado<> movido = MoveArquivo(papeis.pastaArquivo + arquivoZip, papeis.pastaDestino + arquivoZip); !movido)
                return falhaDaExecucao(movido.falha());
        }
        PodaArquivosDoBanco(papeis.pastaDestino, banco,
                            {p.copias, p.manterDiarios, p.manterSemanais, p.manterMensais}, arquivoZip);
        // Without an archive the .bkp files are the backups themselves.
        if (p.compacta)
            ApagaSobras({papeis.pastaObservada, papeis.pastaArquivo, papeis.pastaDestino}, banco, p.inicio);
        r.arquivo = papeis.pastaDestino + (p.compacta ? arquivoZip : p.arqBackup);
    } catch (const std::exception& e) {
        QFile::remove(relatorio);
        return falhaDaExecucao(Falha{TextoDoErro(e)});
    }
    return r;
}
