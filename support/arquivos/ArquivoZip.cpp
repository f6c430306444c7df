/*
 * Reads archives with libzip, opened read-only and always discarded, never closed with writes.
 * ExtraiArquivo, VerificaArquivo and ConfereArquivoNosso each open the archive through AbreZip and
 * walk its entries by index. The first two skip the same entries, those whose NomeBase is empty,
 * and send a failed entry open through MotivoDaAbertura. VerificaArquivoNosso runs
 * ConfereArquivoNosso first, which reads only the directory, and decompresses with VerificaArquivo
 * only when the archive passes.
 */
#include "arquivos/ArquivoZip.h"

#include "plataforma/GravacaoEmDisco.h"
#include "plataforma/Plataforma.h"
#include "plataforma/TextoLocal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Deleter for unique_ptr, so every return path frees the handle.
struct FechaZip {
    void operator()(zip_t* za) const { zip_discard(za); }  // read only: nothing to write back
};
struct FechaEntrada {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Keeps what follows the later of the last '/' and the last '\\'. For example, "../../x" and
// "C:\\x" both give "x", "dir/" gives "", and "C:x" loses its drive and gives "x".
QString NomeBase(const QString& nomeGuardado)
{
    // lastIndexOf gives -1 when there is no separator, so mid(0) keeps the whole name.
    const qsizetype barra =
        std::max(nomeGuardado.lastIndexOf(QLatin1Char('/')), nomeGuardado.lastIndexOf(QLatin1Char('\\')));
    QString nome = nomeGuardado.mid(barra + 1);
    // A drive letter ("C:x") would name another place on Windows.
    if (nome.size() >= 2 && nome[1] == QLatin1Char(':'))
        nome = nome.mid(2);
    // Empty tells the callers to skip the entry; "." or ".." as a file name would point at the
    // folder itself or its parent.
    if (nome == QLatin1String(".") || nome == QLatin1String(".."))
        return {};
    return nome;
}

// The one sentence shape for failures; both the motivo fields and the libzip texts pass through
// it.
QString Falhou(const QString& arquivoZip, const QString& motivo)
{
    return QStringLiteral("Não foi possível descompactar %1: %2").arg(arquivoZip, motivo);
}

// Why an entry did not open; a missing or wrong password in a sentence the
// operator acts on, naming where that password is typed.
VerificacaoZip MotivoDaAbertura(const QString& arquivoZip, zip_t* za, OrigemSenhaZip origem)
{
    // Only the wording differs by origem; the EstadoZip and causa are the same either way.
    const bool configurada = origem == OrigemSenhaZip::Configuracao;
    // The archive's error holds the code left by the failed zip_fopen_index_encrypted.
    switch (zip_error_code_zip(zip_get_error(za))) {
    case ZIP_ER_NOPASSWD:
        return {EstadoZip::SemSenha,
                configurada ? QStringLiteral("O arquivo compactado %1 é protegido por senha, e nenhuma senha de arquivos "
                                             "compactados (ZipSenha) está configurada.")
                                  .arg(arquivoZip)
                            : QStringLiteral("O arquivo compactado %1 é protegido por senha: informe-a em \"Senha do "
                                             "arquivo\".")
                                  .arg(arquivoZip),
                QStringLiteral("protegido por senha, e nenhuma senha foi informada")};
    case ZIP_ER_WRONGPASSWD:
        return {EstadoZip::SenhaErrada,
                configurada ? QStringLiteral("A senha de arquivos compactados configurada (ZipSenha) não abre o arquivo "
                                             "%1: senha incorreta.")
                                  .arg(arquivoZip)
                            : QStringLiteral("A senha informada em \"Senha do arquivo\" não abre o arquivo %1: senha "
                                             "incorreta.")
                                  .arg(arquivoZip),
                QStringLiteral("senha incorreta")};
    // Any other cause (a bad method, a corrupt header) counts as damage, with libzip's text as the
    // causa.
    default: {
        const QString causa = DeTextoLocal(zip_strerror(za));
        return {EstadoZip::Danificado, Falhou(arquivoZip, causa), causa};
    }
    }
}

using ZipAberto = std::unique_ptr<zip_t, FechaZip>;

// The archive opened for reading, or why not (the sentence, and libzip's own words
// in `causa`).
ZipAberto AbreZip(const QString& arquivoZip, QString& erro, QString* causa = nullptr, const QString& nomeNaFrase = {})
{
    // zip_open reports its error only as this integer.
    int codigo = 0;
    ZipAberto za(zip_open(QFile::encodeName(arquivoZip).constData(), ZIP_RDONLY, &codigo));
    if (!za) {
        zip_error_t e;
        // Turns the bare code into a zip_error_t just to get its text; zip_error_fini releases it
        // below.
        zip_error_init_with_code(&e, codigo);
        const QString texto = DeTextoLocal(zip_error_strerror(&e));
        // nomeNaFrase lets the sentence name what the operator knows while the real path is
        // opened.
        erro = Falhou(nomeNaFrase.isEmpty() ? arquivoZip : nomeNaFrase, texto);
        if (causa)
            *causa = texto;
        zip_error_fini(&e);
    }
    // Null on failure, with erro (and causa, when asked for) already set.
    return za;
}

}  // namespace

// A file shorter than 4 bytes reads fewer bytes, matches neither signature and gives false.
bool EhArquivoZip(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray inicio = f.read(4);
    return inicio == QByteArrayLiteral("PK\x03\x04") || inicio == QByteArrayLiteral("PK\x05\x06");
}

// Not recursive. QFileInfo::isDir follows symlinks, so a link to a folder is kept along with real
// folders.
void LimpaPasta(const QString& pasta)
{
    QDirIterator it(pasta, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString caminho = it.next();
        if (!QFileInfo(caminho).isDir())
            QFile::remove(caminho);
    }
}

Extracao ExtraiArquivo(const QString& arquivoZip, const QString& pasta, const QByteArray& senha, OrigemSenhaZip origem,
                       const QString& nomeMostrado)
{
    Extracao r;
    // Used in every sentence below, so a scratch copy is named as the operator knows it.
    const QString comoSeChama = nomeMostrado.isEmpty() ? arquivoZip : nomeMostrado;
    const ZipAberto za = AbreZip(arquivoZip, r.erro, nullptr, comoSeChama);
    if (!za)
        return r;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(pasta)) {
        r.erro = Falhou(comoSeChama, QStringLiteral("a pasta %1 não pode ser criada.").arg(pasta));
        return r;
    }
    const zip_int64_t entradas = zip_get_num_entries(za.get(), 0);
    // One 1 MiB buffer is reused for every entry.
    QByteArray bloco(1 << 20, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < entradas; ++i) {
        const char* guardado = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!guardado)
            continue;
        // Two entries with the same base name land on one destino. The later one replaces the
        // earlier, and the path is listed twice in r.arquivos.
        const QString nome = NomeBase(QString::fromUtf8(guardado));
        if (nome.isEmpty())  // a folder entry, or a name that is no file
            continue;
        const QString destino = QDir(pasta).filePath(nome);
        // An entry that is not encrypted ignores the password.
        const std::unique_ptr<zip_file_t, FechaEntrada> entrada(zip_fopen_index_encrypted(
            za.get(), static_cast<zip_uint64_t>(i), 0, senha.isEmpty() ? nullptr : senha.constData()));
        // Stops the whole extraction. Files already written stay, and they stay listed in
        // r.arquivos.
        if (!entrada) {
            r.erro = MotivoDaAbertura(comoSeChama, za.get(), origem).motivo;
            return r;
        }
        // The backup inside is the database: owner-only from its first byte. A
        // file of that name is replaced, never written through with its own mode.
        QFile::remove(destino);
        // Cleared so the message reflects CriaSoDoDono's own failure and not a leftover errno.
        errno = 0;
        if (!CriaSoDoDono(destino)) {
            r.erro = Falhou(comoSeChama, QStringLiteral("%1 (%2)").arg(DeTextoLocal(std::strerror(errno)), destino));
            return r;
        }
        // Unbuffered: each block goes to the disk as it is written, so a disk that
        // fills up answers that write, with its reason.
        QFile saida(destino);
        // The file already exists empty and owner-only, so opening it keeps that mode.
        if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            r.erro = Falhou(comoSeChama, QStringLiteral("%1 (%2)").arg(saida.errorString(), destino));
            return r;
        }
        // A half-written backup must not be taken for the whole one: it goes. The
        // reason is read before, since removing the file clears the file's error.
        const auto desiste = [&](auto motivo) {
            // The text is built while saida still holds its error, because remove() would clear
            // it.
            const QString texto = motivo();
            saida.remove();
            r.erro = Falhou(comoSeChama, texto);
            return r;
        };
        // A full disk is said as such, with what the entry needs whole.
        zip_stat_t st;
        zip_stat_init(&st);
        // -1 when libzip cannot give the uncompressed size; MotivoDaGravacao receives that as
        // unknown.
        const qint64 necessarios = zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) == 0
                                           && (st.valid & ZIP_STAT_SIZE)
                                       ? static_cast<qint64>(st.size)
                                       : -1;
        const auto erroDaSaida = [&] { return MotivoDaGravacao(saida, destino, necessarios); };
        for (;;) {
            // Returns 0 at the end of the entry and a negative value on a read, decompression or
            // check failure; the size check, CRC and AES authentication are made as the end is
            // read.
            const zip_int64_t lidos = zip_fread(entrada.get(), bloco.data(), static_cast<zip_uint64_t>(bloco.size()));
            if (lidos < 0)
                return desiste([&] { return DeTextoLocal(zip_file_strerror(entrada.get())); });
            if (lidos == 0)
                break;
            if (!GravaTudo(saida, bloco.constData(), lidos))
                return desiste(erroDaSaida);
        }
        // With Unbuffered there is little left to flush, but a late write error still surfaces
        // here.
        if (!saida.flush())
            return desiste(erroDaSaida);
        saida.close();
        // Added only after the entry is whole, so r.arquivos never lists a partial file.
        r.arquivos << destino;
    }
    // Reached with erro empty only when every entry was written.
    return r;
}

VerificacaoZip VerificaArquivo(const QString& arquivoZip, const QByteArray& senha, OrigemSenhaZip origem)
{
    VerificacaoZip v;
    // On failure v keeps its default estado, Danificado, with motivo and causa from AbreZip.
    const ZipAberto za = AbreZip(arquivoZip, v.motivo, &v.causa);
    if (!za)
        return v;
    const zip_int64_t entradas = zip_get_num_entries(za.get(), 0);
    QByteArray bloco(1 << 20, Qt::Uninitialized);
    int arquivos = 0;
    for (zip_int64_t i = 0; i < entradas; ++i) {
        const char* guardado = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // The same skip rule as ExtraiArquivo, so both see the same entries.
        if (!guardado || NomeBase(QString::fromUtf8(guardado)).isEmpty())
            continue;
        const std::unique_ptr<zip_file_t, FechaEntrada> entrada(zip_fopen_index_encrypted(
            za.get(), static_cast<zip_uint64_t>(i), 0, senha.isEmpty() ? nullptr : senha.constData()));
        if (!entrada)
            return MotivoDaAbertura(arquivoZip, za.get(), origem);
        // The checks are made as the end of each entry is read.
        for (;;) {
            const zip_int64_t lidos = zip_fread(entrada.get(), bloco.data(), static_cast<zip_uint64_t>(bloco.size()));
            if (lidos < 0) {
                // causa carries the stored name, for example "CRC error (BASE.bkp)".
                v.causa = QStringLiteral("%1 (%2)").arg(DeTextoLocal(zip_file_strerror(entrada.get())),
                                                         QString::fromUtf8(guardado));
                v.motivo = Falhou(arquivoZip, v.causa);
                return v;
            }
            if (lidos == 0)
                break;
        }
        ++arquivos;
    }
    // Still Danificado by default, but with its own sentence.
    if (arquivos == 0) {
        v.motivo = QStringLiteral("O arquivo compactado %1 não contém nenhum arquivo.").arg(arquivoZip);
        v.causa = QStringLiteral("nenhum arquivo dentro");
        return v;
    }
    return {EstadoZip::Integro, {}, {}};
}

// "X.bkp.zip" gives "X.bkp", and ".ZIP" counts too; a name without the suffix is returned
// unchanged.
QString EntradaDoArquivo(const QString& nome)
{
    const QString zip = QStringLiteral(".zip");
    return nome.endsWith(zip, Qt::CaseInsensitive) ? nome.chopped(zip.size()) : nome;
}

VerificacaoZip ConfereArquivoNosso(const QString& arquivoZip, const QString& nome, bool cifrado)
{
    VerificacaoZip v;
    const ZipAberto za = AbreZip(arquivoZip, v.motivo, &v.causa);
    if (!za)
        return v;
    const QString esperada = EntradaDoArquivo(nome);
    const auto alheio = [&](const QString& causa) {
        return VerificacaoZip{EstadoZip::Alheio,
                              QStringLiteral("O arquivo %1 não foi gerado por este programa: %2.").arg(nome, causa), causa};
    };
    QStringList entradas;
    const zip_int64_t total = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < total; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // Entries whose stat fails or that have no name are left out of the count.
        if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) != 0 || !st.name)
            continue;
        const QString guardado = QString::fromUtf8(st.name);
        // The full stored name is compared below, not its base, so "pasta/X.bkp" does not match
        // "X.bkp".
        if (guardado.endsWith(QLatin1Char('/')))
            continue;  // a folder: no file
        // An entry in clear decides the case at once, before the count of entries is looked at.
        entradas << guardado;
        // A password set and an entry in clear: packed by someone without it.
        if (cifrado && (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE))
            return alheio(QStringLiteral("não é cifrado, e uma senha de arquivos compactados está definida"));
    }
    // Needs exactly one file entry with the expected name. For example, nome "A.bkp.zip" holding
    // "A.bkp" and "B" gives "deveria conter só A.bkp e contém A.bkp, B".
    if (entradas.size() != 1 || entradas.first() != esperada) {
        const QString achadas = entradas.isEmpty() ? QStringLiteral("nenhum") : entradas.join(QStringLiteral(", "));
        return alheio(QStringLiteral("deveria conter só %1 e contém %2").arg(esperada, achadas));
    }
    return {EstadoZip::Integro, {}, {}};
}

VerificacaoZip VerificaArquivoNosso(const QString& arquivoZip, const QString& nome, const QByteArray& senha,
                                    OrigemSenhaZip origem)
{
    // Any password given means the archive must be encrypted.
    const VerificacaoZip nosso = ConfereArquivoNosso(arquivoZip, nome, !senha.isEmpty());
    if (nosso.estado != EstadoZip::Integro)
        return nosso;
    // The full read runs only on an archive that passed the directory check.
    return VerificaArquivo(arquivoZip, senha, origem);
}
