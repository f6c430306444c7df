/*
 * Lists, fetches and deletes objects in an S3-compatible bucket. Listing pages through
 * ListObjectsV2, passing the continuation token back until none is left. A fetch writes into a
 * QSaveFile that is committed only when its size matches Content-Length. A delete first sends HEAD
 * to read the version id and the lock date. Each request goes through ExecutaS3 with the account's
 * PedidoS3, and failures are worded by MotivoS3.
 */
#include "transferencias/ContaS3.h"

#include "transferencias/RequisicaoS3.h"

#include <QDateTime>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <utility>

namespace {

// One page of ListObjectsV2.
struct Pagina {
    QList<ArquivoRemoto> arquivos;
    QString continuacao;  // empty on the last page
};
// Reads the page in one pass: Key and Size are kept while inside a Contents element, and the entry
// is added at its closing tag with the prefix cut off. A key equal to the prefix itself gives an
// empty name and is skipped, as are keys outside the prefix. A missing Size stays -1.
Pagina LePagina(const QByteArray& xml, const QString& prefixo)
{
    Pagina p;
    QXmlStreamReader leitor(xml);
    bool truncada = false;
    QString chave;
    qint64 tamanho = -1;
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isStartElement()) {
            const auto nome = leitor.name();
            if (nome == QLatin1String("Contents")) {
                chave.clear();
                // Reset for each object, so a Contents without Size does not take the previous
                // object's size.
                tamanho = -1;
            }
            else if (nome == QLatin1String("Key"))
                chave = leitor.readElementText();
            else if (nome == QLatin1String("Size"))
                tamanho = leitor.readElementText().toLongLong();
            else if (nome == QLatin1String("IsTruncated"))
                truncada = leitor.readElementText() == QLatin1String("true");
            else if (nome == QLatin1String("NextContinuationToken"))
                p.continuacao = leitor.readElementText();
        }
        else if (leitor.isEndElement() && leitor.name() == QLatin1String("Contents") && chave.startsWith(prefixo)) {
            const QString nome = chave.mid(prefixo.size());
            if (!nome.isEmpty())
                p.arquivos.append({nome, tamanho, {}});
        }
    }
    // A token counts only when IsTruncated is "true", so a page saying false ends the listing even
    // if it carried a token.
    if (!truncada)
        p.continuacao.clear();
    return p;
}

}  // namespace

ContaS3::ContaS3(PedidoS3 pedido) : pedido_(std::move(pedido))
{
}

ListagemRemota ContaS3::lista()
{
    ListagemRemota listagem;
    const QString prefixo = PrefixoDoBucket(pedido_.prefixo);
    QString continuacao;
    do {
        // Parameters in alphabetical order, as the signature lists them.
        QByteArray consulta;
        if (!continuacao.isEmpty())
            consulta += "continuation-token=" + CodificaConsulta(continuacao) + '&';
        // delimiter=%2F keeps keys with a further '/' after the prefix out of Contents, so only
        // the folder's direct objects are listed.
        consulta += "delimiter=%2F&list-type=2&prefix=" + CodificaConsulta(prefixo);
        RequisicaoS3 r;
        r.consulta = consulta;
        const RespostaS3 resposta = ExecutaS3(pedido_, r);
        if (!resposta.ok()) {
            listagem.resultado = ResultadoTransferencia::Falha(MotivoS3(pedido_, resposta));
            // A failing page drops the pages already read, so a failure never comes with a partial
            // list.
            listagem.arquivos.clear();
            return listagem;
        }
        Pagina pagina = LePagina(resposta.corpo, prefixo);
        listagem.arquivos += pagina.arquivos;
        continuacao = pagina.continuacao;
    } while (!continuacao.isEmpty());
    listagem.resultado = ResultadoTransferencia::Sucesso();
    return listagem;
}

ResultadoTransferencia ContaS3::busca(const ArquivoRemoto& remoto, const QString& destino, const AoReceber& aoReceber)
{
    const QString& nome = remoto.nome;
    // The local file is replaced only by a whole copy.
    QSaveFile arquivo(destino);
    if (!arquivo.open(QIODevice::WriteOnly))
        return ResultadoTransferencia::Falha(
            QStringLiteral("não foi possível criar o arquivo %1: %2").arg(destino, arquivo.errorString()));
    RequisicaoS3 r;
    r.chaveObjeto = ChaveDoObjeto(pedido_, nome);
    r.saida = &arquivo;
    r.aoReceber = aoReceber;
    const RespostaS3 resposta = ExecutaS3(pedido_, r);
    if (!resposta.ok()) {
        // The partial copy is discarded before any failure is returned, so the destination keeps
        // its earlier contents.
        arquivo.cancelWriting();
        if (resposta.gravacaoFalhou)
            return ResultadoTransferencia::Falha(
                QStringLiteral("erro ao gravar o arquivo %1: %2").arg(destino, arquivo.errorString()));
        return ResultadoTransferencia::Falha(MotivoS3(pedido_, resposta));
    }
    bool lido = false;
    // The size is checked only when Content-Length is present and numeric; e.g. 900 bytes written
    // against a Content-Length of 1000 is a failure, not a short file.
    const qint64 esperado = resposta.cabecalhos.value("content-length").toLongLong(&lido);
    if (lido && arquivo.size() != esperado) {
        arquivo.cancelWriting();
        return ResultadoTransferencia::Falha(
            QStringLiteral("o servidor enviou %1 de %2 bytes de %3").arg(arquivo.size()).arg(esperado).arg(nome));
    }
    if (!arquivo.commit())
        return ResultadoTransferencia::Falha(
            QStringLiteral("erro ao gravar o arquivo %1: %2").arg(destino, arquivo.errorString()));
    return ResultadoTransferencia::Sucesso();
}

ResultadoTransferencia ContaS3::apaga(const ArquivoRemoto& remoto)
{
    const QString& nome = remoto.nome;
    const QString chave = ChaveDoObjeto(pedido_, nome);
    RequisicaoS3 consulta;
    consulta.metodo = "HEAD";
    consulta.chaveObjeto = chave;
    // HEAD first: a 404 here names the missing object directly, and its headers give the version
    // id and the lock date used below.
    const RespostaS3 cabeca = ExecutaS3(pedido_, consulta);
    if (!cabeca.ok())
        return ResultadoTransferencia::Falha(cabeca.status == 404
                                                 ? QStringLiteral("\"%1\" não existe no servidor").arg(nome)
                                                 : MotivoS3(pedido_, cabeca));
    const QByteArray versao = cabeca.cabecalhos.value("x-amz-version-id");
    RequisicaoS3 r;
    r.metodo = "DELETE";
    r.chaveObjeto = chave;
    // An unversioned bucket reports the version "null"; only a real id is sent as versionId, so
    // the delete removes that version rather than adding a delete marker.
    if (!versao.isEmpty() && versao != "null")
        r.consulta = "versionId=" + CodificaConsulta(QString::fromUtf8(versao));
    const RespostaS3 resposta = ExecutaS3(pedido_, r);
    if (resposta.ok())
        return ResultadoTransferencia::Sucesso();
    const QDateTime ate = QDateTime::fromString(QString::fromLatin1(cabeca.cabecalhos.value("x-amz-object-lock-retain-until-date")),
                                                Qt::ISODateWithMs);
    // A 403 becomes Bloqueado only while the retain-until date read by HEAD is still ahead: a lock
    // ending tomorrow gives Bloqueado, and one that ended yesterday gives the ordinary failure.
    if (resposta.status == 403 && ate.isValid() && ate > QDateTime::currentDateTimeUtc())
        return ResultadoTransferencia::Bloqueado(
            QStringLiteral("%1 está bloqueado até %2").arg(nome, ate.toUTC().toString(QStringLiteral("dd/MM/yyyy HH:mm 'UTC'"))));
    return ResultadoTransferencia::Falha(MotivoS3(pedido_, resposta));
}
