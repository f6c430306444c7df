/*
 * Tests an account with the same steps an upload uses, all on one ServidorFtp session. The test
 * lists the folder to log in, stores the file under its own name, compares the stored size with
 * the local one, and deletes the file. Unlike EnviaFtp, it uses no partial name and never creates
 * the folder. Deletes made while handling a failure carry libcurl's "*" prefix, so a failing
 * delete cannot hide the first cause. The final delete is unmarked, and its failure is the test's
 * failure.
 */
#include "destinos/ftp/ProvaContaFtp.h"

#include "destinos/ftp/ServidorFtp.h"

#include <QFile>
#include <QFileInfo>

Resultado<ContaFtpProvada> ProvaContaFtp(const PedidoFtp& pedido)
{
    QFile arquivo(pedido.arquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        return Falha{QStringLiteral("não foi possível abrir o arquivo %1: %2").arg(pedido.arquivo, arquivo.errorString())};
    const qint64 tamanho = arquivo.size();
    const Resultado<QByteArray> base = BaseDoServidor(pedido);
    if (!base)
        return base.falha();
    const QString nome = QFileInfo(pedido.arquivo).fileName();

    ServidorFtp s(pedido, *base);
    // A null handle means libcurl could not start a session.
    if (!s.handle())
        return SemBiblioteca();
    // A folder the test would make is a folder it leaves behind.
    curl_easy_setopt(s.handle(), CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));

    // The listing logs in and enters the folder without writing anything.
    if (const Resultado<QByteArray> nomes = s.Lista(nullptr, true); !nomes) {
        const Falha& erro = nomes.falha();
        // With folder creation off, a missing folder "copias" shows up here as denied or not
        // found, and the message names it.
        switch (s.sessao().UltimoCodigo()) {
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_REMOTE_FILE_NOT_FOUND:
            return Precedida(QStringLiteral("a pasta \"%1\" não pôde ser aberta no servidor: ").arg(pedido.pasta), erro);
        case CURLE_LOGIN_DENIED:
            // SFTP's reason names its cause already (password, key, passphrase),
            // and so does libcurl's sentence; the server's reply alone gets one.
            return !erro.frase.isEmpty() ? erro : Precedida(QStringLiteral("o servidor recusou o usuário e a senha: "), erro);
        default:
            return erro;
        }
    }
    // Read once the listing has connected and the server's certificate has been checked.
    const ContaFtpProvada provada{s.certificadoGarantido()};

    Leitura leitura{&arquivo};
    s.PreparaEnvio(leitura, tamanho);
    // true adds "*", so a failing delete does not fail the request that carries it.
    const auto apaga = [&](bool relevaFalha) {
        const QByteArray marca = relevaFalha ? "*" : "";
        return s.Comandos({marca + s.ComandoApaga(nome)});
    };
    const Resultado<> enviado = s.Envia(s.Url(nome));
    // A server refused for its key or certificate gets no delete, since nothing more is sent to
    // it.
    if (leitura.falhou || !enviado) {
        if (!s.recusado())
            static_cast<void>(apaga(true));
        if (leitura.falhou)
            return Falha{QStringLiteral("erro ao ler o arquivo %1: %2").arg(pedido.arquivo, arquivo.errorString())};
        return Precedida(QStringLiteral("o arquivo de teste não pôde ser enviado: "), enviado.falha());
    }
    const Resultado<qint64> guardado = TamanhoGuardado(s, nome);
    // With 1048576 bytes local and 524288 reported, the delete is tried and the message gives
    // "524288 de 1048576".
    if (!guardado || *guardado != tamanho) {
        static_cast<void>(apaga(true));
        if (!guardado)
            return Precedida(QStringLiteral("o tamanho do arquivo de teste no servidor não pôde ser conferido: "), guardado.falha());
        return Falha{QStringLiteral("o servidor guardou %1 de %2 bytes do arquivo de teste").arg(*guardado).arg(tamanho)};
    }
    // An unmarked delete: a failure here leaves the test file on the server, so it is reported.
    if (const Resultado<> apagado = apaga(false); !apagado)
        return Precedida(QStringLiteral("o arquivo de teste %1 foi enviado mas não pôde ser apagado do servidor: ").arg(nome),
                         apagado.falha());
    // The proof holds only what the listing step learned about the certificate.
    return provada;
}
