/*
 * Helpers shared by the destinations. EnviaPorTransporte wraps a transport call with the network
 * and port checks and turns the result into a StatusCopia. ArquivosDoBancoNoArmazem narrows a
 * store listing to one database's archives, recovery points, partial uploads and delete markers.
 * The Recusa functions decide which names a fetch or deletion may touch.
 */
#include "destinos/Destino.h"

#include "ini/Porta.h"
#include "progresso/SaidaProgresso.h"
#include "transferencias/ArmazemRemoto.h"
#include "transferencias/Conexao.h"

#include <algorithm>

StatusCopia CopiaRecusada(const QString& nome, const Falha& falha)
{
    return {nome, falha, TextoDaCopia(nome, falha)};
}

StatusCopia EnviaPorTransporte(const EnvioPorTransporte& e, const LeituraPorta& porta, SaidaProgresso& progresso,
                               const std::function<ResultadoTransferencia(std::function<void(qint64, qint64)>)>& transporte)
{
    // The network is checked before the port, so a missing connection wins. Its SemConexao type
    // stops the run from trying later destinations.
    if (!ConectadoInternet())
        return {e.nome, Falha{QStringLiteral("sem conexão"), {}, {}, TipoFalha::SemConexao}, e.nome + QStringLiteral(" sem conexão")};
    // The port's sentence names the service already ("FTP: número de porta inválido.").
    if (!porta.Aceita())
        return {e.nome, Falha{porta.problema}, porta.problema};
    // The stage text is shown only once both checks have passed.
    progresso.etapa(e.etapa);
    // Byte counts go to `progresso`, which is captured by reference and used only during this
    // call.
    const ResultadoTransferencia resultado = transporte([&progresso](qint64 feito, qint64 total) { progresso.bytes(feito, total); });
    // A failed result with an empty failure gets the generic "não enviado", so the log line never
    // carries a blank reason.
    if (!resultado && resultado.falha().vazio())
        return {e.nome, Falha{QStringLiteral("não enviado")}, e.nome + QStringLiteral(" não enviado")};
    if (!resultado)
        return {e.nome, resultado.falha(), TextoDaCopia(e.nome, resultado)};
    // On success, the server's version, ETag and notes are carried into the status.
    return {e.nome, std::nullopt, TextoDaCopia(e.nome, resultado), resultado->versao, resultado->etag, resultado->notas};
}

ListagemDestino ArquivosDoBancoNoArmazem(const ListagemRemota& listagem, const QString& nomeBanco)
{
    ListagemDestino lida{listagem.resultado, {}, {}};
    // When the listing failed, its failure is returned with every list empty.
    if (!listagem.resultado)
        return lida;
    // Duplicate names are dropped, keeping first-seen order, so a name stored in several versions
    // is parsed only once.
    QStringList nomes;
    for (const ArquivoRemoto& a : listagem.arquivos)
        if (!nomes.contains(a.nome))
            nomes << a.nome;
    // Each version of a name is a copy of its own, the newest stored first.
    const auto comVersoes = [&](const QList<NomeArquivo>& lidos) {
        QList<ArquivoNoDestino> copias;
        for (const NomeArquivo& n : lidos) {
            QList<ArquivoNoDestino> versoes;
            for (const ArquivoRemoto& a : listagem.arquivos)
                if (a.nome == n.nome)
                    versoes.append({n, a.tamanho, a.versao});
            // Newest stored version first. The sort is stable, so versions with equal times keep
            // their listing order.
            std::stable_sort(versoes.begin(), versoes.end(), [](const ArquivoNoDestino& a, const ArquivoNoDestino& b) {
                return a.versao.gravadaEm > b.versao.gravadaEm;
            });
            // Copies stay grouped by name, in the order the name filter returned them, with each
            // name's versions next to each other.
            copias += versoes;
        }
        return copias;
    };
    lida.arquivos = comVersoes(ArquivosDoBancoEm(nomes, nomeBanco, Qt::CaseSensitive));
    lida.pontos = comVersoes(PontosDoBancoEm(nomes, nomeBanco, Qt::CaseSensitive));
    for (const ArquivoRemoto& a : listagem.arquivos)
        if (const auto lido = LeNomeArquivo(a.nome, nomeBanco, Qt::CaseSensitive); lido && lido->parcial)
            lida.parciais.append(a);
    for (const MarcaRemocao& m : listagem.marcas)
        if (const auto lido = LeNomeArquivo(m.nome, nomeBanco, Qt::CaseSensitive); lido && !lido->parcial)
            lida.marcas.append(m);
    return lida;
}

QString FraseContaIncompleta(const QStringList& faltam)
{
    // With one key: "falta FTPUser". With three: "faltam A, B e C", where every key but the last
    // is joined by commas.
    if (faltam.size() == 1)
        return QStringLiteral("configurações incompletas: falta %1").arg(faltam.front());
    return QStringLiteral("configurações incompletas: faltam %1 e %2")
        .arg(faltam.first(faltam.size() - 1).join(QStringLiteral(", ")), faltam.back());
}

std::optional<Falha> RecusaNomeAlheio(const QString& nome, const QString& nomeBanco)
{
    const auto lido = LeNomeArquivo(nome, nomeBanco, Qt::CaseSensitive);
    // A name of this database that is a partial upload is refused as well, so `apaga` never
    // removes one.
    if (lido && !lido->parcial)
        return std::nullopt;
    return Falha{QStringLiteral("\"%1\" não é um arquivo de backup do banco %2").arg(nome, nomeBanco)};
}

std::optional<Falha> RecusaParcialAlheio(const QString& nome, const QString& nomeBanco)
{
    if (const auto lido = LeNomeArquivo(nome, nomeBanco, Qt::CaseSensitive); lido && lido->parcial)
        return std::nullopt;
    return Falha{QStringLiteral("\"%1\" não é um envio parcial do banco %2").arg(nome, nomeBanco)};
}
