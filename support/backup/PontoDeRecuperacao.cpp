#include "backup/PontoDeRecuperacao.h"

#include "arquivos/ArquivoZip.h"
#include "arquivos/Compacta.h"
#include "arquivos/MarcaArquivo.h"
#include "arquivos/NomeArquivo.h"
#include "retencao/Poda.h"
#include "configuracao/Configuracao.h"
#include "nbackup/EstadoBackupFisico.h"
#include "nbackup/NivelNbackup.h"
#include "nbackup/ProvaCadeia.h"
#include "plataforma/Plataforma.h"
#include "plataforma/Relogio.h"
#include "estado/CadeiaGuardada.h"
#include "progresso/SaidaProgresso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <set>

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

QString NovaCadeia(const QString& estado, const QString& arquivo)
{
    return QStringLiteral("arquivo do nível 0 da cadeia %1 em Destino (%2); nova cadeia aberta").arg(estado, arquivo);
}

QDateTime NoMinuto(const QDateTime& momento)
{
    QDateTime minuto = momento;
    minuto.setTime(QTime(momento.time().hour(), momento.time().minute()));
    return minuto;
}

// Sleeps on `relogio` until `momento` has come: the wall clock read as
// `agora` (the run's start) plus what the clock counted since this call. What
// passed between the start and this call is not counted, so the wait may end
// a little late, never early.
void AguardaOMomento(const QDateTime& agora, const QDateTime& momento, Relogio& relogio)
{
    const qint64 marco = relogio.milissegundos();
    for (;;) {
        const qint64 falta = agora.msecsTo(momento) - (relogio.milissegundos() - marco);
        if (falta <= 0)
            return;
        relogio.dorme(int(std::min<qint64>(falta, 1000)));
    }
}

// The archive just written, read back whole (every entry's CRC and, with a
// password, its authentication code) and its mark taken: what a chain is
// recorded with.
Resultado<MarcaArquivo> ConfereArquivo(const QString& arquivoZip, const QByteArray& senha)
{
    const QString nome = QFileInfo(arquivoZip).fileName();
    const VerificacaoZip lido = VerificaArquivo(arquivoZip, senha);
    if (lido.estado != EstadoZip::Integro)
        return Falha{QStringLiteral("o arquivo %1, lido de volta, não está íntegro: %2").arg(nome, lido.causa)};
    const std::optional<MarcaArquivo> marca = MarcaDoArquivo(arquivoZip);
    if (!marca)
        return Falha{QStringLiteral("o arquivo %1 não pôde ser lido de volta").arg(nome)};
    return *marca;
}

void Acrescenta(QString& nota, const QString& mais)
{
    if (!mais.isEmpty())
        nota += (nota.isEmpty() ? QString() : QStringLiteral("; ")) + mais;
}

}

ProximoNivel NivelDoProximoPonto(const CadeiaRegistrada& guardada, const QString& nomeBanco, const QString& pastaNiveis,
                                 const QString& pastaDestino)
{
    if (guardada.vazia())
        return {};
    const std::optional<NomeArquivo> zero = LeNivelBruto(guardada.nivelZero, nomeBanco);
    if (!zero || zero->nivel != 0 || !QFileInfo(QDir(pastaNiveis).filePath(guardada.nivelZero)).isFile())
        return {};
    // A full run since the chain opened starts the day's chain: the levels 1
    // after it need not carry every change since a day gone by. A full run in
    // the very minute of the level 0 counts too (a new chain costs a larger
    // file, a wrong guess nothing more).
    const QList<NomeArquivo> completos = ArquivosLidosDoBanco(pastaDestino, nomeBanco);
    if (!completos.isEmpty() && completos.first().momento >= zero->momento)
        return {};
    // Every level 1 of the chain is restored on this archive, not on the raw
    // file its proof reads: a level 1 on an archive that is gone, cut short or
    // written over would say "provado" and restore nothing.
    const QString nomeZip = guardada.nivelZero + Zip;
    const QString arquivoZip = QDir(pastaDestino).filePath(nomeZip);
    const QFileInfo info(arquivoZip);
    if (!info.isFile())
        return {0, NovaCadeia(QStringLiteral("ausente"), nomeZip)};
    if (guardada.arquivo) {
        if (info.size() != guardada.arquivo->bytes)
            return {0, NovaCadeia(QStringLiteral("alterado"), nomeZip)};
        const std::optional<MarcaArquivo> marca = MarcaDoArquivo(arquivoZip);
        if (!marca)
            return {0, NovaCadeia(QStringLiteral("ilegível"), nomeZip)};
        if (*marca != *guardada.arquivo)
            return {0, NovaCadeia(QStringLiteral("alterado"), nomeZip)};
    }
    return {1, {}};
}

QDateTime MomentoDoPonto(const QDateTime& agora, const QString& nomeBanco, const QString& pastaNiveis,
                         const QString& pastaDestino)
{
    std::set<QDateTime> tomados;
    for (const NomeArquivo& n : PontosLidosDoBanco(pastaDestino, nomeBanco))
        tomados.insert(n.momento);
    for (const QString& nome : QDir(pastaNiveis).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (const std::optional<NomeArquivo> bruto = LeNivelBruto(nome, nomeBanco))
            tomados.insert(bruto->momento);
    QDateTime momento = NoMinuto(agora);
    while (tomados.count(momento) > 0)
        momento = momento.addSecs(60);
    return momento;
}

ResultadoPonto FazPontoDeRecuperacao(const PedidoPonto& p)
{
    ResultadoPonto r;
    const auto falha = [&r](Falha motivo) {
        r.falha = std::move(motivo);
        r.arquivo.clear();
        r.abaixo.clear();
        r.feito.bytes = -1;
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
    const CadeiaRegistrada cadeiaAtual = guardada.le();
    ApagaSobrasDePontos(p.pastaNiveis, p.pastaDestino, banco, cadeiaAtual.nivelZero);

    // The name's minute, once it has come. Waiting for it is sounder than a
    // name of another form for a second point of one minute: every name
    // already stored on disks and servers stays what every reader parses, and
    // a name never stands for a moment after the copy was made (a copy named
    // after its upload reads as someone else's).
    const QDateTime momento = MomentoDoPonto(p.agora, banco, p.pastaNiveis, p.pastaDestino);
    if (momento > NoMinuto(p.agora)) {
        p.progresso.etapa(QStringLiteral("Aguardando o minuto %1 para o nome do ponto").arg(momento.toString(QStringLiteral("HH:mm"))));
        AguardaOMomento(p.agora, momento, p.relogio ? *p.relogio : RelogioReal());
    }

    const ProximoNivel proximo = NivelDoProximoPonto(cadeiaAtual, banco, p.pastaNiveis, p.pastaDestino);
    const int nivel = proximo.nivel;
    r.feito.nivel = nivel;
    Acrescenta(r.nota, proximo.nota);

    QDateTime cadeia = momento;
    if (nivel > 0)
        cadeia = LeNivelBruto(cadeiaAtual.nivelZero, banco)->momento;
    r.cadeia = cadeia;
    const QString nomeArquivo = NomePontoDeRecuperacao(banco, momento, nivel, cadeia);
    const QString bruto = niveis.filePath(nomeArquivo.chopped(Zip.size()));
    const QString arquivoZip = destino.filePath(nomeArquivo);
    QStringList cadeiaDoPonto;
    if (nivel > 0)
        cadeiaDoPonto << niveis.filePath(cadeiaAtual.nivelZero);
    cadeiaDoPonto << bruto;

    // From here until the new level 0's archive is read back and recorded, the
    // database's history holds a level 0 that no kept archive matches: a run
    // killed meanwhile (in nbackup, the proof or the packing) must leave a
    // chain the next run will not continue.
    if (nivel == 0 && !cadeiaAtual.vazia())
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

    p.progresso.etapa(QStringLiteral("Compactando ponto de recuperação..."));
    // The level 0 stays raw for the proofs of its chain's levels 1. Neither
    // ever takes a name that holds something already.
    const Resultado<> compactado = nivel == 0 ? CompactaMantendo(bruto, arquivoZip, p.senhaZip)
                                              : CompactaNovo(bruto, arquivoZip, p.senhaZip);
    if (!compactado) {
        QFile::remove(bruto);
        // A level 0 with no archive would leave every level 1 of its chain
        // with nothing to be restored on: the next run opens a new chain.
        if (nivel == 0)
            (void)guardada.grava({});
        return falha(compactado.falha());
    }
    const Resultado<MarcaArquivo> conferido = ConfereArquivo(arquivoZip, p.senhaZip);
    if (!conferido) {
        QFile::remove(arquivoZip);
        QFile::remove(bruto);
        if (nivel == 0)
            (void)guardada.grava({});
        return falha(conferido.falha());
    }
    if (nivel == 0) {
        const QString nomeBruto = QFileInfo(bruto).fileName();
        if (const Resultado<> gravada = guardada.grava({nomeBruto, *conferido}); !gravada) {
            QFile::remove(arquivoZip);
            QFile::remove(bruto);
            return falha(PontoFalhou(QStringLiteral("estado da cadeia de pontos não gravado"), gravada.falha()));
        }
        if (!cadeiaAtual.vazia() && cadeiaAtual.nivelZero != nomeBruto)
            QFile::remove(niveis.filePath(cadeiaAtual.nivelZero));
    } else {
        r.abaixo << destino.filePath(cadeiaAtual.nivelZero + Zip);
    }

    PodaPontosDoBanco(p.pastaDestino, banco, p.manterPontos, momento, nomeArquivo);
    r.arquivo = arquivoZip;
    r.feito.bytes = conferido->bytes;
    return r;
}
