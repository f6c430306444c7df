#pragma once
// What a transfer did, as data: the run log line, the notices and the windows
// build their texts from these fields, never by reading a text back.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct ResultadoTransferencia {
    bool ok = false;
    // Why it failed, in the user's words (the server's reply when it refused a
    // command); empty on success.
    QString motivo;
    // What went wrong around a success without undoing it ("poda remota: ...").
    QStringList notas;
    // The destination cannot do this at all (a mailbox cannot be listed over
    // SMTP); `motivo` says so.
    bool naoSuportado = false;
    // The server refused a deletion because the file is still locked (S3 Object
    // Lock, a retention date not yet reached): the file stays and is no failure of
    // the retention that asked; `motivo` says until when when the server tells.
    bool bloqueado = false;
    // What the server stored, where it tells: the version id of an upload to a
    // bucket that keeps versions (x-amz-version-id), and its ETag. A record of
    // what this program wrote, against which a later listing shows what it did
    // not write.
    QString versao;
    QByteArray etag;
    // Copies the retention after this upload meant to delete and the server kept
    // locked (each `bloqueado`): told in the run log line, no failure.
    int mantidasPeloBloqueio = 0;

    static ResultadoTransferencia Sucesso() { return {true, {}, {}, false, false, {}, {}, 0}; }
    static ResultadoTransferencia Falha(QString motivo) { return {false, std::move(motivo), {}, false, false, {}, {}, 0}; }
    static ResultadoTransferencia NaoSuportado(QString motivo) { return {false, std::move(motivo), {}, true, false, {}, {}, 0}; }
    static ResultadoTransferencia Bloqueado(QString motivo) { return {false, std::move(motivo), {}, false, true, {}, {}, 0}; }
};

// A destination's part of the run log line, without the leading "; ":
// "<nome> OK", then "; N cópias mantidas pelo bloqueio" when a lock kept some,
// then each note after "; "; or "<nome>: <motivo>".
QString TextoDaCopia(const QString& nome, const ResultadoTransferencia& resultado);
