/*
 * Lays out the backup mail as three byte regions, the fixed head in inicio_, the attachment's
 * base64 and the closing boundary in fim_, and hands them out in order through Le. Abre must run
 * first: it builds the headers, opens the archive and fixes tamanho_ before any byte is read. Le
 * moves posicao_ across the regions and, inside the attachment, calls EncheBloco whenever the
 * encoded block is used up, so only one raw and one encoded block are held at a time.
 */
#include "destinos/email/ComposicaoEmail.h"

#include "destinos/email/CabecalhosEmail.h"
#include "destinos/email/CodificacaoMime.h"
#include "destinos/email/EnderecosEmail.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cstring>

namespace {
// File bytes encoded per block: a multiple of 57 so every block ends on a whole
// base64 line.
constexpr qint64 BlocoArquivo = 57 * 8192;

QByteArray LimiteNovo()
{
    // "=_" cannot appear in base64 nor in quoted-printable text, so the boundary
    // never collides with a part's body.
    QByteArray aleatorio(12, '\0');
    // Twelve random bytes become 24 hex digits after the fixed prefix.
    QRandomGenerator::global()->generate(aleatorio.begin(), aleatorio.end());
    return "=_Vaultrun_" + aleatorio.toHex();
}

// Every recipient, one per line so a long list stays within the line limit.
QByteArray Para(const QString& configurado)
{
    // When not one entry reads as an address, the configured text is still written through
    // CabecalhoEndereco.
    const ListaEnderecos lista = LeEnderecos(configurado);
    if (lista.enderecos.isEmpty())
        return CabecalhoEndereco(configurado);
    QByteArray para;
    for (const EnderecoEmail& e : lista.enderecos)
        para += (para.isEmpty() ? QByteArray() : QByteArray(",\r\n ")) + CabecalhoCaixa(e.nome, e.endereco);
    return para;
}
}

ComposicaoEmail::ComposicaoEmail(DadosMensagem dados) : dados_(std::move(dados))
{
    // A boundary given in DadosMensagem is used unchanged; only an empty one draws a random one.
    dados_limite_ = dados_.limite.isEmpty() ? LimiteNovo() : dados_.limite;
}

QString ComposicaoEmail::Abre()
{
    const QByteArray cabecalhos = "Date: " + DataEmail(QDateTime::currentDateTime()) + "\r\n"
        "Message-ID: " + IdentificadorMensagem(EnderecoSmtp(dados_.remetente)) + "\r\n"
        "From: " + CabecalhoEndereco(dados_.remetente) + "\r\n"
        "To: " + Para(dados_.destinatario) + "\r\n"
        "Subject: " + CabecalhoTexto(dados_.assunto) + "\r\n"
        "X-Mailer: " + ProgramaEmail() + "\r\n"
        "MIME-Version: 1.0\r\n";
    const QByteArray parteTexto = "Content-Type: text/plain; charset=UTF-8\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        + QuotedPrintable((dados_.texto.isEmpty() ? dados_.assunto : dados_.texto).toUtf8()) + "\r\n";
    if (dados_.arquivo.isEmpty()) {
        // Nothing to attach: the whole message is its headers and the text.
        inicio_ = cabecalhos + parteTexto;
        tamanho_ = inicio_.size();
        return {};
    }
    arquivo_.setFileName(dados_.arquivo);
    if (!arquivo_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QStringLiteral("não foi possível abrir o arquivo %1: %2").arg(dados_.arquivo, arquivo_.errorString());
    // This size is the one announced in size= and counted into tamanho_; EncheBloco reads exactly
    // this many bytes, and no more even if the file grows.
    bytesArquivo_ = arquivo_.size();
    const QString nome = QFileInfo(dados_.arquivo).fileName();
    const QByteArray& b = dados_limite_;

    inicio_ = cabecalhos
        + "Content-Type: multipart/mixed;\r\n boundary=\"" + b + "\"\r\n"
        // The preamble below is UTF-8 text outside any part.
        "Content-Transfer-Encoding: 8bit\r\n"
        "\r\n"
        + QStringLiteral("Esta mensagem está no formato MIME. Caso seu sistema de email não\r\n"
                         "reconheça este formato, alguns itens podem não estar legíveis.").toUtf8()
        + "\r\n--" + b + "\r\n"
        + parteTexto
        + "\r\n--" + b + "\r\n"
        "Content-Type: application/x-zip-compressed;\r\n " + Parametro("name", nome) + "\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment;\r\n " + Parametro("filename", nome) + ";\r\n size="
        + QByteArray::number(bytesArquivo_) + "\r\n"
        "\r\n";
    fim_ = "\r\n--" + b + "--\r\n";
    // With every block a multiple of 57 bytes except the last, the blocks' encodings add up to
    // TamanhoBase64 of the whole file, so the size holds before any byte is read.
    tamanho_ = inicio_.size() + TamanhoBase64(bytesArquivo_) + fim_.size();
    bruto_.resize(BlocoArquivo);
    // A full block encodes to 8192 lines of 76 characters plus CRLF, 8192 × 78 = 638976 bytes, the
    // most one EncheBloco writes.
    codificado_.resize(static_cast<size_t>(TamanhoBase64(BlocoArquivo)));
    return {};
}

bool ComposicaoEmail::EncheBloco()
{
    // The last block takes only what remains: a 100000-byte file is read as one block of 100000
    // bytes, as BlocoArquivo is 466944.
    const qint64 pedir = std::min(BlocoArquivo, bytesArquivo_ - lidosArquivo_);
    qint64 lidos = 0;
    while (lidos < pedir) {
        const qint64 n = arquivo_.read(bruto_.data() + lidos, pedir - lidos);
        if (n <= 0) {
            // The attachment's size is already in the headers: a file that shrank
            // or failed cannot be sent as announced.
            erro_ = n < 0 ? QStringLiteral("erro ao ler o arquivo %1: %2").arg(dados_.arquivo, arquivo_.errorString())
                          : QStringLiteral("o arquivo %1 ficou menor durante o envio").arg(dados_.arquivo);
            return false;
        }
        lidos += n;
    }
    lidosArquivo_ += lidos;
    noBloco_ = Base64Linhas(bruto_.data(), lidos, codificado_.data());
    doBloco_ = 0;
    return true;
}

qint64 ComposicaoEmail::Le(char* destino, qint64 maximo)
{
    // An error is sticky: once EncheBloco failed, every later call returns -1.
    if (!erro_.isEmpty())
        return -1;
    qint64 copiados = 0;
    const qint64 fimInicio = inicio_.size();
    // Without an attachment fim_ is empty and fimAnexo equals fimInicio, so only the first branch
    // ever runs.
    const qint64 fimAnexo = tamanho_ - fim_.size();
    while (copiados < maximo && posicao_ < tamanho_) {
        qint64 n = 0;
        // Each pass copies from the region posicao_ is in, up to its end or maximo: with inicio_
        // of 60 bytes, posicao_ 30 and maximo 100, the first pass copies 30 bytes of inicio_ and
        // the next goes on into the base64.
        if (posicao_ < fimInicio) {
            n = std::min(maximo - copiados, fimInicio - posicao_);
            std::memcpy(destino + copiados, inicio_.constData() + posicao_, static_cast<size_t>(n));
        }
        else if (posicao_ < fimAnexo) {
            // A new block is read only when the current one is fully handed out; on the first pass
            // both counters are 0, so the first block is read here.
            if (doBloco_ == noBloco_ && !EncheBloco())
                return -1;
            n = std::min(maximo - copiados, noBloco_ - doBloco_);
            std::memcpy(destino + copiados, codificado_.data() + doBloco_, static_cast<size_t>(n));
            doBloco_ += n;
        }
        else {
            n = std::min(maximo - copiados, tamanho_ - posicao_);
            std::memcpy(destino + copiados, fim_.constData() + (posicao_ - fimAnexo), static_cast<size_t>(n));
        }
        copiados += n;
        posicao_ += n;
    }
    return copiados;
}
