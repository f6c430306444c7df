/*
 * Restores a database from the first of several candidate copies of a backup that survives a full
 * proof: the copy is unpacked and gbak restores it into the scratch database.
 * `RestauraPrimeiraQueProva` hands `RestauraDe` a `FonteRestauracao`, and that source's `prepara`
 * loop does all the trying. `prepara` must run first, because it fills the shared `Estado` that
 * `prova` and `porCima` later read. Each failed copy is recorded as a `CopiaPulada`. Fetched
 * archives are removed by the `Descarta` guards however the function returns.
 */
#include "restauracao/RestauracaoCandidatas.h"

#include "plataforma/Interrupcao.h"
#include "restauracao/GuardaRestauracao.h"
#include "restauracao/PassosRestauracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

void Etapa(const PedidoRestauracao& p, const QString& texto)
{
    if (p.etapa)
        p.etapa(texto);
}

// A wrong or missing password both mean the archive could not be opened, so either one triggers
// the same-password check in the loop.
bool SenhaNaoAbre(EstadoZip estado) { return estado == EstadoZip::SenhaErrada || estado == EstadoZip::SemSenha; }

// The copy's archive unpacked into the scratch folder: the backup's path, or
// the failure told into `r`.
QString Desempacota(const PedidoRestauracao& p, const ArquivoVisto& copia, const QString& pastaLocal,
                    const ArquivoBuscado& jaBuscada, ListaDestinos& destinos, SaidaProgresso& progresso, CopiaProvada& r)
{
    // Records the copy as passed over and returns an empty path, which `ProvaCopia` reads as
    // failure.
    const auto falha = [&](const QString& motivo, const QString& causa) {
        r.pulada = {copia, motivo, causa};
        return QString();
    };
    QString zip;
    QString buscado;
    // There are three sources: a folder copy verified in place, a copy fetched before the call, or
    // a copy fetched and verified now. `buscado` stays empty for the folder copy, so its archive
    // is never discarded.
    if (copia.origem == QLatin1String(OrigemLocal)) {
        zip = QDir(pastaLocal).filePath(copia.nome.nome);
        Etapa(p, QStringLiteral("[ Verificando %1 ]").arg(copia.nome.nome));
        const VerificacaoZip v = VerificaArquivoNosso(zip, copia.nome.nome, p.senhaZip, p.origemSenhaZip);
        if (v.estado != EstadoZip::Integro) {
            r.estado = v.estado;
            return falha(v.motivo, CausaDaVerificacao(v));
        }
    } else if (jaBuscada.ok) {
        zip = buscado = jaBuscada.arquivo;
    } else {
        const ArquivoBuscado b = BuscaEVerifica(
            destinos, {copia, PastaDaRestauracao(p.pastaPrograma, p.bancoConfigurado), p.senhaZip, p.origemSenhaZip},
            progresso);
        if (!b.ok) {
            // Only a read failure carries the archive's state. Any other fetch failure reports
            // `Integro`, so `SenhaNaoAbre` is false for it. A `Pasta` failure stops the whole
            // loop, since no other copy can be fetched either.
            r.estado = b.falha == FalhaBusca::Leitura ? b.estado : EstadoZip::Integro;
            r.pararAqui = b.falha == FalhaBusca::Pasta;
            return falha(b.motivo, b.causa);
        }
        zip = buscado = b.arquivo;
    }
    // The fetched archive is a whole copy of the database: gone once unpacked.
    struct Descarta {
        QString arquivo;
        // Runs on every return below, including a failed extraction, so the fetched archive never
        // outlives this call.
        ~Descarta() { DescartaBuscado(arquivo); }
    } descarta{buscado};
    const QString pasta = PastaRestaura(p);
    QDir().mkpath(pasta);
    // The folder is cleared before extracting, so the one-file check counts only this archive's
    // contents.
    LimpaPasta(pasta);
    Etapa(p, QStringLiteral("[ Descompactando arquivo ]"));
    const Extracao extracao = ExtraiArquivo(zip, pasta, p.senhaZip, p.origemSenhaZip, copia.nome.nome);
    // The archive must yield exactly one file. Zero or two files fails with the "não contém um só
    // backup" reason.
    if (!extracao.erro.isEmpty() || extracao.arquivos.size() != 1) {
        LimpaPasta(pasta);
        const QString motivo = !extracao.erro.isEmpty()
            ? extracao.erro
            : QStringLiteral("O arquivo %1 não contém um só backup.").arg(copia.nome.nome);
        return falha(motivo, motivo);
    }
    return extracao.arquivos.first();
}

QString Ponto(QString texto)
{
    if (!texto.endsWith(QLatin1Char('.')))
        texto += QLatin1Char('.');
    return texto;
}

}  // namespace

QString TextoDasPuladas(const QList<CopiaPulada>& puladas)
{
    if (puladas.isEmpty())
        return {};
    QString texto = QStringLiteral("Cópias passadas antes da restaurada:");
    for (const CopiaPulada& c : puladas)
        texto += QStringLiteral("\n  ") + TextoDaPulada(c);
    return texto;
}

CopiaProvada ProvaCopia(const PedidoRestauracao& p, const ArquivoVisto& copia, const QString& pastaLocal,
                        const ArquivoBuscado& jaBuscada, GuardaRestauracao& guarda, const QString& provisorio,
                        ListaDestinos& destinos, SaidaProgresso& progresso)
{
    CopiaProvada r;
    const QString backup = Desempacota(p, copia, pastaLocal, jaBuscada, destinos, progresso, r);
    if (backup.isEmpty())
        return r;
    Etapa(p, QStringLiteral("[ Validando backup ]"));
    // The guard is told before gbak touches `provisorio`. If it refuses, no later copy could
    // proceed either, so the loop stops here.
    if (const Resultado<> anotado = guarda.provando(provisorio); !anotado) {
        QFile::remove(backup);
        r.pulada = {copia, anotado.falha().texto(), anotado.falha().texto()};
        r.pararAqui = true;
        return r;
    }
    ExecucaoJulgada prova;
    {
        // Only the gbak run can be interrupted.
        const EsperaInterrompivel podeParar;
        prova = ExecutaRestauracao(p, backup, provisorio);
    }
    if (prova.ok) {
        r.ok = true;
        r.backup = backup;
        r.relatorio = prova.relatorio;
        return r;
    }
    // A failed proof leaves neither the unpacked backup nor the scratch database behind, so the
    // next candidate starts clean.
    QFile::remove(backup);
    (void)RemoveProvisorio(p, provisorio, ServidorLocal(p.host));
    r.pulada = {copia, QStringLiteral("O backup %1 não pôde ser restaurado: %2").arg(copia.nome.nome, prova.motivo),
                QStringLiteral("o gbak não o restaurou (%1)").arg(prova.motivo)};
    return r;
}

// Compares names only. Another candidate with the same file name is worth a try under the same
// password.
bool TentaAposSenhaRecusada(const QList<ArquivoVisto>& resto, const ArquivoVisto& recusada)
{
    return std::any_of(resto.begin(), resto.end(), [&](const ArquivoVisto& a) { return a.nome.nome == recusada.nome.nome; });
}

RestauracaoCandidatas RestauraPrimeiraQueProva(const PedidoRestauracao& p, const PedidoCandidatas& pedido,
                                               ListaDestinos& destinos, SaidaProgresso& progresso)
{
    RestauracaoCandidatas r;
    // What the source keeps between its steps: the backup proven, its gbak run.
    struct Estado {
        QString backup;
        ExecucaoJulgada prova;
    };
    // Shared so that the `prova` and `porCima` lambdas, which capture it by value, see what
    // `prepara` stored.
    const auto estado = std::make_shared<Estado>();
    // The first copy fetched before the question is this restore's to remove,
    // whether or not it is ever tried.
    struct Descarta {
        QString arquivo;
        ~Descarta() { DescartaBuscado(arquivo); }
    } descarta{pedido.buscada.ok ? pedido.buscada.arquivo : QString()};

    FonteRestauracao fonte;
    fonte.prepara = [&](GuardaRestauracao& guarda, const QString& provisorio) -> Resultado<> {
        // Only the first candidate can use the copy fetched earlier. Every later one gets an empty
        // `ArquivoBuscado` and is fetched inside `ProvaCopia`.
        for (int i = 0; i < pedido.candidatas.size(); ++i) {
            if (SinalRecebido() != 0)
                return Falha{QStringLiteral("Restauração interrompida pelo sinal %1.").arg(NomeDoSinal(SinalRecebido()))};
            const ArquivoVisto& copia = pedido.candidatas.at(i);
            const auto resto = pedido.candidatas.mid(i + 1);
            const CopiaProvada provada = ProvaCopia(p, copia, pedido.pastaLocal, i == 0 ? pedido.buscada : ArquivoBuscado{},
                                                    guarda, provisorio, destinos, progresso);
            if (provada.ok) {
                estado->backup = provada.backup;
                estado->prova = {true, provada.relatorio, {}};
                r.restaurada = copia;
                return {};
            }
            r.puladas.append(provada.pulada);
            // A signal that arrives during the proof ends the loop before the next copy is
            // fetched.
            if (SinalRecebido() != 0)
                return Falha{QStringLiteral("Restauração interrompida pelo sinal %1.").arg(NomeDoSinal(SinalRecebido()))};
            if (provada.pararAqui)
                return Falha{Ponto(provada.pulada.motivo) + QStringLiteral(" A base de dados não foi alterada.")};
            // For example, with three candidates, a refused password on the first and no later one
            // of the same name, the loop stops with "As outras 2 cópias não foram tentadas".
            if (SenhaNaoAbre(provada.estado) && !TentaAposSenhaRecusada(resto, copia)) {
                QString motivo = Ponto(provada.pulada.motivo);
                if (!resto.isEmpty())
                    motivo += QStringLiteral(" As outras %1 cópias não foram tentadas: a mesma senha não abriria "
                                             "nenhuma delas.")
                                  .arg(resto.size());
                return Falha{motivo + QStringLiteral(" A base de dados não foi alterada.")};
            }
            if (!resto.isEmpty())
                Etapa(p, TextoDaPulada(r.puladas.last()) + QStringLiteral("; tentando a próxima"));
        }
        // A single skipped copy gives its own reason as one sentence. Several are listed one per
        // line under a count.
        if (r.puladas.size() == 1)
            return Falha{Ponto(r.puladas.first().motivo) + QStringLiteral(" A base de dados não foi alterada.")};
        QString motivo = QStringLiteral("Nenhuma das %1 cópias tentadas restaurou a base:").arg(r.puladas.size());
        for (const CopiaPulada& c : std::as_const(r.puladas))
            motivo += QStringLiteral("\n") + TextoDaPulada(c);
        return Falha{motivo + QStringLiteral("\nA base de dados não foi alterada.")};
    };
    // Already restored into the scratch database and judged: only the copy of
    // the database runs beside it now.
    fonte.prova = [estado](const QString&) { return estado->prova; };
    fonte.porCima = [&p, estado](const QString& banco) { return ExecutaRestauracao(p, estado->backup, banco); };
    fonte.etapaProva = QStringLiteral("[ Backup provado ]");
    // With no candidates, `RestauraDe` is never called, so `prepara` never runs and nothing is
    // locked or touched.
    if (pedido.candidatas.isEmpty()) {
        const QString texto = QStringLiteral("Nenhuma cópia a restaurar. A base de dados não foi alterada.");
        r.resultado = ResultadoRestauracao{Falha{texto}, Linha(texto), {}};
        return r;
    }
    r.resultado = RestauraDe(p, fonte);
    if (r.resultado.restaurado()) {
        // Copies passed over are reported ahead of the restore's own notes and report, but only
        // when the restore succeeded.
        if (const QString puladas = TextoDasPuladas(r.puladas); !puladas.isEmpty()) {
            r.resultado.notas.prepend(puladas);
            r.resultado.relatorio = Linha(puladas) + r.resultado.relatorio;
        }
    } else {
        // `prepara` may have named a copy before a later step of `RestauraDe` failed. Clearing it
        // keeps `restaurada` set only when the database really came from it.
        r.restaurada.reset();
    }
    return r;
}
