#pragma once
// One signed request to an object storage server (AWS Signature V4, signed by
// libcurl) and its answer as data: the status, the headers, the body of an
// answer (or of an error, with the server's own <Code> and <Message>).
#include "nucleo/Falha.h"
#include "destinos/s3/PedidoS3.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

struct RequisicaoS3 {
    QByteArray metodo = "GET";  // GET, HEAD, PUT, POST, DELETE
    QString chaveObjeto;        // empty: the bucket itself
    QByteArray consulta;        // encoded, its parameters in alphabetical order
    QList<QByteArray> cabecalhos;  // "Nome: valor", signed with the rest

    // The body: `tamanhoCorpo` bytes read from `corpo` from where it stands. Its
    // SHA-256 (hex), or "UNSIGNED-PAYLOAD", goes into the signature.
    QIODevice* corpo = nullptr;
    qint64 tamanhoCorpo = 0;
    QByteArray sha256Corpo;
    // Told the bytes of the body sent so far.
    std::function<void(qint64 enviado)> aoEnviar;

    // Where an answer's body goes when it is a success (a download); null keeps
    // it in RespostaS3::corpo.
    QIODevice* saida = nullptr;
    std::function<void(qint64 gravados)> aoReceber;  // the bytes written to `saida` so far
};

struct RespostaS3 {
    int status = 0;         // the HTTP status; 0 when no answer came
    Falha falhaTransporte;  // why no answer came (libcurl's words, after their sentence)
    bool leituraFalhou = false;  // the body could not be read from its file
    bool gravacaoFalhou = false;  // the answer could not be written to `saida`
    QMap<QByteArray, QByteArray> cabecalhos;  // names in lower case
    QByteArray corpo;       // the answer's body (an error's always), at most 1 MiB
    QString codigo;         // an error's <Code>
    QString mensagem;       // an error's <Message>

    bool ok() const { return status >= 200 && status < 300 && !leituraFalhou && !gravacaoFalhou; }
};

RespostaS3 ExecutaS3(const PedidoS3& conta, const RequisicaoS3& requisicao);

// ExecutaS3 with a body held in memory (an XML document, the account test's
// bytes): its SHA-256 signed, its MD5 in Content-MD5 after the request's own
// headers, so the server checks it as it checks an archive's.
RespostaS3 ExecutaS3ComCorpo(const PedidoS3& conta, RequisicaoS3 requisicao, const QByteArray& corpo);

// Why a request failed, in the user's words with the server's own code and
// message: a wrong key or secret, a missing bucket, a clock out of step and a
// refusal each say so. A code without a sentence of its own is the server's
// words alone (`original`); a sentence keeps them inside its parentheses, as
// the run log line has always shown them.
Falha MotivoS3(const PedidoS3& conta, const RespostaS3& resposta);

// The server's own words on a failed answer, as it said them: "<Code>:
// <Message>", or "HTTP <status>" when it gave no code.
QString PalavrasDoServidor(const RespostaS3& resposta);

// The text of the first element named `elemento` of an answer; empty when none.
QString TextoXml(const QByteArray& xml, QLatin1StringView elemento);

// The SHA-256 of no bytes, as the signature names an empty body.
QByteArray Sha256Vazio();

// A version id as a server tells it, as this program keeps it: a bucket that
// never kept versions calls its one version "null", which names no version.
QString IdDeVersao(const QString& dito);
// The version an answer names (x-amz-version-id), read by IdDeVersao.
QString VersaoDaResposta(const RespostaS3& resposta);
// An ETag without the quotes the protocol wraps it in.
QByteArray EtagSemAspas(const QByteArray& etag);
// The query that names the version `versao` of an object ("versionId=..."),
// to be put in alphabetical order with any other; empty for no version.
QByteArray ConsultaDaVersao(const QString& versao);
