/*
 * Tests an object storage account end to end under a random throwaway name: it checks the address
 * first, then asks the bucket about a default retention, then picks one of two probes. The object
 * probe writes a short fixed text, lists the folder, reads the written version back and deletes
 * it. The part probe lists the folder, starts an upload in parts, sends one part, lists the parts
 * and aborts the upload. Each probe sends its cleanup request before it judges any answer, so
 * cleanup is attempted even when an earlier step failed. The first failing check, in step order,
 * is the reason reported.
 */
#include "destinos/s3/ProvaContaS3.h"

#include "destinos/s3/ContaS3.h"
#include "destinos/s3/RequisicaoS3.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// The fixed bytes every probe sends. The read-back compares against them byte for byte; the part
// check compares against their size and MD5.
const QByteArray Conteudo = "Arquivo de teste do Zozedad; pode ser apagado.\n";

Falha Falhou(const QString& texto) { return {texto}; }

// A PUT of the test bytes, with their hashes, to `chave` (and `consulta`).
RespostaS3 EnviaConteudo(const PedidoS3& pedido, const QString& chave, const QByteArray& consulta)
{
    // ExecutaS3ComCorpo signs the SHA-256 of Conteudo and sends its Content-MD5, so the server can
    // check what arrived.
    RequisicaoS3 envio;
    envio.metodo = "PUT";
    envio.chaveObjeto = chave;
    envio.consulta = consulta;
    return ExecutaS3ComCorpo(pedido, envio, Conteudo);
}

Resultado<> ProvaPorObjeto(const PedidoS3& pedido, const QString& nome)
{
    const QString chave = ChaveDoObjeto(pedido, nome);
    const RespostaS3 enviado = EnviaConteudo(pedido, chave, {});
    if (!enviado.ok())
        return Precedida(QStringLiteral("o arquivo de teste não pôde ser enviado: "), MotivoS3(pedido, enviado));
    // The version this test wrote is the one read and deleted, never another.
    ArquivoRemoto escrito = PeloNome(nome);
    // With no version id in the answer, VersaoDaResposta gives an empty id. ConsultaDaVersao then
    // adds no query, and the read below names the current object.
    escrito.versao.id = VersaoDaResposta(enviado);
    ContaS3 conta(pedido);

    // Listing, reading and deleting all run before any result is checked, so the delete is
    // attempted even when the listing or the read failed.
    const ListagemRemota listagem = conta.lista();
    QByteArray lido;
    // The read streams into `lido` through this buffer, because a 2xx body goes to
    // RequisicaoS3::saida instead of RespostaS3::corpo.
    QBuffer saida(&lido);
    saida.open(QIODevice::WriteOnly);
    RequisicaoS3 leitura;
    leitura.chaveObjeto = chave;
    leitura.consulta = ConsultaDaVersao(escrito.versao.id);
    leitura.saida = &saida;
    const RespostaS3 lida = ExecutaS3(pedido, leitura);
    const ResultadoTransferencia apagado = conta.apaga(escrito);

    // The checks follow the order of the steps, so the earliest failure is the one reported.
    if (!listagem.resultado)
        return Precedida(QStringLiteral("a pasta não pôde ser listada: "), listagem.resultado.falha());
    // Both the name and the version id must match what was written. Another object of the same
    // name is not enough.
    if (std::none_of(listagem.arquivos.begin(), listagem.arquivos.end(), [&](const ArquivoRemoto& a) {
            return a.nome == nome && a.versao.id == escrito.versao.id;
        }))
        return Falhou(QStringLiteral("a listagem da pasta não mostrou o arquivo de teste %1").arg(chave));
    if (!lida.ok())
        return Precedida(QStringLiteral("o arquivo de teste não pôde ser lido de volta: "), MotivoS3(pedido, lida));
    // The whole body is compared, so a short or altered read fails and reports both sizes.
    if (lido != Conteudo)
        return Falhou(QStringLiteral("o arquivo de teste voltou diferente do enviado (%1 de %2 bytes)").arg(lido.size()).arg(Conteudo.size()));
    if (!apagado)
        return Precedida(QStringLiteral("o arquivo de teste %1 foi enviado mas não pôde ser apagado do servidor: ").arg(chave),
                         apagado.falha());
    return {};
}

// The ETag and size the server's list of parts gives part 1; empty when none.
QPair<QByteArray, qint64> ParteListada(const QByteArray& xml)
{
    // Every element is scanned, so with several parts the last ETag and Size seen win. A missing
    // Size stays -1, which never equals the content size.
    QXmlStreamReader leitor(xml);
    QByteArray etag;
    qint64 tamanho = -1;
    while (!leitor.atEnd()) {
        if (leitor.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (leitor.name() == QLatin1String("ETag"))
            etag = EtagSemAspas(leitor.readElementText().toUtf8());
        else if (leitor.name() == QLatin1String("Size"))
            tamanho = leitor.readElementText().toLongLong();
    }
    return {etag, tamanho};
}

Resultado<> ProvaPorParte(const PedidoS3& pedido, const QString& nome)
{
    const QString chave = ChaveDoObjeto(pedido, nome);
    // The listing is checked before anything is created, so a folder that cannot be listed fails
    // without starting an upload.
    const ListagemRemota listagem = ContaS3(pedido).lista();
    if (!listagem.resultado)
        return Precedida(QStringLiteral("a pasta não pôde ser listada: "), listagem.resultado.falha());

    RequisicaoS3 inicio;
    inicio.metodo = "POST";
    inicio.chaveObjeto = chave;
    // The query "uploads=" opens an upload in parts. The answer's <UploadId> names that upload in
    // every later request.
    inicio.consulta = "uploads=";
    const RespostaS3 criado = ExecutaS3(pedido, inicio);
    const QString id = TextoXml(criado.corpo, QLatin1StringView("UploadId"));
    // A 2xx answer that carries no UploadId is a failure of its own, reported as the server not
    // giving the upload's number.
    if (!criado.ok() || id.isEmpty())
        return Precedida(QStringLiteral("o envio de teste não pôde começar: "),
                         criado.ok() ? Falhou(QStringLiteral("o servidor não deu o número do envio em partes")) : MotivoS3(pedido, criado));
    // The id is query-encoded because it travels in the query string of the part, list and abort
    // requests.
    const QByteArray envio = "uploadId=" + CodificaConsulta(id);

    // partNumber comes before uploadId, which keeps the query in the alphabetical order
    // RequisicaoS3::consulta expects.
    const RespostaS3 parte = EnviaConteudo(pedido, chave, "partNumber=1&" + envio);
    RequisicaoS3 partes;
    partes.chaveObjeto = chave;
    partes.consulta = envio;
    // The parts are listed (a GET with only uploadId) only when the part went up. Otherwise this
    // is an empty RespostaS3, whose status 0 makes ok() false.
    const RespostaS3 listadas = parte.ok() ? ExecutaS3(pedido, partes) : RespostaS3{};
    RequisicaoS3 descarte;
    descarte.metodo = "DELETE";
    descarte.chaveObjeto = chave;
    descarte.consulta = envio;
    // The abort is sent whatever happened to the part or the listing, so an upload that was
    // started is asked to be discarded.
    const RespostaS3 descartado = ExecutaS3(pedido, descarte);

    if (!parte.ok())
        return Precedida(QStringLiteral("a parte de teste não pôde ser enviada: "), MotivoS3(pedido, parte));
    if (!listadas.ok())
        return Precedida(QStringLiteral("a parte de teste não pôde ser conferida: "), MotivoS3(pedido, listadas));
    const auto [etag, tamanho] = ParteListada(listadas.corpo);
    // For a single part the ETag is the hex MD5 of its bytes, so a match on both the ETag and the
    // size shows the part arrived whole.
    if (etag != QCryptographicHash::hash(Conteudo, QCryptographicHash::Md5).toHex() || tamanho != Conteudo.size())
        return Falhou(QStringLiteral("a parte de teste chegou diferente da enviada (%1 de %2 bytes)").arg(tamanho).arg(Conteudo.size()));
    // The discard is checked last, so a content mismatch is reported ahead of a failed abort.
    if (!descartado.ok())
        return Precedida(QStringLiteral("o envio de teste %1 não pôde ser descartado: ").arg(chave), MotivoS3(pedido, descartado));
    return {};
}

}  // namespace

ProvaS3 ProvaContaS3(const PedidoS3& pedido)
{
    ProvaS3 prova;
    // An address that cannot form a URL fails before any request is made, with the reason
    // ProblemaDoEnderecoS3 gives.
    if (const QString problema = ProblemaDoEnderecoS3(pedido); !problema.isEmpty()) {
        prova.resultado = Falhou(problema);
        return prova;
    }
    // A unique name: no object of the folder, nor a test running at the same
    // time, is ever touched.
    const QString nome = QStringLiteral(".vaultrun-teste-")
        + QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
    prova.bloqueio = ConsultaBloqueio(pedido);
    // The object probe runs only when the lock query was answered and it names no default
    // retention. An unanswered query or a default retention falls back to the part probe, which
    // stores nothing.
    prova.forma = prova.bloqueio.consultado && !prova.bloqueio.padrao.existe() ? FormaProvaS3::Objeto : FormaProvaS3::Parte;
    prova.resultado = prova.forma == FormaProvaS3::Objeto ? ProvaPorObjeto(pedido, nome) : ProvaPorParte(pedido, nome);
    return prova;
}
