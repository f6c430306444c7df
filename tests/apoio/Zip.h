#pragma once
// Archives read by independent readers.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads a ZIP archive with independent readers: `unzip -t` must pass, and Python's
// zipfile gives the entry names and the first entry's bytes.
struct ConteudoZip {
    bool integro = false;
    QStringList nomes;
    QByteArray primeiro;
    QString metodo;  // compression of the first entry as zipfile names it
};
ConteudoZip LeZip(const QString& arquivo);


// zlib's inflate of a raw deflate stream; null when the stream is broken, ends
// early or is followed by stray bytes.
QByteArray Infla(const QByteArray& fluxo);

// 7-Zip, a reader independent of libzip and of Python, on an archive that may be
// encrypted. The password goes as -p<senha> (an empty one as "-p", which 7-Zip
// takes as no password instead of asking for one). True when `7z t` passes.
bool SeteZipTesta(const QString& arquivo, const QByteArray& senha, QByteArray* saida = nullptr);
// `7z x` into `pasta` (created); true when it passed.
bool SeteZipExtrai(const QString& arquivo, const QByteArray& senha, const QString& pasta, QByteArray* saida = nullptr);
