#include "procedimento/PontoDeRecuperacao.h"

#include "arquivos/Compacta.h"
#include "arquivos/NomeArquivo.h"
#include "arquivos/Poda.h"
#include "configuracao/Configuracao.h"
#include "nbackup/EstadoBackupFisico.h"
#include "nbackup/NivelNbackup.h"
#include "nbackup/ProvaCadeia.h"
#include "plataforma/Plataforma.h"
#include "procedimento/CadeiaGuardada.h"
#include "progresso/SaidaProgresso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString Zip = QStringLiteral(".zip");

// A raw level's name read back: the name of its archive without ".zip".
std::optional<NomeArquivo> LeNivelBruto(const QString& nome, const QString& nomeBanco)
{
    if (nome.endsWith(Zip, Qt::CaseInsensitive))
        return std::nullopt;
    std::optional<NomeArquivo> lido = LeNomeArquivo(nome + Zip, nomeBanco, CaixaDosNomesDeArquivo());
    if (!lido || !lido->ponto() || lido->parcial)
        return std::nullopt;
    return lido;
}

// What a point run killed part-way left, which no later run would ever take
// for its own: raw levels of this database other than `manter` in the
// levels' folder (a level 1 not packed yet, a level 0 whose proof never
// finished, an earlier chain's level 0 once a new one is kept), and archives
// of points still under Compacta's temporary name in the destination, and
// the scratch database of a proof of this database (as large as the
// database). No
// other run of this database can be at work meanwhile: the run lock is held.
void ApagaSobrasDePontos(const QString& pastaNiveis, const QString& pastaDestino, const QString& nomeBanco,
                         const QString& manter)
{
    const QDir niveis(pastaNiveis);
    for (const QString& nome : niveis.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (nome != manter && LeNivelBruto(nome, nomeBanco))
            QFile::remove(niveis.filePath(nome));
    const QString execucao = QRegularExpression::wildcardToRegularExpression(
        PadraoExecucao(nomeBanco), QRegularExpression::UnanchoredWildcardConversion);
    const QRegularExpression temporario(
        QStringLiteral("\\A\\.(?:%1)\\.nbk[0-9][^/]*\\.zip\\.[0-9a-z]{1,7}(?:\\.(?:[0-9a-z]{6}|[0-9a-f]{8}))?\\z")
            .arg(execucao),
        CaixaDosNomesDeArquivo() == Qt::CaseSensitive ? QRegularExpression::NoPatternOption
                                                      : QRegularExpression::CaseInsensitiveOption);
    const QDir destino(pastaDestino);
    for (const QString& nome : destino.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (temporario.match(nome).hasMatch() || RascunhoDeProvaDe(nome, nomeBanco))
            QFile::remove(destino.filePath(nome));
}

Falha PontoFalhou(const QString& frase, const Falha& motivo = {})
{
    return {motivo.vazio() ? frase : frase + QStringLiteral(": ") + motivo.frase, motivo.original, {}, {}};
}

}

int NivelDoProximoPonto(const QString& cadeiaGuardada, const QString& nomeBanco, const QString& pastaNiveis,
                        const QString& pastaDestino)
{
    if (cadeiaGuardada.isEmpty())
        return 0;
    const std::optional<NomeArquivo> zero = LeNivelBruto(cadeiaGuardada, nomeBanco);
    if (!zero || zero->nivel != 0 || !QFileInfo(QDir(pastaNiveis).filePath(cadeiaGuardada)).isFile())
        return 0;
    // A full run since the chain opened starts the day's chain: the levels 1
    // after it need not carry every change since a day gone by. A full run in
    // the very minute of the level 0 counts too (a new chain costs a larger
    // file, a wrong guess nothing more).
    const QList<NomeArquivo> completos = ArquivosLidosDoBanco(pastaDestino, nomeBanco);
    if (!completos.isEmpty() && completos.first().momento >= zero->momento)
        return 0;
    return 1;
}

ResultadoPonto FazPontoDeRecuperacao(const PedidoPonto& p)
{
    ResultadoPonto r;
    const auto falha = [&r](Falha motivo) {
        r.falha = std::move(motivo);
        r.arquivo.clear();
        r.bytes = -1;
        return r;
    };
    const QString banco = NomeBanco(p.origem);
    const QDir niveis(p.pastaNiveis);
    const QDir destino(p.pastaDestino);
    if (!VerificaPasta(p.pastaNiveis))
        return falha(Falha{QStringLiteral("Pasta dos níveis do ponto de recuperação não acessível: %1").arg(p.pastaNiveis)});

    // A copy state a killed run left sends every change to the delta file and
    // makes nbackup refuse the level: ended before anything else.
    const EncerramentoBackupFisico encerrado = EncerraBackupFisico(p.servidor, p.origem);
    if (!encerrado.falha.vazio())
        return falha(encerrado.falha);
    if (encerrado.encerrado)
        r.nota = QStringLiteral("cópia física interrompida encontrada na base e encerrada (nbackup -N)");

    const CadeiaGuardada guardada(p.servidor.host + p.origem, p.chaveEstado, p.arquivoConfig);
    const QString cadeiaAtual = guardada.le();
    const int nivel = NivelDoProximoPonto(cadeiaAtual, banco, p.pastaNiveis, p.pastaDestino);
    r.nivel = nivel;
    ApagaSobrasDePontos(p.pastaNiveis, p.pastaDestino, banco, cadeiaAtual);

    QDateTime cadeia = p.agora;
    if (nivel > 0)
        cadeia = LeNivelBruto(cadeiaAtual, banco)->momento;
    r.cadeia = cadeia;
    const QString nomeArquivo = NomePontoDeRecuperacao(banco, p.agora, nivel, cadeia);
    const QString bruto = niveis.filePath(nomeArquivo.chopped(Zip.size()));
    QStringList cadeiaDoPonto;
    if (nivel > 0)
        cadeiaDoPonto << niveis.filePath(cadeiaAtual);
    cadeiaDoPonto << bruto;

    // From here until the new level 0 is proven, the database's history holds
    // a level 0 that no kept file matches: a run killed meanwhile must leave a
    // chain the next run will not continue.
    if (nivel == 0 && !cadeiaAtual.isEmpty())
        if (const Resultado<> quebrada = guardada.grava({}); !quebrada)
            return falha(PontoFalhou(QStringLiteral("estado da cadeia de pontos não gravado"), quebrada.falha()));

    p.progresso.etapa(QStringLiteral("Ponto de recuperação nível %1").arg(nivel));
    const NivelFeito feito = FazNivel(p.servidor, p.origem, nivel, bruto);
    if (!feito.ok()) {
        Falha motivo = feito.falha;
        if (!feito.aoEncerrar.vazio())
            motivo.frase += QStringLiteral("; ") + feito.aoEncerrar.texto();
        (void)guardada.grava({});
        return falha(motivo);
    }

    p.progresso.etapa(QStringLiteral("Provando a cadeia"));
    const ProvaDaCadeia prova = ProvaCadeia(p.servidor, cadeiaDoPonto, p.pastaDestino, banco);
    if (!prova.ok) {
        QFile::remove(bruto);
        // nbackup's history now ends with a level that proves nothing: the
        // next run opens a new chain instead of building on it.
        (void)guardada.grava({});
        return falha(prova.falha);
    }
    if (nivel == 0) {
        if (const Resultado<> gravada = guardada.grava(QFileInfo(bruto).fileName()); !gravada) {
            QFile::remove(bruto);
            return falha(PontoFalhou(QStringLiteral("estado da cadeia de pontos não gravado"), gravada.falha()));
        }
        if (!cadeiaAtual.isEmpty() && cadeiaAtual != QFileInfo(bruto).fileName())
            QFile::remove(niveis.filePath(cadeiaAtual));
    }

    p.progresso.etapa(QStringLiteral("Compactando ponto de recuperação..."));
    const QString arquivoZip = destino.filePath(nomeArquivo);
    // The level 0 stays raw for the proofs of its chain's levels 1.
    const Resultado<> compactado = nivel == 0 ? CompactaMantendo(bruto, arquivoZip, p.senhaZip)
                                              : Compacta(bruto, arquivoZip, p.senhaZip);
    if (!compactado) {
        QFile::remove(bruto);
        // A level 0 with no archive would leave every level 1 of its chain
        // with nothing to be restored on: the next run opens a new chain.
        if (nivel == 0)
            (void)guardada.grava({});
        return falha(compactado.falha());
    }
    PodaPontosDoBanco(p.pastaDestino, banco, p.manterPontos, p.agora, nomeArquivo);
    r.arquivo = arquivoZip;
    r.bytes = QFileInfo(arquivoZip).size();
    return r;
}
