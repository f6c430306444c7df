/*
 * Hands libzip a callback source whose bytes are the file already deflated by DeflateParalelo and,
 * with a password, encrypted by CifraWinZipAes, so libzip only frames them. The constructor
 * records the file's size, time and mode, and Cria registers Comando with this object as its
 * state. libzip then drives OPEN, STAT, READ and CLOSE. OPEN starts a fresh stream and cipher and
 * resets the read state. Le drains the stream into libzip's buffers and appends the authentication
 * code after the last chunk; at the end it records the CRC, which a later STAT reports. Failures
 * are kept in words in erro_ and, for libzip, in erroZip_.
 */
#include "arquivos/FonteZipDeflate.h"

#include "plataforma/TextoLocal.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

// The POSIX mode of a regular file with these permissions, as libzip's own file
// source stores it in the entry's external attributes (and so as unzip restores it).
quint32 ModoPosix(QFileDevice::Permissions p)
{
    // 0100000 is the octal regular-file type bit; each granted permission then adds its own octal
    // bit, so owner read and write alone give 0100600.
    quint32 modo = 0100000;  // regular file
    const std::pair<QFileDevice::Permission, quint32> bits[] = {
        {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100},
        {QFileDevice::ReadGroup, 040},  {QFileDevice::WriteGroup, 020},  {QFileDevice::ExeGroup, 010},
        {QFileDevice::ReadOther, 04},   {QFileDevice::WriteOther, 02},   {QFileDevice::ExeOther, 01}};
    for (const auto& [permissao, bit] : bits)
        if (p.testFlag(permissao))
            modo |= bit;
    return modo;
}

} // namespace

FonteZipDeflate::FonteZipDeflate(const QString& arquivo, QByteArray senha) : arquivo_(arquivo), senha_(std::move(senha))
{
    const QFileInfo info(arquivo);
    tamanho_ = info.size();
    modificado_ = info.lastModified();
    permissoes_ = ModoPosix(info.permissions());
    zip_error_init(&erroZip_);
}

zip_source_t* FonteZipDeflate::Cria(zip_t* za) { return zip_source_function(za, &FonteZipDeflate::Comando, this); }

zip_int64_t FonteZipDeflate::Estado(zip_stat_t* st) const
{
    zip_stat_init(st);
    st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME;
    st->size = static_cast<zip_uint64_t>(tamanho_);
    st->comp_method = ZIP_CM_DEFLATE;
    st->mtime = static_cast<time_t>(modificado_.toSecsSinceEpoch());
    if (!senha_.isEmpty()) {
        st->valid |= ZIP_STAT_ENCRYPTION_METHOD;
        st->encryption_method = ZIP_EM_AES_256;
    }
    // Before Le has reached the end, CRC and compressed size stay out of valid rather than being
    // reported as zero.
    if (completo_) {
        st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
        st->crc = crc_;
        st->comp_size = static_cast<zip_uint64_t>(comprimido_);
    }
    // libzip takes the return as the number of bytes filled; Comando has already checked that the
    // buffer holds a whole zip_stat_t.
    return sizeof(zip_stat_t);
}

// Copies up to maximo bytes into destino, refilling pedaco_ from the stream whenever it is used
// up. It returns the count copied, and that count is 0 once completo_ is set, which tells libzip
// the data has ended.
zip_int64_t FonteZipDeflate::Le(char* destino, zip_uint64_t maximo)
{
    zip_uint64_t copiados = 0;
    while (copiados < maximo && !completo_) {
        if (entregue_ == pedaco_.size()) {
            DeflateParalelo::Proximo proximo = fluxo_->ProximoPedaco();
            if (!proximo.erro.isEmpty()) {
                erro_ = proximo.erro;
                zip_error_set(&erroZip_, ZIP_ER_READ, 0);
                return -1;
            }
            // With a cipher, the stream's end first yields the authentication code as one more
            // chunk. autenticado_ stops the next end from adding it again, so that second end
            // finishes as it would without a cipher.
            if (proximo.fim && cifra_ && !autenticado_) {
                pedaco_ = cifra_->Autenticacao();
                entregue_ = 0;
                autenticado_ = true;
                continue;
            }
            if (proximo.fim) {
                // The CRC is the stream's own, and is read only after its last chunk.
                crc_ = fluxo_->crc();
                completo_ = true;
                break;
            }
            // Each chunk is encrypted in place before any of its bytes are copied, so the cipher
            // sees the data in stream order.
            pedaco_ = std::move(proximo.bytes);
            entregue_ = 0;
            if (cifra_)
                cifra_->Cifra(pedaco_);
        }
        // n is the smaller of what is left of the chunk and the room left, with the room capped at
        // 1 GiB to fit qsizetype. For example, 300 bytes left and 100 of room copies 100, and
        // entregue_ keeps the other 200 for the next call.
        const qsizetype n = std::min<qsizetype>(pedaco_.size() - entregue_,
                                                static_cast<qsizetype>(std::min<zip_uint64_t>(maximo - copiados, 1 << 30)));
        std::memcpy(destino + copiados, pedaco_.constData() + entregue_, static_cast<size_t>(n));
        entregue_ += n;
        copiados += static_cast<zip_uint64_t>(n);
        // This counts every byte handed out, including the cipher's header and authentication
        // code.
        comprimido_ += n;
    }
    return static_cast<zip_int64_t>(copiados);
}

zip_int64_t FonteZipDeflate::Comando(void* estado, void* dados, zip_uint64_t tamanho, zip_source_cmd_t comando)
{
    auto* fonte = static_cast<FonteZipDeflate*>(estado);
    switch (comando) {
    case ZIP_SOURCE_OPEN:
        // Each opening streams the file anew. Nothing may be thrown through
        // libzip, which is C: a thread that cannot start is a failure to open.
        try {
            // Assigning a new stream destroys any stream left from an earlier opening.
            fonte->fluxo_ = std::make_unique<DeflateParalelo>(fonte->arquivo_, fonte->tamanho_);
            // A new salt for each opening: the keys are never used twice.
            fonte->cifra_ = fonte->senha_.isEmpty() ? nullptr : std::make_unique<CifraWinZipAes>(fonte->senha_);
        } catch (const std::exception& e) {
            fonte->erro_ = QStringLiteral("não foi possível iniciar a compressão (%1)").arg(DeTextoLocal(e.what()));
            zip_error_set(&fonte->erroZip_, ZIP_ER_MEMORY, 0);
            return -1;
        }
        // The encrypted entry's data starts with the salt and password check.
        fonte->pedaco_ = fonte->cifra_ ? fonte->cifra_->cabecalho() : QByteArray();
        fonte->entregue_ = 0;
        fonte->autenticado_ = false;
        // These are reset so a reopened source counts again from zero and its stat lacks the CRC
        // until the new end.
        fonte->comprimido_ = 0;
        fonte->completo_ = false;
        return 0;
    case ZIP_SOURCE_READ:
        return fonte->Le(static_cast<char*>(dados), tamanho);
    case ZIP_SOURCE_CLOSE:
        fonte->fluxo_.reset();
        fonte->cifra_.reset();
        fonte->pedaco_.clear();
        return 0;
    case ZIP_SOURCE_STAT:
        if (tamanho < sizeof(zip_stat_t))
            return -1;
        return fonte->Estado(static_cast<zip_stat_t*>(dados));
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        if (tamanho < sizeof(zip_file_attributes_t))
            return -1;
        auto* atributos = static_cast<zip_file_attributes_t*>(dados);
        atributos->valid = ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
        atributos->host_system = ZIP_OPSYS_UNIX;
        // The mode goes in the high 16 bits. The low bit is the MS-DOS read-only flag, set when
        // owner write is missing: 0100644 gives 0x81A40000.
        atributos->external_file_attributes = (fonte->permissoes_ << 16) | ((fonte->permissoes_ & 0200) ? 0 : 1);
        if (!fonte->senha_.isEmpty()) {
            atributos->valid |= ZIP_FILE_ATTRIBUTES_VERSION_NEEDED;
            atributos->version_needed = 51;  // AES encryption
        }
        return 0;
    }
    case ZIP_SOURCE_ERROR:
        // Copies erroZip_ into libzip's buffer, with the result the library computes.
        return zip_error_to_data(&fonte->erroZip_, dados, tamanho);
    case ZIP_SOURCE_FREE:
        // The object itself belongs to the caller; only the workers stop here.
        fonte->fluxo_.reset();
        // Only the error record is released here; the object stays valid for its owner.
        zip_error_fini(&fonte->erroZip_);
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // libzip sends only these commands; any other falls to the default case below.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
        zip_error_set(&fonte->erroZip_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}
