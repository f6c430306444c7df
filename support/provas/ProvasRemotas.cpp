/*
 * Chooses which off-site copies a run proves and keeps the memory of past proofs. ProvaDestinos
 * walks the destinations in order and asks ProvaDestino about each one. ProvaDestino checks
 * whether the place is due, lists it, picks the copies with CopiasAProvar, proves each with
 * ProvaCopiaRemota and writes the updated ProvasDoDestino back through p.guardadas. The helpers in
 * the anonymous namespace read and edit the list of ProvaDeCopia records, where a copy is
 * identified by its name and version id together.
 */
#include "provas/ProvasRemotas.h"

#include "destinos/ListagemUnica.h"
#include "plataforma/ErroPadrao.h"
#include "provas/ProvaRemota.h"
#include "progresso/SaidaProgresso.h"

#include <algorithm>

namespace {

// Both name and version id must match, so a new version uploaded under an old name counts as a
// copy never proven.
bool MesmaCopia(const ArquivoNoDestino& a, const ProvaDeCopia& p) { return a.nome.nome == p.nome && a.versao.id == p.versao; }

// When `copia` last passed a proof; invalid when never.
QDateTime UltimaProvaDe(const ArquivoNoDestino& copia, const QList<ProvaDeCopia>& provadas)
{
    // The first matching record wins; Renova keeps at most one record per copy, so there is no
    // other to find.
    for (const ProvaDeCopia& p : provadas)
        if (MesmaCopia(copia, p))
            return p.quando;
    return {};
}

// The records of the copies the listing still shows: the others are gone.
QList<ProvaDeCopia> AindaGuardadas(const QList<ProvaDeCopia>& provadas, const QList<ArquivoNoDestino>& arquivos)
{
    QList<ProvaDeCopia> ficam;
    for (const ProvaDeCopia& p : provadas)
        if (std::any_of(arquivos.cbegin(), arquivos.cend(), [&](const ArquivoNoDestino& a) { return MesmaCopia(a, p); }))
            ficam.append(p);
    return ficam;
}

void Renova(QList<ProvaDeCopia>& provadas, const ArquivoNoDestino& copia, const QDateTime& quando)
{
    // Removing before appending keeps one record per copy, holding its latest passing moment.
    provadas.removeIf([&](const ProvaDeCopia& p) { return MesmaCopia(copia, p); });
    provadas.append({copia.nome.nome, copia.versao.id, quando});
}

}

QList<ArquivoNoDestino> CopiasAProvar(const QList<ArquivoNoDestino>& arquivos, const QList<ProvaDeCopia>& provadas,
                                      const QDateTime& agora, int dias)
{
    if (arquivos.isEmpty())
        return {};
    // The newest copy is always read, even when it passed recently; an empty listing has already
    // been answered with an empty list.
    QList<ArquivoNoDestino> copias{arquivos.first()};
    // From the oldest copy up, the one whose last proof lies furthest back (never
    // is furthest): each proof takes the next in turn, so none waits for ever
    // behind the oldest.
    std::optional<qsizetype> escolhida;
    QDateTime escolhidaEm;
    // Stops before index 0, the newest, which is already taken. Walking from the oldest end with a
    // strict comparison below means that, among equal moments, the older copy found first stays
    // chosen.
    for (qsizetype i = arquivos.size() - 1; i > 0; --i) {
        const QDateTime ultima = UltimaProvaDe(arquivos[i], provadas);
        if (!ProvaVencida(ultima, agora, dias))
            continue;
        // Once the chosen copy's moment is invalid (no proof recorded), nothing replaces it.
        // Example: listing [A, B, C, D], with C last proven 50 days back and B 40 days back, both
        // due: C is taken first, B's later moment is not earlier, and the result is [A, C].
        if (!escolhida || (escolhidaEm.isValid() && (!ultima.isValid() || ultima < escolhidaEm))) {
            escolhida = i;
            escolhidaEm = ultima;
        }
    }
    if (escolhida)
        copias.append(arquivos[*escolhida]);
    return copias;
}

std::optional<StatusProva> ProvaDestino(ListagemUnica& d, const PedidoProvas& p)
{
    Destino& destino = d.destino();
    const QString nome = destino.nome();
    const QString identidade = destino.identidade();
    const ProvasDoDestino guardadas = p.guardadas.le(identidade);
    // The place as a whole is not due: no status at all for this destination.
    if (!ProvaVencida(guardadas.ultima, p.agora, p.dias))
        return std::nullopt;
    const ListagemDestino& lista = d.lista();
    // A destination that cannot list at all gives no status; any other listing failure is reported
    // below.
    if (!lista.resultado && lista.resultado.falha().tipo == TipoFalha::NaoSuportado)
        return std::nullopt;
    p.progresso.etapa(QStringLiteral("Provando cópia externa ") + nome);
    if (!lista.resultado)
        return StatusProva{nome, lista.resultado.falha().vazio() ? Falha{QStringLiteral("a listagem do servidor falhou")}
                                                                 : lista.resultado.falha()};

    // Starts from the stored place moment, and drops the records of copies the listing no longer
    // shows.
    ProvasDoDestino novas{guardadas.ultima, AindaGuardadas(guardadas.copias, lista.arquivos)};
    QStringList falhas;
    // An empty listing counts as a failure, so the place's moment is not renewed and it stays due.
    if (lista.arquivos.isEmpty())
        falhas << QStringLiteral("nenhum arquivo deste banco no servidor");
    for (const ArquivoNoDestino& copia : CopiasAProvar(lista.arquivos, guardadas.copias, p.agora, p.dias)) {
        const Resultado<> prova =
            ProvaCopiaRemota({destino, copia, p.papeis, p.servidor, p.senhaZip, p.restaura, p.progresso});
        if (prova)
            Renova(novas.copias, copia, p.agora);
        else
            falhas << prova.falha().texto();
    }
    // The place's moment moves only when every copy read passed; each copy that passed was already
    // renewed on its own.
    if (falhas.isEmpty())
        novas.ultima = p.agora;
    // The proof stands even when what it learnt cannot be kept: the next run only
    // proves again.
    if (const Resultado<> gravou = p.guardadas.grava(identidade, novas); !gravou)
        EscreveLinhaNoErroPadrao(gravou.falha().texto());
    // The status is built only after the record is written, and a write failure never changes it.
    if (falhas.isEmpty())
        return StatusProva{nome, std::nullopt};
    return StatusProva{nome, Falha{falhas.join(QStringLiteral("; "))}};
}

QList<StatusProva> ProvaDestinos(const PedidoProvas& p)
{
    QList<StatusProva> provas;
    for (ListagemUnica& destino : p.destinos)
        if (const std::optional<StatusProva> prova = ProvaDestino(destino, p))
            provas.append(*prova);
    return provas;
}
