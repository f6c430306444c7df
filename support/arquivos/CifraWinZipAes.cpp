#include "arquivos/CifraWinZipAes.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int TamanhoSal = 16;
constexpr int TamanhoChave = 32;
constexpr int Rodadas = 1000;
constexpr int Bloco = 16;
// Counter blocks encrypted per call: large enough that the per-call cost vanishes.
constexpr int BlocosPorVez = 4096;

void Exige(bool ok)
{
    if (!ok)
        throw std::runtime_error("falha da biblioteca de criptografia");
}

}  // namespace

struct CifraWinZipAes::Estado {
    EVP_CIPHER_CTX* aes = nullptr;
    EVP_MAC* mac = nullptr;
    EVP_MAC_CTX* hmac = nullptr;
    quint64 contador = 0;            // blocks of key stream used
    std::array<unsigned char, Bloco> fluxo{};  // key stream of the block in use
    int usados = Bloco;              // bytes of `fluxo` already used
    QByteArray contadores;           // counter blocks to encrypt
    QByteArray chaves;               // their key stream

    ~Estado()
    {
        EVP_CIPHER_CTX_free(aes);
        EVP_MAC_CTX_free(hmac);
        EVP_MAC_free(mac);
    }
};

CifraWinZipAes::CifraWinZipAes(const QByteArray& senha) : estado_(std::make_unique<Estado>())
{
    // A salt from the operating system's secure source: never the same twice.
    std::array<quint32, TamanhoSal / 4> sal{};
    QRandomGenerator::system()->fillRange(sal.data(), sal.size());
    // AES key, HMAC key, password check.
    std::array<unsigned char, 2 * TamanhoChave + 2> derivado{};
    Exige(PKCS5_PBKDF2_HMAC_SHA1(senha.constData(), int(senha.size()), reinterpret_cast<const unsigned char*>(sal.data()),
                                 TamanhoSal, Rodadas, int(derivado.size()), derivado.data())
          == 1);

    Estado& e = *estado_;
    e.aes = EVP_CIPHER_CTX_new();
    Exige(e.aes && EVP_EncryptInit_ex(e.aes, EVP_aes_256_ecb(), nullptr, derivado.data(), nullptr) == 1);
    EVP_CIPHER_CTX_set_padding(e.aes, 0);

    e.mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    Exige(e.mac != nullptr);
    e.hmac = EVP_MAC_CTX_new(e.mac);
    char sha1[] = "SHA1";
    const OSSL_PARAM parametros[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, sha1, 0),
                                     OSSL_PARAM_construct_end()};
    Exige(e.hmac && EVP_MAC_init(e.hmac, derivado.data() + TamanhoChave, TamanhoChave, parametros) == 1);

    cabecalho_ = QByteArray(reinterpret_cast<const char*>(sal.data()), TamanhoSal)
                 + QByteArray(reinterpret_cast<const char*>(derivado.data()) + 2 * TamanhoChave, 2);
    OPENSSL_cleanse(derivado.data(), derivado.size());
    e.contadores.fill('\0', BlocosPorVez * Bloco);
    // One block more than is ever written: EVP_EncryptUpdate asks for room for the
    // input plus a block, whatever the mode.
    e.chaves.resize(BlocosPorVez * Bloco + Bloco);
}

CifraWinZipAes::~CifraWinZipAes() = default;

void CifraWinZipAes::Cifra(QByteArray& dados)
{
    Estado& e = *estado_;
    auto* p = reinterpret_cast<unsigned char*>(dados.data());
    qsizetype resta = dados.size();
    // What is left of the block the last part began.
    while (resta > 0 && e.usados < Bloco) {
        *p++ ^= e.fluxo[size_t(e.usados++)];
        --resta;
    }
    auto* contadores = reinterpret_cast<unsigned char*>(e.contadores.data());
    auto* chaves = reinterpret_cast<unsigned char*>(e.chaves.data());
    while (resta > 0) {
        const qsizetype blocos = std::min<qsizetype>((resta + Bloco - 1) / Bloco, BlocosPorVez);
        for (qsizetype b = 0; b < blocos; ++b) {
            // The counter block: a 128-bit little-endian number from 1 (the high
            // half stays zero, written once).
            qToLittleEndian<quint64>(++e.contador, contadores + b * Bloco);
        }
        int feitos = 0;
        Exige(EVP_EncryptUpdate(e.aes, chaves, &feitos, contadores, int(blocos * Bloco)) == 1 && feitos == blocos * Bloco);
        const qsizetype n = std::min<qsizetype>(resta, blocos * Bloco);
        // Eight bytes at a time: a byte loop would cost more than AES itself.
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            quint64 d, k;
            std::memcpy(&d, p + i, 8);
            std::memcpy(&k, chaves + i, 8);
            d ^= k;
            std::memcpy(p + i, &d, 8);
        }
        for (; i < n; ++i)
            p[i] ^= chaves[i];
        p += n;
        resta -= n;
        // A part that ends inside a block leaves the rest of it for the next.
        if (const qsizetype sobra = blocos * Bloco - n; sobra > 0) {
            std::memcpy(e.fluxo.data(), chaves + (blocos - 1) * Bloco, Bloco);
            e.usados = int(Bloco - sobra);
        } else {
            e.usados = Bloco;
        }
    }
    Exige(EVP_MAC_update(e.hmac, reinterpret_cast<const unsigned char*>(dados.constData()), size_t(dados.size())) == 1);
}

QByteArray CifraWinZipAes::Autenticacao()
{
    std::array<unsigned char, 20> codigo{};
    size_t tamanho = 0;
    Exige(EVP_MAC_final(estado_->hmac, codigo.data(), &tamanho, codigo.size()) == 1);
    return QByteArray(reinterpret_cast<const char*>(codigo.data()), TamanhoAutenticacao);
}
