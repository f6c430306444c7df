/*
 * Plans and carries out the repair of a versioned bucket's names. PlanejaReparo lists the
 * destination once and groups the versions of full archives and recovery points by name. It asks
 * NossasEmOrdem which versions are this program's and in which order, then fetches and verifies
 * candidates with RecusaDaVersao until one passes, changing nothing on the server. ExecutaReparo
 * takes that plan, removes markers and makes the server-side copies through the S3 calls, and
 * writes the updated RegistroVersoes once at the end. TextoDoPlano and TextoDoReparo turn a name's
 * plan and its outcome into the lines shown.
 */
#include "provas/ReparoVersoes.h"

#include "arquivos/ArquivoZip.h"
#include "restauracao/CopiasNossas.h"
#include "destinos/s3/VersoesS3.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>

namespace {

// The versions of one name that are this program's, in the order the repair
// tries them: the one rule of which copies are ours and in which order a
// restore tries them (CopiasNossas), so that the repair brings back what a
// restore would take.
QList<ArquivoNoDestino> NossasEmOrdem(const QList<ArquivoNoDestino>& versoes, const QString& origem,
                                      const std::optional<RegistroVersoes>& registro, const QDateTime& agora)
{
    // Each version becomes an ArquivoVisto under the destination's name as its origin, so the
    // record inserted below must be keyed by that same name to be found.
    QList<ArquivoVisto> vistas;
    for (const ArquivoNoDestino& a : versoes)
        vistas.append({origem, a.nome, a.tamanho, a.versao});
    ContextoCopias contexto{agora};
    if (registro)
        contexto.registros.insert(origem, *registro);
    QList<ArquivoNoDestino> nossas;
    // JulgaCopias' order of candidatas is kept as it is: it is the order in which the caller tries
    // them.
    for (const ArquivoVisto& v : JulgaCopias(vistas, contexto).candidatas)
        nossas.append({v.nome, v.tamanho, v.versao});
    return nossas;
}

bool Nossa(const ArquivoNoDestino& a, const QList<ArquivoNoDestino>& nossas)
{
    // Compares version ids only; every list compared here belongs to one name.
    return std::any_of(nossas.cbegin(), nossas.cend(), [&](const ArquivoNoDestino& n) { return n.versao.id == a.versao.id; });
}

// The version fetched into `pasta` and read whole as a restore would take it:
// why it cannot be, or nothing.
std::optional<QString> RecusaDaVersao(const PedidoReparo& p, const ArquivoNoDestino& a, const QString& pasta)
{
    const QString local = pasta + QLatin1Char('/') + a.nome.nome;
    // The version is fetched under its plain name into the scratch folder; versions of one name
    // are tried one after the other, so each fetch reuses the same path.
    const ResultadoTransferencia buscou = p.destino.busca(a.remoto(), local, {});
    if (!buscou) {
        // A failed fetch may leave a partial file, and the next candidate would otherwise be
        // fetched over it.
        QFile::remove(local);
        return QStringLiteral("não foi possível buscá-la: ") + buscou.falha().texto();
    }
    const VerificacaoZip v = VerificaArquivoNosso(local, a.nome.nome, p.senhaZip);
    QFile::remove(local);
    if (v.estado != EstadoZip::Integro)
        return v.causa.isEmpty() ? v.motivo : v.causa;
    return std::nullopt;
}

QString Quando(const QDateTime& momento)
{
    // A version whose write time is unknown is printed as text rather than as an empty date.
    return momento.isValid() ? momento.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("dd/MM/yyyy HH:mm 'UTC'"))
                             : QStringLiteral("data desconhecida");
}

QString Contagem(qsizetype n, const char* uma, const char* varias)
{
    // Only exactly 1 takes the singular; 0 and 2 both take the plural.
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? uma : varias);
}

}  // namespace

int PlanoReparo::aReparar() const
{
    return int(std::count_if(nomes.cbegin(), nomes.cend(), [](const PlanoDoNome& n) { return n.estado == EstadoDoNome::AReparar; }));
}

PlanoReparo PlanejaReparo(const PedidoReparo& p)
{
    PlanoReparo plano;
    const ListagemDestino lista = p.destino.lista();
    // On a listing failure the plan carries only this failure and no names, so aReparar() gives 0.
    plano.listagem = lista.resultado;
    if (!lista.resultado)
        return plano;
    plano.registro = p.gravadas.le(p.destino.identidade());

    QStringList nomes;
    QHash<QString, QList<ArquivoNoDestino>> versoesPorNome;
    // Names keep the order in which the listing first shows them; a name can appear among both
    // archives and points, and all its versions are gathered under one entry.
    for (const QList<ArquivoNoDestino>* copias : {&lista.arquivos, &lista.pontos})
        for (const ArquivoNoDestino& a : *copias) {
            if (!versoesPorNome.contains(a.nome.nome))
                nomes << a.nome.nome;
            versoesPorNome[a.nome.nome] << a;
        }
    // Newest name first by the moment of its first listed version; stable, so names with equal
    // moments keep their listing order.
    std::stable_sort(nomes.begin(), nomes.end(), [&](const QString& a, const QString& b) {
        return versoesPorNome[a].first().nome.momento > versoesPorNome[b].first().nome.momento;
    });

    // One scratch folder serves the whole plan and is removed with its contents when the function
    // returns. If it cannot be made, each candidate is refused below with that reason instead of
    // being fetched.
    QTemporaryDir scratch(QDir(p.pastaTemporaria).filePath(QStringLiteral("reparo-XXXXXX")));
    for (const QString& nome : std::as_const(nomes)) {
        // Newest stored first, as the listing gives them.
        QList<ArquivoNoDestino> versoes = versoesPorNome[nome];
        // Orders by the server's write time, newest first; the stable sort keeps the listing's
        // order among equal times.
        std::stable_sort(versoes.begin(), versoes.end(),
                         [](const ArquivoNoDestino& a, const ArquivoNoDestino& b) { return a.versao.gravadaEm > b.versao.gravadaEm; });
        const QList<ArquivoNoDestino> nossas = NossasEmOrdem(versoes, p.destino.nome(), plano.registro, p.agora);
        PlanoDoNome n;
        n.nome = nome;
        // The current object is the newest version, unless a marker lies over it.
        const ArquivoNoDestino& atual = versoes.first();
        // Nothing is fetched for a name that is already fine. A current version of ours that is
        // hidden by a marker falls through, is verified like any candidate, and only has its
        // markers removed.
        if (!atual.versao.oculta && Nossa(atual, nossas)) {
            n.escolhida = atual;
            plano.nomes << n;
            continue;
        }
        n.estado = EstadoDoNome::SemVersaoIntegra;
        // Candidates are tried in the order NossasEmOrdem gives; the first that passes stops the
        // loop, and each refusal is kept for the plan's text. With no versions of ours, the name
        // stays SemVersaoIntegra with no refusals.
        for (const ArquivoNoDestino& candidata : nossas) {
            if (!scratch.isValid()) {
                n.recusadas << QStringLiteral("versão %1: a pasta temporária %2 não pôde ser criada").arg(candidata.versao.id, p.pastaTemporaria);
                continue;
            }
            if (const std::optional<QString> recusa = RecusaDaVersao(p, candidata, scratch.path())) {
                n.recusadas << QStringLiteral("versão %1: %2").arg(candidata.versao.id, *recusa);
                continue;
            }
            n.estado = EstadoDoNome::AReparar;
            n.escolhida = candidata;
            break;
        }
        if (n.estado == EstadoDoNome::AReparar) {
            const QDateTime desde = n.escolhida.versao.gravadaEm;
            // Markers of this name written at or after the chosen version, or where either time is
            // unknown, are taken to lie over it.
            for (const MarcaRemocao& m : lista.marcas)
                if (m.nome == nome && (!desde.isValid() || !m.quando.isValid() || m.quando >= desde))
                    n.marcas << m;
            // Example: versions sorted as [X written by someone else, Y ours but refused, Z ours
            // and chosen]. X and Y lie over Z, so copiar is set and superadas holds only X's id.
            // When the chosen version is the first, the loop stops at once and nothing is copied.
            for (const ArquivoNoDestino& a : versoes) {
                if (a.versao.id == n.escolhida.versao.id)
                    break;  // the rest lies under it
                n.copiar = true;
                if (!Nossa(a, nossas))
                    n.superadas << a.versao.id;
            }
        }
        plano.nomes << n;
    }
    return plano;
}

QList<ReparoDoNome> ExecutaReparo(const PedidoReparo& p, const PlanoReparo& plano)
{
    QList<ReparoDoNome> feitos;
    // Read again: a run between the plan and now added its upload to it.
    RegistroVersoes registro = p.gravadas.le(p.destino.identidade()).value_or(plano.registro.value_or(RegistroVersoes{}));
    for (const PlanoDoNome& n : plano.nomes) {
        if (n.estado != EstadoDoNome::AReparar)
            continue;
        ReparoDoNome r;
        r.nome = n.nome;
        // Markers are removed one at a time. The first failure stops that name's markers and skips
        // its copy; the markers already removed stay removed and leave the record.
        for (const MarcaRemocao& m : n.marcas) {
            if (const ResultadoTransferencia apagou = ApagaMarcaS3(p.conta, n.nome, m.versao); !apagou) {
                r.falha = apagou.falha();
                break;
            }
            ++r.marcasRemovidas;
            registro.marcas.removeAll(MarcaAceita{m.nome, m.versao});
        }
        if (!r.falha && n.copiar) {
            // The server's new version is recorded as this program's with its etag, and each
            // superseded id is added only once.
            if (const ResultadoTransferencia copiou = CopiaVersaoS3(p.conta, n.nome, n.escolhida.versao.id); copiou) {
                r.novaVersao = copiou->versao;
                registro.versoes.append({n.nome, copiou->versao, copiou->etag});
                for (const QString& alheia : n.superadas)
                    if (!registro.superadas.contains(VersaoSuperada{n.nome, alheia}))
                        registro.superadas.append({n.nome, alheia});
            } else {
                r.falha = copiou.falha();
            }
        }
        // Verified whole and made current: this program's from now on, whatever
        // the record said of it before.
        const VersaoGravada escolhida{n.nome, n.escolhida.versao.id, n.escolhida.versao.etag};
        // Added for every name attempted, whatever r.falha holds; the contains check keeps it from
        // appearing twice.
        if (!registro.versoes.contains(escolhida))
            registro.versoes.append(escolhida);
        feitos << r;
    }
    // The record is written once and only when some name was attempted. If that write fails, every
    // name that otherwise succeeded gets a failure saying the server changes stand but the record
    // does not.
    if (!feitos.isEmpty())
        if (const Resultado<> gravou = p.gravadas.grava(p.destino.identidade(), registro); !gravou)
            for (ReparoDoNome& r : feitos)
                if (!r.falha)
                    r.falha = Falha{QStringLiteral("feito no servidor, mas o registro do que este programa gravou não foi "
                                                   "atualizado (%1): a próxima execução pode alarmar")
                                        .arg(gravou.falha().texto())};
    return feitos;
}

QString TextoDoPlano(const PlanoDoNome& n)
{
    // One sentence per state, in the shapes listed beside the declaration.
    switch (n.estado) {
    case EstadoDoNome::Integro:
        return QStringLiteral("%1: íntegro (a versão %2 é a atual)").arg(n.nome, n.escolhida.versao.id);
    case EstadoDoNome::AReparar: {
        QString texto = QStringLiteral("%1: a versão %2 (gravada em %3) volta a ser a atual")
                            .arg(n.nome, n.escolhida.versao.id, Quando(n.escolhida.versao.gravadaEm));
        if (!n.marcas.isEmpty())
            texto += QStringLiteral("; ") + Contagem(n.marcas.size(), "marca de remoção a remover", "marcas de remoção a remover");
        if (n.copiar)
            texto += n.superadas.isEmpty()
                ? QStringLiteral("; cópia no servidor sobre as versões mais novas")
                : QStringLiteral("; cópia no servidor sobre ")
                    + Contagem(n.superadas.size(), "versão que este programa não gravou", "versões que este programa não gravou");
        return texto;
    }
    case EstadoDoNome::SemVersaoIntegra: {
        QString texto = QStringLiteral("%1: nenhuma versão íntegra gravada por este programa; nada será mudado").arg(n.nome);
        if (!n.recusadas.isEmpty())
            texto += QStringLiteral(" (") + n.recusadas.join(QStringLiteral("; ")) + QLatin1Char(')');
        return texto;
    }
    }
    // Reached only for a value outside the three states.
    return n.nome;
}

QString TextoDoReparo(const PlanoDoNome& n, const ReparoDoNome& r)
{
    if (r.falha)
        return QStringLiteral("%1: reparo falhou: %2").arg(n.nome, r.falha->texto());
    QStringList feito;
    // novaVersao stays empty when no copy was made, so only what actually happened is listed.
    if (!r.novaVersao.isEmpty())
        feito << QStringLiteral("cópia no servidor: versão %1").arg(r.novaVersao);
    if (r.marcasRemovidas > 0)
        feito << Contagem(r.marcasRemovidas, "marca de remoção removida", "marcas de remoção removidas");
    return QStringLiteral("%1: reparado: a versão %2 é a atual de novo (%3)").arg(n.nome, n.escolhida.versao.id, feito.join(QStringLiteral("; ")));
}
