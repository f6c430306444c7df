#pragma once
// WinZip AES-256 encryption of one ZIP entry's data (the format 7-Zip, WinZip and
// libzip read): a 16-byte salt and a 2-byte password check, then the data
// encrypted with AES-256 in counter mode (little-endian counter from 1), then the
// first 10 bytes of HMAC-SHA1 over the encrypted data. Keys come from the
// password by PBKDF2-HMAC-SHA1, 1000 rounds.
//
// libzip encrypts byte by byte; this does whole blocks with the processor's AES
// instructions, so that encrypting costs a small part of deflating.
#include <QByteArray>

#include <memory>

class CifraWinZipAes {
public:
    // Throws std::runtime_error when the crypto library refuses (no memory).
    explicit CifraWinZipAes(const QByteArray& senha);
    ~CifraWinZipAes();
    CifraWinZipAes(const CifraWinZipAes&) = delete;
    CifraWinZipAes& operator=(const CifraWinZipAes&) = delete;

    // What comes before the data: salt and password check (18 bytes).
    const QByteArray& cabecalho() const { return cabecalho_; }
    // Encrypts the next part of the data in place.
    void Cifra(QByteArray& dados);
    // What comes after the data (10 bytes); call once, after the last part.
    QByteArray Autenticacao();

    static constexpr int TamanhoCabecalho = 18;
    static constexpr int TamanhoAutenticacao = 10;

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
    QByteArray cabecalho_;
};
