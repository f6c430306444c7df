#pragma once
// Archives as the runner packs them under a given name: its one entry is named
// after the archive (arquivos/ArquivoZip's EntradaDoArquivo), so that a restore
// takes it for one of its own. Tests that upload one real backup under several
// names repack it for each.
#include <QByteArray>
#include <QString>

// `arquivoZip` (a runner's archive, opened with `senha`) packed again, with
// `senha`, as the archive `nome`: the path of the new file, in a folder of its
// own beside `arquivoZip` (made once: a second call gives the same file).
// Empty, with a test failure, when it cannot be made.
QString ComONome(const QString& arquivoZip, const QString& nome, const QByteArray& senha = {});
