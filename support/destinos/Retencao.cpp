#include "destinos/Retencao.h"

#include "arquivos/NomeArquivo.h"
#include "configuracao/Configuracao.h"

RegraRetencao RegraDoServidor(const Configuracao& cfg, const QString& enviado)
{
    return {NomeBanco(cfg.Origem), cfg.FTPCopias, enviado};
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
    if (regra.copias <= 0)
        return apagar;
    qsizetype guardados = 0;
    for (const NomeArquivo& n : ArquivosDoBancoEm(nomes, regra.nomeBanco, Qt::CaseSensitive)) {
        // The archive just sent stays whatever the dates of the others.
        if (n.nome == regra.enviado)
            continue;
        if (++guardados >= regra.copias)
            apagar << n.nome;
    }
    return apagar;
}

QString PodaRemota(ArmazemRemoto& armazem, const RegraRetencao& regra)
{
    const ListagemRemota listagem = armazem.lista();
    if (!listagem.resultado.ok)
        return regra.copias > 0 ? QStringLiteral("a pasta não pôde ser listada: ") + listagem.resultado.motivo : QString();
    QStringList falhas;
    for (const QString& nome : NomesAApagar(listagem.arquivos, regra)) {
        const ResultadoTransferencia apagado = armazem.apaga(nome);
        if (!apagado.ok)
            falhas << nome + QStringLiteral(": ") + apagado.motivo;
    }
    if (!falhas.isEmpty())
        return QStringLiteral("não foi possível apagar ") + falhas.join(QStringLiteral(", "));
    return {};
}

ResultadoTransferencia RetemAposEnvio(ResultadoTransferencia envio, ArmazemRemoto& armazem, const RegraRetencao& regra)
{
    if (!envio.ok)
        return envio;
    if (const QString poda = PodaRemota(armazem, regra); !poda.isEmpty())
        envio.notas << QStringLiteral("poda remota: ") + poda;
    return envio;
}
