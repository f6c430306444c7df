#pragma once
// Reading the runner's ZIP archives for a restore.
#include <QByteArray>
#include <QString>
#include <QStringList>

// True when the file is a ZIP archive: it starts with a local-file header
// ("PK\3\4") or, for an archive without entries, with the end record ("PK\5\6").
// What the file is decides, not its name or its folder's.
bool EhArquivoZip(const QString& arquivo);

// Deletes every entry of the folder that is not a folder (hidden ones included).
// A file that cannot be deleted stays; a missing folder is left alone.
void LimpaPasta(const QString& pasta);

// Who gave the password that opens an archive: a sentence about a missing or
// wrong one names the place the operator mends it.
enum class OrigemSenhaZip {
    Configuracao,  // ZipSenha of the settings
    Restauracao,   // typed for this restore ("Senha do arquivo:")
};

struct Extracao {
    QStringList arquivos;  // full paths of the files written, in the archive's order
    QString erro;          // empty when every entry was written
};

// Writes every file entry of the archive straight into `pasta` (created when
// missing) under its base name: the folders stored in the archive are dropped, so
// no entry ("../../x", "/etc/x", "C:\x") can land outside `pasta`. Entries whose
// base name is empty, "." or ".." are skipped. Stops at the first failure. An
// encrypted entry is opened with `senha`; without it, or with a wrong one, the
// error says so in a sentence of its own; a disk that fills up is named with the
// bytes the entry needs. The files written are owner-only. The sentences name
// the archive as `nomeMostrado` (a copy fetched into a scratch file is named as
// the server keeps it), or by its path when that is empty.
Extracao ExtraiArquivo(const QString& arquivoZip, const QString& pasta, const QByteArray& senha = {},
                       OrigemSenhaZip origem = OrigemSenhaZip::Configuracao, const QString& nomeMostrado = {});

enum class EstadoZip {
    Integro,      // every entry read whole, each checked
    SemSenha,     // an encrypted entry and no password
    SenhaErrada,  // the password does not open it
    Danificado,   // not an archive, truncated, a CRC or authentication code that does not match
    // Not what this program packs under the archive's name: its entry has
    // another name, or it is not encrypted while a password is set.
    Alheio,
};

struct VerificacaoZip {
    EstadoZip estado = EstadoZip::Danificado;
    QString motivo;  // empty when Integro; else the sentence, as ExtraiArquivo words it
    QString causa;   // the reason alone, without the file's name ("CRC error (BASE.bkp)", "senha incorreta")
};

// Reads every entry of the archive to its end without writing anything: the
// reader checks each entry's CRC and, for an encrypted entry, its AES
// authentication code, so a file changed or cut short anywhere is found. An
// archive without a single file entry is no backup and counts as damaged.
VerificacaoZip VerificaArquivo(const QString& arquivoZip, const QByteArray& senha = {},
                               OrigemSenhaZip origem = OrigemSenhaZip::Configuracao);

// The entry this program packs under the archive name `nome`: the file it
// packed, "X.bkp" in "X.bkp.zip", a point's level file "X.nbk1.<chain>" in
// "X.nbk1.<chain>.zip" (arquivos/Compacta names the entry after the file).
QString EntradaDoArquivo(const QString& nome);

// Whether `arquivoZip`, kept under the name `nome`, is one this program packed:
// a single file entry named EntradaDoArquivo(nome), encrypted when `cifrado`
// (a password is set: whoever packed it without one did not have it). Only the
// directory is read: an intact archive of someone else's, or an older level
// uploaded under a newer level's name, is told apart before a byte of it is
// decompressed. Integro when it is; Alheio with the reason; Danificado when
// the directory cannot be read.
VerificacaoZip ConfereArquivoNosso(const QString& arquivoZip, const QString& nome, bool cifrado);

// ConfereArquivoNosso, then VerificaArquivo: what every restore asks of an
// archive before it uses it.
VerificacaoZip VerificaArquivoNosso(const QString& arquivoZip, const QString& nome, const QByteArray& senha,
                                    OrigemSenhaZip origem = OrigemSenhaZip::Configuracao);
