#include "arquivos/Compacta.h"

#include "plataforma/Plataforma.h"
#include "arquivos/FonteZipDeflate.h"
#include "plataforma/TextoLocal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <zip.h>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QString TextoZip(zip_error_t* erro) { return DeTextoLocal(zip_error_strerror(erro)); }

// Frees the archive handle on every path out of Compacta that did not close it.
struct ZipAberto {
    zip_t* za = nullptr;
    ~ZipAberto()
    {
        if (za)
            zip_discard(za);
    }
};

} // namespace

namespace {

Falha FalhaCompactacao(const QString& arquivo, const QString& arquivoZip, const QString& motivo)
{
    return {QStringLiteral("Falha ao compactar %1 em %2: %3").arg(arquivo, arquivoZip, motivo)};
}

// What becomes of a file already under the archive's name.
enum class NomeTomado { Substitui, Recusa };

// Gives `temporario` the name `arquivoZip` only where nothing holds it yet:
// renameat2 with RENAME_NOREPLACE where the kernel and the filesystem know it;
// else a hard link, which refuses an existing name as atomically, then the
// temporary's name removed. Where neither is there (FAT, some network shares)
// the name is looked at and then taken: the run lock keeps every other run of
// the database out meanwhile.
std::error_code RenomeiaSemSubstituir(const QString& temporario, const QString& arquivoZip)
{
    const QByteArray de = QFile::encodeName(temporario);
    const QByteArray para = QFile::encodeName(arquivoZip);
#if defined(__linux__)
    if (::renameat2(AT_FDCWD, de.constData(), AT_FDCWD, para.constData(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return {errno, std::generic_category()};
#endif
#if defined(Q_OS_UNIX)
    if (::link(de.constData(), para.constData()) == 0) {
        ::unlink(de.constData());
        return {};
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS)
        return {errno, std::generic_category()};
#endif
    if (QFileInfo::exists(arquivoZip) || QFileInfo(arquivoZip).isSymLink())
        return std::make_error_code(std::errc::file_exists);
    std::error_code ec;
    std::filesystem::rename(de.toStdString(), para.toStdString(), ec);
    return ec;
}

// Gives the prepared archive its name; what was under that name is replaced or
// makes it fail, as `tomado` says.
Resultado<> DaONome(const QString& temporario, const QString& arquivo, const QString& arquivoZip, NomeTomado tomado)
{
    const QString pasta = QFileInfo(arquivoZip).absolutePath();
    std::error_code ec;
    if (tomado == NomeTomado::Recusa) {
        ec = RenomeiaSemSubstituir(temporario, arquivoZip);
    } else {
        // std::filesystem::rename replaces an existing archive in one step,
        // which QFile::rename refuses to do.
        std::filesystem::rename(QFile::encodeName(temporario).toStdString(),
                                QFile::encodeName(arquivoZip).toStdString(), ec);
    }
    if (ec) {
        QFile::remove(temporario);
        if (ec == std::errc::file_exists)
            return FalhaCompactacao(arquivo, arquivoZip,
                                    QStringLiteral("já existe um arquivo com esse nome, que não é substituído"));
        return FalhaCompactacao(arquivo, arquivoZip, DeTextoLocal(QByteArray::fromStdString(ec.message())));
    }
    // Makes the rename itself durable where the platform can sync a folder; where
    // it cannot, the archive's contents are already safe, so that is no failure.
    SincronizaArquivo(pasta);
    return {};
}

// The archive given its name, then `arquivo` deleted: what Compacta ends with.
Resultado<> Publica(const QString& temporario, const QString& arquivo, const QString& arquivoZip, NomeTomado tomado)
{
    if (const Resultado<> nomeado = DaONome(temporario, arquivo, arquivoZip, tomado); !nomeado)
        return nomeado;
    QFile origem(arquivo);
    if (!origem.remove())
        return Falha{QStringLiteral("Arquivo %1 compactado em %2, mas falha ao apagá-lo: %3")
                         .arg(arquivo, arquivoZip, origem.errorString())};
    return {};
}

}

Resultado<> CompactaMantendo(const QString& arquivo, const QString& arquivoZip, const QByteArray& senha)
{
    const Resultado<QString> temporario = PreparaArquivo(arquivo, arquivoZip, senha);
    if (!temporario)
        return temporario.falha();
    return DaONome(*temporario, arquivo, arquivoZip, NomeTomado::Recusa);
}

Resultado<> CompactaNovo(const QString& arquivo, const QString& arquivoZip, const QByteArray& senha)
{
    const Resultado<QString> temporario = PreparaArquivo(arquivo, arquivoZip, senha);
    if (!temporario)
        return temporario.falha();
    return Publica(*temporario, arquivo, arquivoZip, NomeTomado::Recusa);
}

Resultado<> Compacta(const QString& arquivo, const QString& arquivoZip, const QByteArray& senha)
{
    const Resultado<QString> temporario = PreparaArquivo(arquivo, arquivoZip, senha);
    if (!temporario)
        return temporario.falha();
    return PublicaArquivo(*temporario, arquivo, arquivoZip);
}

Resultado<QString> PreparaArquivo(const QString& arquivo, const QString& arquivoZip, const QByteArray& senha)
{
    auto falha = [&](const QString& motivo) { return FalhaCompactacao(arquivo, arquivoZip, motivo); };

    // Checked before anything is created: libzip would only notice inside
    // zip_close, and would word a missing file as a generic open failure.
    {
        QFile origem(arquivo);
        if (!QFileInfo(arquivo).isFile())
            return falha(QFileInfo::exists(arquivo) ? QStringLiteral("não é um arquivo comum")
                                                   : DeTextoLocal(std::strerror(ENOENT)));
        if (!origem.open(QIODevice::ReadOnly))
            return falha(origem.errorString());
    }

    const QFileInfo destino(arquivoZip);
    const QString pasta = destino.absolutePath();

    // The entry's data comes already deflated on every core; libzip only frames
    // it. Declared before the archive handle, so it outlives the source libzip
    // makes of it.
    FonteZipDeflate deflate(arquivo, senha);

    // Readers (libzip, 7-Zip) take the password as a C string: with a NUL inside
    // the archive could never be opened.
    if (senha.contains('\0'))
        return falha(QStringLiteral("a senha do arquivo compactado não pode conter o caractere nulo."));
    // libzip marks an entry AES-256 only where it could encrypt one itself.
    if (!senha.isEmpty() && !zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        return falha(QStringLiteral("a biblioteca libzip desta instalação não cifra em AES-256."));

    // libzip itself writes to "<name>.XXXXXX" and renames onto <name>, but it never
    // flushes to disk. So it builds a hidden temporary archive (ignored by pruning
    // if a crash leaves it behind; the next good run removes it, see Sobras.h),
    // which is flushed and only then given its name.
    // The archive holds the database: owner-only from its first byte. The hidden
    // name is created here, empty and owner-only; libzip gives its own
    // "<name>.XXXXXX" the mode of the file it replaces, so that one is owner-only
    // too, and so is the archive it becomes.
    QString temporario;
    for (int tentativa = 0;; ++tentativa) {
        temporario = pasta + QStringLiteral("/.") + destino.fileName() + QLatin1Char('.')
                     + QString::number(QRandomGenerator::global()->generate(), 36);
        errno = 0;
        if (CriaSoDoDono(temporario))
            break;
        if (errno != EEXIST || tentativa >= 10)
            return falha(DeTextoLocal(std::strerror(errno ? errno : EEXIST)));
    }
    auto apaga = qScopeGuard([&temporario] { QFile::remove(temporario); });

    ZipAberto arq;
    {
        int codigo = 0;
        arq.za = zip_open(QFile::encodeName(temporario).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
        if (!arq.za) {
            zip_error_t erro;
            zip_error_init_with_code(&erro, codigo);
            const QString motivo = TextoZip(&erro);
            zip_error_fini(&erro);
            return falha(motivo);
        }
    }

    const QByteArray nomeEntrada = QFileInfo(arquivo).fileName().toUtf8();
    zip_source_t* fonte = deflate.Cria(arq.za);
    if (!fonte)
        return falha(TextoZip(zip_get_error(arq.za)));
    const zip_int64_t indice = zip_file_add(arq.za, nomeEntrada.constData(), fonte, ZIP_FL_ENC_UTF_8);
    if (indice < 0) {
        zip_source_free(fonte);
        return falha(TextoZip(zip_get_error(arq.za)));
    }
    // WinZip AES-256 (libzip writes its AE-2 record). The source hands over the
    // data already deflated and encrypted: the entry is marked AES-256 without a
    // password, so libzip, which sees the same method in the source's stat, only
    // frames it. Given the password, libzip would encrypt it once more, byte by
    // byte, at a fraction of the speed.
    if (!senha.isEmpty()
        && zip_file_set_encryption(arq.za, static_cast<zip_uint64_t>(indice), ZIP_EM_AES_256, nullptr) < 0)
        return falha(TextoZip(zip_get_error(arq.za)));

    // zip_close pulls the compressed stream into the temporary archive. On
    // failure libzip removes its own partial output and the handle stays ours to
    // discard; on success the handle is gone. A failure on the reading side is
    // worded by the source, libzip would only say "read error".
    if (zip_close(arq.za) != 0)
        return falha(!deflate.erro().isEmpty() ? deflate.erro() : TextoZip(zip_get_error(arq.za)));
    arq.za = nullptr;

    // Without this a crash right after the rename could leave an archive of the
    // right name with blocks that never reached the disk.
    errno = 0;
    if (!SincronizaArquivo(temporario)) {
        const int codigo = errno;
        return falha(QStringLiteral("não foi possível gravar no disco")
                    + (codigo ? QStringLiteral(" (%1)").arg(DeTextoLocal(std::strerror(codigo))) : QString()));
    }
    apaga.dismiss();
    return temporario;
}

Resultado<> PublicaArquivo(const QString& temporario, const QString& arquivo, const QString& arquivoZip)
{
    return Publica(temporario, arquivo, arquivoZip, NomeTomado::Substitui);
}
