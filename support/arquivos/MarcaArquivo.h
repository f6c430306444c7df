#pragma once
// What says a file is still the one that was written: its size and the SHA-256
// of its bytes. Taken when an archive is written and compared later, so that
// an archive someone deleted, cut short or wrote over in the folder is told
// apart from the one made, whatever its name and times say.
#include <QByteArray>
#include <QString>

#include <optional>

struct MarcaArquivo {
    qint64 bytes = -1;
    QByteArray sha256;  // 64 lower-case hex digits
    bool operator==(const MarcaArquivo&) const = default;
};

// The file's mark, read whole; nothing when it cannot be opened or read to its
// end.
std::optional<MarcaArquivo> MarcaDoArquivo(const QString& caminho);
