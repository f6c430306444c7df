#pragma once
// What a transfer did, as data: the run log line, the notices and the windows
// build their texts from these fields, never by reading a text back. A failure
// is a Falha: its `tipo` says when the place cannot do this at all
// (NaoSuportado) or kept a locked copy (Bloqueado); its sentence and the
// server's or libcurl's words stay apart until the line is written.
#include "nucleo/Resultado.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a transfer that worked carries.
struct Transferencia {
    // What went wrong around a success without undoing it ("poda remota: ...").
    QStringList notas = {};
    // What the server stored, where it tells: the version id of an upload to a
    // bucket that keeps versions (x-amz-version-id), and its ETag. A record of
    // what this program wrote, against which a later listing shows what it did
    // not write.
    QString versao = {};
    QByteArray etag = {};
    // Copies the retention after this upload meant to delete and the server kept
    // locked (each a Falha of tipo Bloqueado): told in the run log line, no
    // failure.
    int mantidasPeloBloqueio = 0;
};

using ResultadoTransferencia = Resultado<Transferencia>;

// A transfer that worked and has nothing more to tell.
inline ResultadoTransferencia Transferido()
{
    return Transferencia{};
}

// The destination cannot do this at all (a mailbox cannot be listed over SMTP).
inline Falha FalhaNaoSuportado(QString frase)
{
    return {std::move(frase), {}, {}, TipoFalha::NaoSuportado};
}

// The server refused a deletion because the file is still locked (S3 Object
// Lock, a retention date not yet reached): the file stays and is no failure of
// the retention that asked. `frase` says until when when the server tells;
// `original` keeps the server's own words.
inline Falha FalhaBloqueado(QString frase, QString original = {})
{
    return {std::move(frase), std::move(original), {}, TipoFalha::Bloqueado};
}

// `falha` told as a step of something larger: "<prefixo><its text>", the
// server's words still apart where a sentence goes before them. A failure with
// no sentence of its own (a server's bare reply) has none to follow the prefix:
// the prefix and the reply become the sentence, so the text stays as it reads.
Falha Precedida(const QString& prefixo, const Falha& falha);

// A destination's part of the run log line, without the leading "; ":
// "<nome> OK", then "; N cópias mantidas pelo bloqueio" when a lock kept some,
// then each note after "; "; or "<nome>: <the failure's text>".
QString TextoDaCopia(const QString& nome, const ResultadoTransferencia& resultado);
