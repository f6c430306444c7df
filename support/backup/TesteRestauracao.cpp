#include "backup/TesteRestauracao.h"

#include "gbak/ConciliacaoGbak.h"
#include "gbak/DiscoCheio.h"
#include "gbak/ExecutaGbak.h"
#include "gbak/FimDoRelatorio.h"
#include "gbak/RelatorioGbak.h"
#include "gbak/VeredictoGbak.h"
#include "plataforma/Plataforma.h"
#include "plataforma/Relogio.h"
#include "estado/Duracoes.h"
#include "backup/PapeisPastas.h"
#include "progresso/SaidaProgresso.h"

#include <QFile>
#include <QFileInfo>

QString ArquivoTeste(const QString& arqBackup) { return arqBackup + QStringLiteral(".tst"); }

ResultadoTeste TesteRestauracao(const EtapaRestauracao& e)
{
    const QString relatorio = e.papeis.pastaObservada + e.arqLog;
    const QString teste = e.papeis.pastaObservada + ArquivoTeste(e.arqBackup);
    // gbak writes no report over an existing file: the backup's report, when it
    // cannot be removed (the server's file in a folder where this user may not
    // delete it), stays the backup's whatever the restore does.
    const bool relatorioDoBackupFicou = !QFile::remove(relatorio) && QFileInfo::exists(relatorio);
    e.progresso.etapaDaContagem(QStringLiteral("Análise cópia - "));

    const ResultadoGbak restauracao = ExecutaGbak(
        ComandoTesteRestauracao(e.servidor, e.papeis.pastaGbak + e.arqBackup, e.papeis.pastaGbak + ArquivoTeste(e.arqBackup),
                                e.relatorioGbak),
        e.duracoes.restauracao(), e.progresso, RelogioReal());

    e.progresso.etapa(QStringLiteral("Aguardando retorno análise..."));
    ResultadoTeste r;
    r.erros = restauracao.erros;
    // The scratch database that filled the disk is still there: what is free is
    // measured now, before it goes, as gbak found it.
    const auto discoCheio = [&](const QByteArray& relatorioLido) {
        return FalhaDiscoCheio(e.papeis.pastaObservada, {relatorioLido, restauracao.erros, restauracao.saidaPadrao},
                               MotivoDaFalha(relatorioLido, restauracao.erros, restauracao.saida).original);
    };
    // The stage's verdict as it is found; empty while nothing failed.
    QString mensagem;
    if (relatorioDoBackupFicou) {
        QString motivo = MotivoDaFalha({}, restauracao.erros, restauracao.saida).texto();
        if (motivo.isEmpty())
            motivo = QStringLiteral("O registro anterior %1 não pôde ser apagado.").arg(relatorio);
        r.falha = Falha{ComMotivo(QStringLiteral("Análise NÃO FOI realizada!"), motivo)};
        QFile::remove(teste);
        return r;
    }
    const bool apareceu = AguardaArquivo(relatorio);
    // Kept for inspection when the restore fails: owner-only, as the backup's.
    RestringeAoDono(relatorio);
    if (!apareceu) {
        const std::optional<Falha> cheio = discoCheio({});
        QString motivo = cheio ? cheio->texto() : MotivoDaFalha({}, restauracao.erros, restauracao.saida).texto();
        if (motivo.isEmpty())
            motivo = NaoApareceu(QStringLiteral("o registro"), relatorio);
        mensagem = ComMotivo(QStringLiteral("Análise NÃO FOI realizada!"), motivo);
    }
    // A report that appears or grows meanwhile is still read whole.
    AguardaFimDoRelatorio(relatorio, RelogioReal());

    const VeredictoGbak v = JulgaGbak(relatorio, restauracao);
    r.relatorio = v.relatorio;
    bool relatorioLido = false;  // gbak ran to a report: its duration is worth keeping
    if (!v.temRelatorio) {
        // A report that cannot be read proves nothing: the restore did not pass.
        if (mensagem.isEmpty())
            mensagem = QStringLiteral("Impossível abrir arquivo %1").arg(relatorio);
    } else if (!v.ok && (mensagem.isEmpty() || RelatorioTemErro(v.relatorio))) {
        // A restore that gbak itself reports as failed fails the stage even when
        // its report was cut short before any error was written.
        const std::optional<Falha> cheio = discoCheio(v.relatorio);
        mensagem = ComMotivo(QStringLiteral("Detectado erro na restauração do backup."), cheio ? cheio->texto() : v.motivo);
        relatorioLido = true;
    } else if (mensagem.isEmpty()) {
        // gbak's silence is not enough: the restore must hold what was written.
        if (const std::optional<Falha> conferida = ConfereRestauracao(e.relatorioBackup, v.relatorio))
            mensagem = conferida->texto();
        relatorioLido = true;
    }
    if (!mensagem.isEmpty())
        r.falha = Falha{mensagem};
    // The scratch database is as large as the database itself.
    QFile::remove(teste);
    if (relatorioLido) {
        e.duracoes.gravaRestauracao(restauracao.segundos);
        r.milissegundos = restauracao.milissegundos;
    }
    return r;
}
