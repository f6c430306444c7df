/*
 * Tests an FTP, FTPS or SFTP account end to end without leaving anything on the server. It opens
 * the local file and builds the server URL, then opens a ServidorFtp session. A listing logs in
 * and enters the folder. The file is stored under its own name, its stored size is compared with
 * the local one, and the file is deleted. Each failure becomes a Portuguese reason in a
 * ResultadoTransferencia.
 */
#include "transferencias/ProvaContaFtp.h"

#include "transferencias/ServidorFtp.h"
#include "transferencias/Url.h"

#include <QFile>
#include <QFileInfo>

ResultadoTransferencia ProvaContaFtp(const PedidoFtp& pedido, bool* certificadoGarantido)
{
    QFile arquivo(pedido.arquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        return ResultadoTransferencia::Falha(QStringLiteral("não foi possível abrir o arquivo %1: %2").arg(pedido.arquivo, arquivo.errorString()));
    const qint64 tamanho = arquivo.size();
    const bool sftp = pedido.protocolo == ProtocoloFtp::Sftp;
    const auto base = UrlServidor(sftp ? "sftp" : "ftp", pedido.host, pedido.porta);
    if (!base)
        return ResultadoTransferencia::Falha(QStringLiteral("servidor ou porta inválidos: \"%1\", porta %2").arg(pedido.host).arg(pedido.porta));
    if (const QString problema = ProblemaChave(pedido); !problema.isEmpty())
        return ResultadoTransferencia::Falha(problema);
    const QString nome = QFileInfo(pedido.arquivo).fileName();

    ServidorFtp s(pedido, *base);
    CURL* c = s.handle();
    if (!c)
        return ResultadoTransferencia::Falha(QStringLiteral("não foi possível iniciar a biblioteca de transferência"));
    // A folder the test would make is a folder it leaves behind.
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));

    // The listing logs in and enters the folder without writing anything.
    QByteArray nomes;
    Falha erro = s.Lista(nullptr, true, &nomes);
    if (!erro.vazio()) {
        // The listing's error code chooses the wording. Access denied or file not found means the
        // folder could not be entered.
        switch (s.sessao().UltimoCodigo()) {
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_REMOTE_FILE_NOT_FOUND:
            return ResultadoTransferencia::Falha(
                QStringLiteral("a pasta \"%1\" não pôde ser aberta no servidor: %2").arg(pedido.pasta, erro.texto()));
        case CURLE_LOGIN_DENIED:
            // SFTP's reason names its cause already (password, key, passphrase),
            // and so does libcurl's sentence; the server's reply alone gets one.
            return ResultadoTransferencia::Falha(!erro.frase.isEmpty()
                                                     ? erro.texto()
                                                     : QStringLiteral("o servidor recusou o usuário e a senha: ") + erro.texto());
        default:
            return ResultadoTransferencia::Falha(erro.texto());
        }
    }
    // Only reached once the listing has logged in, so the TLS check has already run.
    if (certificadoGarantido)
        *certificadoGarantido = s.certificadoGarantido();

    Leitura leitura{&arquivo};
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(tamanho));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &Le);
    curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
    // With relevaFalha the command gets a leading "*", the mark that lets its failure pass. That
    // is used for clean-up after a step has already failed, so the first error stays the one
    // reported.
    const auto apaga = [&](bool relevaFalha) {
        const QByteArray marca = relevaFalha ? "*" : "";
        return s.Comandos({marca + s.ComandoApaga(nome)});
    };
    erro = s.Envia(s.Url(nome));
    if (leitura.falhou || !erro.vazio()) {
        // Clean-up is skipped when s.recusado() reports a refusal.
        if (!s.recusado())
            apaga(true);
        if (leitura.falhou)
            return ResultadoTransferencia::Falha(QStringLiteral("erro ao ler o arquivo %1: %2").arg(pedido.arquivo, arquivo.errorString()));
        return ResultadoTransferencia::Falha(QStringLiteral("o arquivo de teste não pôde ser enviado: ") + erro.texto());
    }
    // A negative size means the size could not be learned, and `erro` says why. Any other mismatch
    // is reported with both byte counts.
    const qint64 guardado = TamanhoGuardado(s, nome, &erro);
    if (guardado != tamanho) {
        apaga(true);
        if (guardado < 0)
            return ResultadoTransferencia::Falha(QStringLiteral("o tamanho do arquivo de teste no servidor não pôde ser conferido: ") + erro.texto());
        return ResultadoTransferencia::Falha(QStringLiteral("o servidor guardou %1 de %2 bytes do arquivo de teste").arg(guardado).arg(tamanho));
    }
    // Here the delete's own failure counts: a test file left on the server is reported.
    erro = apaga(false);
    if (!erro.vazio())
        return ResultadoTransferencia::Falha(QStringLiteral("o arquivo de teste %1 foi enviado mas não pôde ser apagado do servidor: %2").arg(nome, erro.texto()));
    return ResultadoTransferencia::Sucesso();
}
