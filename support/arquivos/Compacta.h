#pragma once
#include "nucleo/Resultado.h"

#include <QByteArray>
#include <QString>

// Packs `arquivo` into the ZIP archive `arquivoZip` (one entry named after the
// file, deflate, ZIP64 when needed), then deletes `arquivo`. The file is deflated
// on every core in bounded memory (see arquivos/DeflateParalelo.h). Touches no
// GUI and no state shared between calls, so it may run on any thread.
// The archive is written under a temporary name in its folder and renamed only
// once it is complete and flushed to disk; an archive of that name that already
// exists is replaced (a full run's name is its minute's, which a second full run
// of that minute takes over). On any failure (unreadable file, full disk, library error)
// gives a Falha with a clear Portuguese text, leaves no partial archive behind and
// keeps `arquivo` in place.
// With a `senha` the entry is encrypted with WinZip AES-256 (opened by 7-Zip,
// WinZip and libzip with that password); empty: no encryption. The archive, and
// its temporary, are owner-only (see plataforma/Plataforma.h).
Resultado<> Compacta(const QString& arquivo, const QString& arquivoZip, const QByteArray& senha = {});

// Compacta into a name nothing holds yet: a file (or anything) already under
// `arquivoZip` makes it fail and stays as it was, never replaced, not even for
// an instant. For the archives whose names are unique by rule (a recovery
// point's: a name written twice would be two points under one, or a level 1
// over its chain's level 0).
Resultado<> CompactaNovo(const QString& arquivo, const QString& arquivoZip, const QByteArray& senha = {});

// CompactaNovo that keeps `arquivo`: for a file the caller still needs once it
// is packed (a recovery point's level 0, which each later level of its chain is
// proven against).
Resultado<> CompactaMantendo(const QString& arquivo, const QString& arquivoZip, const QByteArray& senha = {});

// The two halves of Compacta, for a caller that builds the archive while it still
// decides whether to keep it (the test restore runs meanwhile):
// PreparaArquivo writes the complete archive, flushed to disk, under a hidden
// temporary name in the archive's folder and returns that name; `arquivo` stays.
// Fails as Compacta does, leaving nothing behind.
Resultado<QString> PreparaArquivo(const QString& arquivo, const QString& arquivoZip, const QByteArray& senha = {});
// Gives the prepared archive its name (replacing one of that name) and deletes
// `arquivo`. Fails as Compacta does.
Resultado<> PublicaArquivo(const QString& temporario, const QString& arquivo, const QString& arquivoZip);
