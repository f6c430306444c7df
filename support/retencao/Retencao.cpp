#include "retencao/Retencao.h"

#include "arquivos/NomeArquivo.h"
#include "retencao/PontosAApagar.h"

#include <QMap>

#include <algorithm>

RegraRetencao RegraDoServidor(RegraRetencao doBanco, int copias, const QString& enviado)
{
    doBanco.copias = copias;
    doBanco.enviado = enviado;
    // ManterPontos counts from the moment of the run that prunes, on the local
    // clock the names' moments are written in.
    doBanco.agora = QDateTime::currentDateTime();
    return doBanco;
}

bool RegraRetencao::mantemTodos() const
{
    if (!politica().mantemTodos())
        return false;
    const auto lido = LeNomeArquivo(enviado, nomeBanco, Qt::CaseSensitive);
    return horasPontos <= 0 || !lido || !lido->ponto();
}

namespace {

// The same copy: the same name, and the same version where the store names one.
bool MesmaCopia(const ArquivoRemoto& a, const ArquivoRemoto& b) { return a.nome == b.nome && a.versao.id == b.versao.id; }

// A copy as the pruning's failure names it.
QString NomeDaCopia(const ArquivoRemoto& a)
{
    return a.versao.id.isEmpty() ? a.nome : QStringLiteral("%1 (versão %2)").arg(a.nome, a.versao.id);
}

}  // namespace

QList<ArquivoRemoto> CopiasAApagar(const QList<ArquivoRemoto>& arquivos, const RegraRetencao& regra)
{
    // Each name once: its versions are judged together, by the moment it names.
    QStringList nomes;
    for (const ArquivoRemoto& a : arquivos)
        if (!nomes.contains(a.nome))
            nomes << a.nome;
    QStringList apagar;
    // A name the run did not make gives no moment to compare: no partial upload
    // is taken for an earlier one's.
    const auto enviado = LeNomeArquivo(regra.enviado, regra.nomeBanco, Qt::CaseSensitive);
    if (enviado)
        for (const QString& nome : nomes) {
            const auto lido = LeNomeArquivo(nome, regra.nomeBanco, Qt::CaseSensitive);
            if (lido && lido->parcial && nome != NomeParcial(regra.enviado) && lido->momento <= enviado->momento)
                apagar << nome;
        }
    const PoliticaRetencao politica = regra.politica();
    if (!politica.mantemTodos()) {
        // The archive just sent takes its place first whatever the dates of the
        // others, and whether or not the listing shows it yet. A point just sent
        // is no archive: the newest `copias` archives stay around it.
        std::optional<NomeArquivo> daExecucao = NomeArquivo{regra.enviado, regra.nomeBanco, {}};
        if (enviado && !enviado->parcial)
            daExecucao = *enviado;
        if (enviado && enviado->ponto())
            daExecucao.reset();
        for (const DecisaoRetencao& d :
             AplicaPolitica(ArquivosDoBancoEm(nomes, regra.nomeBanco, Qt::CaseSensitive), politica, daExecucao))
            if (!d.motivos.mantido())
                apagar << d.arquivo.nome;
    }
    // Newest first: a pruning cut short leaves each chain restorable up to its
    // newest point still there, never a level without its level 0.
    const QList<NomeArquivo> pontos = PontosAApagar(PontosDoBancoEm(nomes, regra.nomeBanco, Qt::CaseSensitive),
                                                    regra.horasPontos, regra.agora, regra.enviado);
    for (auto p = pontos.crbegin(); p != pontos.crend(); ++p)
        apagar << p->nome;
    QList<ArquivoRemoto> copias;
    for (const QString& nome : apagar)
        for (const ArquivoRemoto& a : arquivos)
            if (a.nome == nome
                && std::none_of(copias.cbegin(), copias.cend(), [&](const ArquivoRemoto& c) { return MesmaCopia(a, c); }))
                copias << a;
    return copias;
}

ResultadoPodaRemota PodaServidor(ArmazemRemoto& armazem, const RegraRetencao& regra)
{
    ResultadoPodaRemota r;
    const ListagemRemota listagem = armazem.lista();
    if (!listagem.resultado) {
        if (!regra.mantemTodos())
            r.falha = QStringLiteral("a pasta não pôde ser listada: ") + listagem.resultado.falha().texto();
        return r;
    }
    QStringList falhas;
    // The chains (the moments of their level 0) a point of which stayed, and
    // whether a lock kept it: their older points stay with it.
    QMap<QDateTime, bool> cadeiasQueFicam;
    for (const ArquivoRemoto& copia : CopiasAApagar(listagem.arquivos, regra)) {
        const auto ponto = LeNomeArquivo(copia.nome, regra.nomeBanco, Qt::CaseSensitive);
        const bool deCadeia = ponto && ponto->ponto() && !ponto->parcial;
        if (deCadeia && cadeiasQueFicam.contains(ponto->cadeia)) {
            if (cadeiasQueFicam.value(ponto->cadeia))
                r.bloqueados << copia;
            continue;
        }
        const ResultadoTransferencia apagado = armazem.apaga(copia);
        if (apagado) {
            r.apagados << copia;
            continue;
        }
        const bool bloqueado = apagado.falha().tipo == TipoFalha::Bloqueado;
        if (bloqueado)
            r.bloqueados << copia;
        else
            falhas << NomeDaCopia(copia) + QStringLiteral(": ") + apagado.falha().texto();
        if (deCadeia)
            cadeiasQueFicam.insert(ponto->cadeia, bloqueado);
    }
    if (!falhas.isEmpty())
        r.falha = QStringLiteral("não foi possível apagar ") + falhas.join(QStringLiteral(", "));
    return r;
}

ResultadoTransferencia RetemAposEnvio(ResultadoTransferencia envio, ArmazemRemoto& armazem, const RegraRetencao& regra)
{
    if (!envio)
        return envio;
    const ResultadoPodaRemota poda = PodaServidor(armazem, regra);
    envio->mantidasPeloBloqueio = int(poda.bloqueados.size());
    if (!poda.falha.isEmpty())
        envio->notas << QStringLiteral("poda remota: ") + poda.falha;
    return envio;
}
