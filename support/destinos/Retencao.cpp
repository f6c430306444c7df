#include "destinos/Retencao.h"

#include "arquivos/NomeArquivo.h"
#include "configuracao/Configuracao.h"

RegraRetencao RegraDoServidor(const Configuracao& cfg, const QString& enviado)
{
    return {NomeBanco(cfg.Origem), cfg.FTPCopias, enviado, cfg.ManterDiarios, cfg.ManterSemanais, cfg.ManterMensais};
}

QStringList NomesAApagar(const QList<ArquivoRemoto>& arquivos, const RegraRetencao& regra)
{
    QStringList nomes;
    for (const ArquivoRemoto& a : arquivos)
        nomes << a.nome;
    QStringList apagar;
    // A name the run did not make gives no moment to compare: no partial upload
    // is taken for an earlier one's.
    const auto enviado = LeNomeArquivo(regra.enviado, regra.nomeBanco, Qt::CaseSensitive);
    if (enviado)
        for (const QString& nome : nomes) {
            const auto lido = LeNomeArquivo(nome, regra.nomeBanco, Qt::CaseSensitive);
            if (lido && lido->parcial && nome != NomeParcial(regra.enviado) && lido->momento <= enviado->momento
                && !apagar.contains(nome))
                apagar << nome;
        }
    const PoliticaRetencao politica = regra.politica();
    if (politica.mantemTodos())
        return apagar;
    // The archive just sent takes its place first whatever the dates of the
    // others, and whether or not the listing shows it yet.
    NomeArquivo daExecucao{regra.enviado, regra.nomeBanco, {}};
    if (enviado && !enviado->parcial)
        daExecucao = *enviado;
    for (const DecisaoRetencao& d :
         AplicaPolitica(ArquivosDoBancoEm(nomes, regra.nomeBanco, Qt::CaseSensitive), politica, daExecucao))
        if (!d.motivos.mantido())
            apagar << d.arquivo.nome;
    return apagar;
}

ResultadoPodaRemota PodaServidor(ArmazemRemoto& armazem, const RegraRetencao& regra)
{
    ResultadoPodaRemota r;
    const ListagemRemota listagem = armazem.lista();
    if (!listagem.resultado.ok) {
        if (!regra.politica().mantemTodos())
            r.falha = QStringLiteral("a pasta não pôde ser listada: ") + listagem.resultado.motivo;
        return r;
    }
    // The names as a listing of the current objects shows them: a version
    // hidden behind a delete marker or covered by a newer write is no copy the
    // name's deletion could reach.
    QList<ArquivoRemoto> atuais;
    for (const ArquivoRemoto& a : listagem.arquivos)
        if (!a.versao.oculta && !a.versao.sobrescrita)
            atuais << a;
    QStringList falhas;
    for (const QString& nome : NomesAApagar(atuais, regra)) {
        const ResultadoTransferencia apagado = armazem.apaga(PeloNome(nome));
        if (apagado.ok)
            r.apagados << nome;
        else if (apagado.bloqueado)
            r.bloqueados << nome;
        else
            falhas << nome + QStringLiteral(": ") + apagado.motivo;
    }
    if (!falhas.isEmpty())
        r.falha = QStringLiteral("não foi possível apagar ") + falhas.join(QStringLiteral(", "));
    return r;
}

QString PodaRemota(ArmazemRemoto& armazem, const RegraRetencao& regra) { return PodaServidor(armazem, regra).falha; }

ResultadoTransferencia RetemAposEnvio(ResultadoTransferencia envio, ArmazemRemoto& armazem, const RegraRetencao& regra)
{
    if (!envio.ok)
        return envio;
    if (const QString poda = PodaRemota(armazem, regra); !poda.isEmpty())
        envio.notas << QStringLiteral("poda remota: ") + poda;
    return envio;
}
