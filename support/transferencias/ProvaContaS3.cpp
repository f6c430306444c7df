/*
 * Tests an S3 account by storing a small object under a random name, reading it back and deleting
 * it. It then looks up the bucket's lock settings through ConsultaBloqueio. The first failing step
 * fills `prova.resultado` and ends the test.
 */
#include "transferencias/ProvaContaS3.h"

#include "transferencias/ContaS3.h"
#include "transferencias/RequisicaoS3.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QRandomGenerator>

ProvaS3 ProvaContaS3(const PedidoS3& pedido)
{
    ProvaS3 prova;
    if (const QString problema = ProblemaDoEnderecoS3(pedido); !problema.isEmpty()) {
        prova.resultado = ResultadoTransferencia::Falha(problema);
        return prova;
    }
    // A unique name: no object of the folder, nor a test running at the same
    // time, is ever touched.
    const QString nome = QStringLiteral(".vaultrun-teste-")
        + QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
    QByteArray conteudo = "Arquivo de teste do Zozedad; pode ser apagado.\n";
    QBuffer corpo(&conteudo);
    corpo.open(QIODevice::ReadOnly);
    RequisicaoS3 envio;
    envio.metodo = "PUT";
    envio.chaveObjeto = ChaveDoObjeto(pedido, nome);
    envio.corpo = &corpo;
    envio.tamanhoCorpo = conteudo.size();
    envio.sha256Corpo = QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex();
    // Content-MD5 lets the server reject a body that arrived altered.
    envio.cabecalhos << "Content-MD5: " + QCryptographicHash::hash(conteudo, QCryptographicHash::Md5).toBase64();
    if (const RespostaS3 r = ExecutaS3(pedido, envio); !r.ok()) {
        prova.resultado = ResultadoTransferencia::Falha(QStringLiteral("o arquivo de teste não pôde ser enviado: ") + MotivoS3(pedido, r));
        return prova;
    }

    QByteArray lido;
    QBuffer saida(&lido);
    saida.open(QIODevice::WriteOnly);
    RequisicaoS3 leitura;
    leitura.chaveObjeto = envio.chaveObjeto;
    leitura.saida = &saida;
    const RespostaS3 lida = ExecutaS3(pedido, leitura);
    // The delete runs before either read check, so the object is removed even when reading it back
    // failed. Its result is only reported after those checks.
    const ResultadoTransferencia apagado = ContaS3(pedido).apaga(PeloNome(nome));
    if (!lida.ok()) {
        prova.resultado = ResultadoTransferencia::Falha(QStringLiteral("o arquivo de teste não pôde ser lido de volta: ") + MotivoS3(pedido, lida));
        return prova;
    }
    if (lido != conteudo) {
        prova.resultado = ResultadoTransferencia::Falha(
            QStringLiteral("o arquivo de teste voltou diferente do enviado (%1 de %2 bytes)").arg(lido.size()).arg(conteudo.size()));
        return prova;
    }
    if (!apagado.ok) {
        prova.resultado = ResultadoTransferencia::Falha(
            QStringLiteral("o arquivo de teste %1 foi enviado mas não pôde ser apagado do servidor: %2").arg(envio.chaveObjeto, apagado.motivo));
        return prova;
    }
    // The lock query runs only after the whole round trip succeeded.
    prova.bloqueio = ConsultaBloqueio(pedido);
    prova.resultado = ResultadoTransferencia::Sucesso();
    return prova;
}
