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

// The folders the procedure writes to, reachable before gbak is asked anything.
std::optional<Falha> ConfereAcesso(const PedidoBackup& p, const PapeisPastas& papeis)
{
    if (!Executavel(p.gbak))
        return Falha{QStringLiteral("Ferramenta para backup não localizada (GBAK).")};
    if (!VerificaPasta(papeis.pastaObservada))
        return Falha{QStringLiteral("Não foi possível acessar a pasta / compartilhamento para cópia.")};
    if (!VerificaPasta(papeis.pastaDestino))
        return Falha{QStringLiteral("Não foi possível acessar a pasta destino para cópia.")};
    return std::nullopt;
}

// One run of the procedure once its folders are there, stage by stage, each
// answering the failure that ends the run or nothing. From gbak's start on the
// backup file is this run's: a failure removes it wherever it had got to
// (Descarta), so a full disk is not kept full by a backup nobody can use until
// the next good run, and gbak's report with it, save where the report is what
// shows the error (it stays for inspection). Old archives are pruned only once
// the new one is safely in the destination folder (Publica), so a failed run
// never deletes a good copy.
class Procedimento {
public:
    Procedimento(const PedidoBackup& p, const PapeisPastas& papeis, GbakNaExecucao& gbak)
        : p_(p), papeis_(papeis), gbak_(gbak), servidor_{p.gbak, p.senha, p.host, p.servico},
          banco_(NomeBanco(p.origem)),
          duracoes_(p.sistema, p.chaveDuracoes.isEmpty() ? banco_ : p.chaveDuracoes, p.arquivoConfig),
          relatorio_(papeis.pastaObservada + p.arqLog),
          relatorioGbak_(p.arqLog.isEmpty() ? QString() : papeis.pastaGbak + p.arqLog),
          backupObservado_(papeis.pastaObservada + p.arqBackup), arquivoZip_(p.arqBackup + QStringLiteral(".zip"))
    {
    }

    // gbak's backup, until its file and its whole report are in the folder watched.
    std::optional<Falha> Copia();
    // The report read and judged, then gbak's own exit.
    std::optional<Falha> ConfereRelatorio();
    // The test restore, with the archive built from the same file meanwhile.
    std::optional<Falha> Prova();
    // Moved where it is packed, packed, and the archive moved to the destination folder.
    std::optional<Falha> Empacota();
    // The destination folder's older archives pruned and what earlier runs
    // left swept: the path of what this run made.
    QString Publica();
    // What a failed run made, removed.
    void Descarta();

private:
    const PedidoBackup& p_;
    const PapeisPastas& papeis_;
    GbakNaExecucao& gbak_;
    const ServidorGbak servidor_;
    const QString banco_;
    Duracoes duracoes_;
    const QString relatorio_;       // gbak's report in the folder watched
    const QString relatorioGbak_;   // the same as gbak names it; empty: none
    const QString backupObservado_;
    const QString arquivoZip_;      // the archive's name, without folder
    ResultadoGbak backup_;
    std::optional<CompactacaoAntecipada> antecipada_;
    bool mantemRelatorio_ = false;
};

std::optional<Falha> Procedimento::Copia()
{
    if (!p_.arqLog.isEmpty())
        QFile::remove(relatorio_);
    p_.progresso.etapaDaContagem(QStringLiteral("Cópia segurança - "));
    backup_ = ExecutaGbak(ComandoBackup(servidor_, p_.origem, papeis_.pastaGbak + p_.arqBackup, relatorioGbak_),
                          duracoes_.backup(), p_.progresso, RelogioReal());

    p_.progresso.etapa(QStringLiteral("Aguardando retorno cópia..."));
    AguardaArquivo(relatorio_);
    // gbak run here creates them owner-only; the server (Servico=1) creates them
    // with its own mask, as its own user: this process restricts them when it
    // owns them or may change any file. Otherwise they keep the server's mode.
    RestringeAoDono(relatorio_);
    if (!QFileInfo(backupObservado_).isFile()) {
        // A report that may be missing: empty then.
        gbak_.relatorioBackup = LeRelatorio(relatorio_).value_or(QByteArray());
        QString motivo = MotivoDoBackup(gbak_.relatorioBackup, backup_, p_.host + p_.origem, papeis_.pastaObservada);
        if (motivo.isEmpty())
            motivo = NaoApareceu(QStringLiteral("o backup"), backupObservado_);
        return Falha{ComMotivo(QStringLiteral("Backup NÃO FOI realizado!"), motivo)};
    }
    RestringeAoDono(backupObservado_);
    AguardaFimDoRelatorio(relatorio_, RelogioReal());
    return std::nullopt;
}

std::optional<Falha> Procedimento::ConfereRelatorio()
{
    // Kept, read, for the test restore to reconcile against.
    const std::optional<QByteArray> lido = LeRelatorio(relatorio_);
    if (!lido)
        return Falha{QStringLiteral("Impossível abrir arquivo %1").arg(relatorio_)};
    gbak_.relatorioBackup = *lido;
    // A failure the report or gbak's exit shows leaves the report in the watch
    // folder for inspection.
    const auto mantendoRelatorio = [this](Falha falha) {
        mantemRelatorio_ = true;
        return falha;
    };
    if (RelatorioTemErro(gbak_.relatorioBackup))
        return mantendoRelatorio(
            Falha{ComMotivo(QStringLiteral("Detectado erro no registro da cópia."),
                            MotivoDoBackup(gbak_.relatorioBackup, backup_, p_.host + p_.origem, papeis_.pastaObservada))});
    // A gbak that crashed or was killed leaves a report with no error in it
    // and a truncated backup: its own exit code is the only witness, and
    // through the service manager its error output the only reason.
    if (const std::optional<Falha> falhaGbak = FalhaDoGbak(backup_.saida)) {
        const Falha motivo = MotivoDaFalha({}, backup_.erros, 0);
        if (const std::optional<Falha> cheio = FalhaDiscoCheio(
                papeis_.pastaObservada, {gbak_.relatorioBackup, backup_.erros, backup_.saidaPadrao}, motivo.original))
            return mantendoRelatorio(Falha{ComMotivo(QStringLiteral("Backup NÃO FOI realizado!"), *cheio)});
        return mantendoRelatorio(Falha{ComMotivo(falhaGbak->texto(), motivo)});
    }
    duracoes_.gravaBackup(backup_.segundos);
    gbak_.milissegundosBackup = backup_.milissegundos;
    return std::nullopt;
}

std::optional<Falha> Procedimento::Prova()
{
    if (!p_.restaura)
        return std::nullopt;
    // While gbak restores the scratch database from the backup, the archive
    // is built from the same file on the other cores; it is kept only if the
    // restore passes. Where the backup must first travel to the destination
    // (moveAntes), the steps stay in their order.
    if (p_.compacta && !papeis_.moveAntes)
        antecipada_.emplace(papeis_.pastaArquivo + p_.arqBackup, papeis_.pastaArquivo + arquivoZip_, p_.senhaZip);
    const ResultadoTeste teste = TesteRestauracao(
        {papeis_, servidor_, relatorioGbak_, p_.arqBackup, p_.arqLog, gbak_.relatorioBackup, duracoes_, p_.progresso});
    gbak_.relatorioRestauracao = teste.relatorio;
    gbak_.errosRestauracao = teste.erros;
    gbak_.milissegundosRestauracao = teste.milissegundos;
    gbak_.restauracaoFalhou = teste.falha.has_value();
    return teste.falha;
}

std::optional<Falha> Procedimento::Empacota()
{
    if (papeis_.moveAntes) {
        p_.progresso.etapa(QStringLiteral("Copiando arquivo..."));
        if (const Resultado<> movido = MoveArquivo(backupObservado_, papeis_.pastaDestino + p_.arqBackup); !movido)
            return movido.falha();
    }
    if (p_.compacta) {
        p_.progresso.etapa(QStringLiteral("Compactando arquivo..."));
        const Resultado<> compactado = antecipada_
            ? antecipada_->Publica()
            : Compacta(papeis_.pastaArquivo + p_.arqBackup, papeis_.pastaArquivo + arquivoZip_, p_.senhaZip);
        if (!compactado)
            return compactado.falha();
    }
    QFile::remove(relatorio_);
    if (papeis_.moveDepois) {
        p_.progresso.etapa(QStringLiteral("Copiando arquivo..."));
        if (const Resultado<> movido = MoveArquivo(papeis_.pastaArquivo + arquivoZip_, papeis_.pastaDestino + arquivoZip_);
            !movido)
            return movido.falha();
    }
    return std::nullopt;
}

QString Procedimento::Publica()
{
    PodaArquivosDoBanco(papeis_.pastaDestino, banco_, {p_.copias, p_.manterDiarios, p_.manterSemanais, p_.manterMensais},
                        arquivoZip_);
    // Without an archive the .bkp files are the backups themselves.
    if (p_.compacta)
        ApagaSobras({papeis_.pastaObservada, papeis_.pastaArquivo, papeis_.pastaDestino}, banco_, p_.inicio);
    return papeis_.pastaDestino + (p_.compacta ? arquivoZip_ : p_.arqBackup);
}

void Procedimento::Descarta()
{
    if (!mantemRelatorio_)
        QFile::remove(relatorio_);
    QStringList caminhos{papeis_.pastaObservada + p_.arqBackup, papeis_.pastaArquivo + p_.arqBackup,
                         papeis_.pastaDestino + p_.arqBackup};
    caminhos.removeDuplicates();
    for (const QString& caminho : caminhos)
        QFile::remove(caminho);
}

}

ResultadoBackup BackupBase(const PedidoBackup& p)
{
    ResultadoBackup r;
    const PapeisPastas papeis = DefinePapeis(p.pastaDestino, p.pastaLog, p.pastaRede, p.pastaPrograma);
    if (std::optional<Falha> recusa = ConfereAcesso(p, papeis)) {
        r.falha = std::move(recusa);
        return r;
    }
    Procedimento procedimento(p, papeis, r.gbak);
    r.falha = procedimento.Copia();
    // What a library throws past gbak's run (the cipher's own failure) fails
    // the run as any stage's failure does.
    try {
        for (const auto etapa : {&Procedimento::ConfereRelatorio, &Procedimento::Prova, &Procedimento::Empacota})
            if (!r.falha)
                r.falha = (procedimento.*etapa)();
        if (!r.falha)
            r.arquivo = procedimento.Publica();
    } catch (const std::exception& e) {
        r.falha = Falha{TextoDoErro(e)};
    }
    if (r.falha)
        procedimento.Descarta();
    return r;
}
