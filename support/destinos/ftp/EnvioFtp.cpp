#include "destinos/ftp/EnvioFtp.h"

#include "arquivos/NomeArquivo.h"
#include "destinos/ftp/ServidorFtp.h"
#include "plataforma/TextoLocal.h"

#include <QFile>
#include <QFileInfo>

ResultadoTransferencia EnviaFtp(const PedidoFtp& pedido)
{
    QFile arquivo(pedido.arquivo);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Falha{QStringLiteral("não foi possível abrir o arquivo %1: %2").arg(pedido.arquivo, arquivo.errorString())};
    const qint64 tamanho = arquivo.size();

    const Resultado<QByteArray> base = BaseDoServidor(pedido);
    if (!base)
        return base.falha();
    const QString nome = QFileInfo(pedido.arquivo).fileName();
    const QString temporario = NomeParcial(nome);

    ServidorFtp s(pedido, *base);
    if (!s.handle())
        return SemBiblioteca();
    Leitura leitura{&arquivo};
    s.PreparaEnvio(leitura, tamanho);
    curl_easy_setopt(s.handle(), CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    s.sessao().DefineProgresso(pedido.progresso, tamanho, s.sftp() ? QByteArray() : QByteArray("STOR "));

    // The archive's name only ever holds a whole, checked copy; what a failure
    // leaves behind under the temporary name is removed when the server lets us.
    const auto apagaTemporario = [&] {
        // What is left is the server's to keep when it refuses: the upload's
        // own failure is the one told.
        static_cast<void>(s.Comandos({"*" + s.ComandoApaga(temporario)}));
    };
    const Resultado<> enviado = s.Envia(s.Url(temporario));
    s.sessao().DesligaProgresso();
    if (leitura.falhou) {
        apagaTemporario();
        return Falha{QStringLiteral("erro ao ler o arquivo %1: %2").arg(pedido.arquivo, arquivo.errorString())};
    }
    if (!enviado) {
        if (!s.recusado())
            apagaTemporario();
        return enviado.falha();
    }

    const Resultado<qint64> guardado = TamanhoGuardado(s, temporario);
    if (!guardado) {
        apagaTemporario();
        return Precedida(QStringLiteral("o tamanho do arquivo no servidor não pôde ser conferido: "), guardado.falha());
    }
    if (*guardado != tamanho) {
        apagaTemporario();
        return Falha{QStringLiteral("o servidor guardou %1 de %2 bytes do arquivo").arg(*guardado).arg(tamanho)};
    }

    // SFTP's rename does not replace a file (OpenSSH): a same-named copy of
    // this very run goes first.
    const Resultado<> renomeado = s.sftp() ? s.Comandos({"*rm " + s.CaminhoSftp(nome), "rename " + s.CaminhoSftp(temporario) + ' ' + s.CaminhoSftp(nome)})
                    : s.Comandos({"RNFR " + ParaTextoLocal(temporario), "RNTO " + ParaTextoLocal(nome)});
    if (!renomeado) {
        apagaTemporario();
        return Precedida(QStringLiteral("o arquivo enviado não pôde receber seu nome: "), renomeado.falha());
    }

    return Transferido();
}
