/*
 * Aborts uploads in parts left open in the account's folder. AbortaEnviosAbandonados checks the
 * address, then pages through the bucket's list of open uploads, resuming each request from the
 * key and upload-id markers the previous page gave, and LePagina turns each page into entries.
 * Only after every page is read does it send one DELETE per entry that sits directly in the
 * folder, has a name doBanco accepts and started before the cutoff. A failed listing ends the
 * clean-up before any abort; a failed abort is noted and the others still go.
 */
#include "destinos/s3/EnviosAbandonadosS3.h"

#include "destinos/s3/RequisicaoS3.h"

#include <QXmlStreamReader>

namespace {

// One entry of the listing; `iniciado` stays invalid when the server gave no Initiated or one that
// does not parse, and such an entry is never aborted.
struct EnvioAberto {
    QString chave;
    QString id;
    QDateTime iniciado;
};

// What the next request resumes from when the page is truncated.
struct Pagina {
    QList<EnvioAberto> envios;
    bool truncada = false;
    QString proximaChave;  // NextKeyMarker
    QString proximoId;     // NextUploadIdMarker
};

// `dentro` tells an Upload's own fields from the page's; an Upload whose end tag never arrives, as
// in a cut-off body, is not appended.
Pagina LePagina(const QByteArray& xml)
{
    Pagina p;
    QXmlStreamReader leitor(xml);
    EnvioAberto e;
    bool dentro = false;
    while (!leitor.atEnd()) {
        leitor.readNext();
        const auto nome = leitor.name();
        if (leitor.isStartElement()) {
            if (nome == QLatin1String("Upload")) {
                // Reset at each Upload, so a field one upload lacks does not keep the previous
                // upload's value.
                e = EnvioAberto{};
                dentro = true;
            }
            else if (dentro && nome == QLatin1String("Key"))
                e.chave = leitor.readElementText();
            else if (dentro && nome == QLatin1String("UploadId"))
                e.id = leitor.readElementText();
            else if (dentro && nome == QLatin1String("Initiated"))
                e.iniciado = QDateTime::fromString(leitor.readElementText().trimmed(), Qt::ISODateWithMs).toUTC();
            else if (!dentro && nome == QLatin1String("IsTruncated"))
                p.truncada = leitor.readElementText().trimmed() == QLatin1String("true");
            else if (!dentro && nome == QLatin1String("NextKeyMarker"))
                p.proximaChave = leitor.readElementText();
            else if (!dentro && nome == QLatin1String("NextUploadIdMarker"))
                p.proximoId = leitor.readElementText();
        }
        else if (leitor.isEndElement() && dentro && nome == QLatin1String("Upload")) {
            p.envios.append(e);
            dentro = false;
        }
    }
    return p;
}

}  // namespace

LimpezaEnviosS3 AbortaEnviosAbandonados(const PedidoS3& pedido, const std::function<bool(const QString&)>& doBanco,
                                        const QDateTime& iniciadosAntesDe)
{
    LimpezaEnviosS3 limpeza;
    if (const QString problema = ProblemaDoEnderecoS3(pedido); !problema.isEmpty()) {
        limpeza.falha = Falha{problema};
        return limpeza;
    }
    // The listing asks for this prefix, so uploads in subfolders come too; the name check below
    // leaves them out.
    const QString prefixo = PrefixoDoBucket(pedido.prefixo);
    QList<EnvioAberto> abertos;
    QString chave, id;
    for (;;) {
        // Parameters in alphabetical order, as the signature lists them.
        RequisicaoS3 r;
        // No key-marker on the first request, and the upload-id-marker only goes with a
        // key-marker.
        if (!chave.isEmpty())
            r.consulta += "key-marker=" + CodificaConsulta(chave) + '&';
        r.consulta += "prefix=" + CodificaConsulta(prefixo);
        if (!chave.isEmpty() && !id.isEmpty())
            r.consulta += "&upload-id-marker=" + CodificaConsulta(id);
        r.consulta += "&uploads=";
        // Asked once: a clean-up that fails now is done by the next run, and a
        // server that does not answer must not delay the upload that follows.
        const RespostaS3 resposta = ExecutaS3(pedido, r);
        if (!resposta.ok()) {
            limpeza.falha = Falha{QStringLiteral("a lista dos envios abertos não pôde ser lida: ") + MotivoS3(pedido, resposta).texto()};
            return limpeza;
        }
        const Pagina pagina = LePagina(resposta.corpo);
        abertos += pagina.envios;
        // A server that answers with the very markers just sent would return the same page
        // forever, so that also ends the paging.
        if (!pagina.truncada || pagina.proximaChave.isEmpty() || (pagina.proximaChave == chave && pagina.proximoId == id))
            break;
        chave = pagina.proximaChave;
        id = pagina.proximoId;
    }
    QStringList falhas;
    for (const EnvioAberto& e : abertos) {
        // Checked again here so that an entry the server gives from outside the folder is never
        // aborted; an empty prefix lets every key through.
        if (!e.chave.startsWith(prefixo))
            continue;
        // With prefix "loja/", "loja/a.zip" gives "a.zip", while "loja/sub/a.zip" gives
        // "sub/a.zip", which the '/' test below skips.
        const QString nome = e.chave.mid(prefixo.size());
        // One whose start the server did not say may still be going.
        if (nome.contains(QLatin1Char('/')) || !doBanco(nome) || !e.iniciado.isValid() || e.iniciado >= iniciadosAntesDe)
            continue;
        RequisicaoS3 r;
        r.metodo = "DELETE";
        r.chaveObjeto = e.chave;
        r.consulta = "uploadId=" + CodificaConsulta(e.id);
        const RespostaS3 resposta = ExecutaS3(pedido, r);
        // Gone already (aborted or completed meanwhile): nothing left to abort.
        if (resposta.ok() || resposta.codigo == QLatin1String("NoSuchUpload"))
            limpeza.abortados << nome;
        else
            falhas << nome + QStringLiteral(": ") + MotivoS3(pedido, resposta).texto();
    }
    // One Falha names every upload that could not be aborted, while `abortados` still lists those
    // that were.
    if (!falhas.isEmpty())
        limpeza.falha = Falha{QStringLiteral("não foi possível descartar o de ") + falhas.join(QStringLiteral(", "))};
    return limpeza;
}
