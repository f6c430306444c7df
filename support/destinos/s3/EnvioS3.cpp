#include "destinos/s3/EnvioS3.h"

#include "destinos/s3/BloqueioS3.h"
#include "destinos/s3/RepeticaoS3.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <future>

namespace {

Falha Falhou(const QString& texto) { return {texto}; }

// A success that names what the server stored, as far as it said.
ResultadoTransferencia Guardado(const QString& versao, const QByteArray& etag)
{
    return Transferencia{{}, versao, etag, 0};
}

// The MD5 (base64, as Content-MD5 carries it) of `tamanho` bytes of `arquivo`
// from `inicio`; empty when they cannot be read.
QByteArray Md5DoTrecho(QFile& arquivo, qint64 inicio, qint64 tamanho)
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (!arquivo.seek(inicio))
        return {};
    QByteArray bloco(1024 * 1024, Qt::Uninitialized);
    for (qint64 falta = tamanho; falta > 0;) {
        const qint64 lidos = arquivo.read(bloco.data(), std::min<qint64>(falta, bloco.size()));
        if (lidos <= 0)
            return {};
        md5.addData(QByteArrayView(bloco.constData(), lidos));
        falta -= lidos;
    }
    return md5.result().toBase64();
}

class Envio {
public:
    Envio(const PedidoS3& p, QFile& arquivo, qint64 total, QString chave)
        : p_(p), arquivo_(arquivo), total_(total), chave_(std::move(chave))
    {
    }

    ResultadoTransferencia Inteiro(const QList<QByteArray>& bloqueio)
    {
        int tentativas = 0;
        const RespostaS3 r = EnviaTrecho({}, 0, total_, Md5DoTrecho(arquivo_, 0, total_), bloqueio, &tentativas);
        if (!r.ok())
            return MotivoS3(p_, r, tentativas);
        return Guardado(VersaoDaResposta(r), EtagSemAspas(r.cabecalhos.value("etag")));
    }

    ResultadoTransferencia EmPartes(const QList<QByteArray>& bloqueio)
    {
        RequisicaoS3 inicio;
        inicio.metodo = "POST";
        inicio.chaveObjeto = chave_;
        inicio.consulta = "uploads=";
        inicio.cabecalhos = bloqueio;
        const RespostaS3 criado = ExecutaS3(p_, inicio);
        const QString id = TextoXml(criado.corpo, QLatin1StringView("UploadId"));
        if (!criado.ok() || id.isEmpty())
            return criado.ok() ? Falhou(QStringLiteral("o servidor não deu o número do envio em partes")) : MotivoS3(p_, criado);
        const QByteArray uploadId = "uploadId=" + CodificaConsulta(id);

        const qint64 parte = TamanhoDaParte(p_, total_);
        QByteArray conclusao = "<CompleteMultipartUpload>";
        // The next part's MD5 is read (through a handle of its own) while this
        // part travels: the disk is read twice, but the wait only once.
        const auto md5DaParte = [this, parte](qint64 inicioParte) {
            return std::async(std::launch::async, [arquivo = arquivo_.fileName(), inicioParte, tamanho = std::min(parte, total_ - inicioParte)] {
                QFile leitura(arquivo);
                return leitura.open(QIODevice::ReadOnly) ? Md5DoTrecho(leitura, inicioParte, tamanho) : QByteArray();
            });
        };
        std::future<QByteArray> md5 = md5DaParte(0);
        int numero = 1;
        for (qint64 inicioParte = 0; inicioParte < total_; inicioParte += parte, ++numero) {
            const qint64 tamanho = std::min(parte, total_ - inicioParte);
            const QByteArray md5Desta = md5.get();
            if (inicioParte + parte < total_)
                md5 = md5DaParte(inicioParte + parte);
            int tentativas = 0;
            const RespostaS3 r = EnviaTrecho("partNumber=" + QByteArray::number(numero) + '&' + uploadId, inicioParte,
                                             tamanho, md5Desta, {}, &tentativas);
            const QByteArray etag = r.cabecalhos.value("etag");
            if (!r.ok() || etag.isEmpty()) {
                Aborta(uploadId);
                return r.ok() ? Falhou(QStringLiteral("o servidor não confirmou a parte %1").arg(numero))
                              : Precedida(QStringLiteral("parte %1: ").arg(numero), MotivoS3(p_, r, tentativas));
            }
            conclusao += "<Part><PartNumber>" + QByteArray::number(numero) + "</PartNumber><ETag>"
                + etag + "</ETag></Part>";
        }
        conclusao += "</CompleteMultipartUpload>";

        RequisicaoS3 fim;
        fim.metodo = "POST";
        fim.chaveObjeto = chave_;
        fim.consulta = uploadId;
        RespostaS3 r = ExecutaS3ComCorpo(p_, fim, conclusao);
        // The completion may fail after its 200 has gone out: the error is then
        // the body.
        if (r.ok() && r.corpo.contains("<Error>")) {
            r.codigo = TextoXml(r.corpo, QLatin1StringView("Code"));
            r.mensagem = TextoXml(r.corpo, QLatin1StringView("Message"));
            r.status = 500;
        }
        if (!r.ok()) {
            Aborta(uploadId);
            return MotivoS3(p_, r);
        }
        return Guardado(VersaoDaResposta(r), EtagSemAspas(TextoXml(r.corpo, QLatin1StringView("ETag")).toUtf8()));
    }

private:
    // One request whose body is a stretch of the archive, with its MD5 (empty:
    // the stretch could not be read), sent again while its failure may pass.
    // `tentativas` is told how many times it went.
    RespostaS3 EnviaTrecho(const QByteArray& consulta, qint64 inicio, qint64 tamanho, const QByteArray& md5,
                           const QList<QByteArray>& cabecalhos, int* tentativas)
    {
        return RepeteSePassageira([&] { return EnviaTrechoUmaVez(consulta, inicio, tamanho, md5, cabecalhos); }, tentativas);
    }

    RespostaS3 EnviaTrechoUmaVez(QByteArray consulta, qint64 inicio, qint64 tamanho, const QByteArray& md5,
                                 QList<QByteArray> cabecalhos)
    {
        if (md5.isEmpty() || !arquivo_.seek(inicio)) {
            RespostaS3 falha;
            falha.leituraFalhou = true;
            return falha;
        }
        RequisicaoS3 q;
        q.metodo = "PUT";
        q.chaveObjeto = chave_;
        q.consulta = std::move(consulta);
        q.cabecalhos = std::move(cabecalhos);
        q.cabecalhos << "Content-MD5: " + md5;
        q.corpo = &arquivo_;
        q.tamanhoCorpo = tamanho;
        // The archive's bytes are vouched for by their MD5, which the server
        // checks; a signed SHA-256 as well would read every byte once more here
        // and once more on the server, for no copy any safer.
        q.sha256Corpo = "UNSIGNED-PAYLOAD";
        // A stretch sent again is not told twice: the bar waits where it was.
        q.aoEnviar = [this, inicio](qint64 enviado) {
            if (!p_.progresso || inicio + enviado <= maiorContado_)
                return;
            maiorContado_ = inicio + enviado;
            p_.progresso(maiorContado_, total_);
        };
        return ExecutaS3(p_, q);
    }

    // The parts already stored go with the upload: none is left billing the
    // customer.
    void Aborta(const QByteArray& uploadId)
    {
        RequisicaoS3 r;
        r.metodo = "DELETE";
        r.chaveObjeto = chave_;
        r.consulta = uploadId;
        ExecutaS3(p_, r);
    }

    const PedidoS3& p_;
    QFile& arquivo_;
    qint64 total_;
    QString chave_;
    qint64 maiorContado_ = -1;  // the most bytes told to the progress
};

}  // namespace

ResultadoTransferencia EnviaS3(const PedidoS3& pedido)
{
    QFile arquivo(pedido.arquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        return Falhou(QStringLiteral("não foi possível abrir o arquivo %1: %2").arg(pedido.arquivo, arquivo.errorString()));
    const qint64 total = arquivo.size();
    if (const QString problema = ProblemaDoEnderecoS3(pedido); !problema.isEmpty())
        return Falhou(problema);

    if (pedido.bloqueioDias > 0) {
        const BloqueioDoBucket b = ConsultaBloqueio(pedido);
        if (!b.consultado)
            return b.motivo;
        if (!b.ativo)
            return Falhou(FraseSemBloqueio(pedido.bucket));
    }
    const QDateTime bloqueadoAte = FimDoBloqueio(pedido.bloqueioDias, QDateTime::currentDateTimeUtc());
    const QList<QByteArray> bloqueio = CabecalhosBloqueio(bloqueadoAte);

    const QString chave = ChaveDoObjeto(pedido, QFileInfo(pedido.arquivo).fileName());
    if (pedido.progresso)
        pedido.progresso(0, total);
    Envio envio(pedido, arquivo, total, chave);
    const bool emPartes = total >= pedido.limiteMultipart;
    const ResultadoTransferencia enviado = emPartes ? envio.EmPartes(bloqueio) : envio.Inteiro(bloqueio);
    if (!enviado)
        return enviado;

    // The version this upload stored is the one checked (and locked): another
    // writer's, stored meanwhile under the same name, is not this archive.
    RequisicaoS3 consulta;
    consulta.metodo = "HEAD";
    consulta.chaveObjeto = chave;
    consulta.consulta = ConsultaDaVersao(enviado->versao);
    RespostaS3 guardado = ExecutaS3(pedido, consulta);
    if (!guardado.ok())
        return Precedida(QStringLiteral("o tamanho do arquivo no servidor não pôde ser conferido: "), MotivoS3(pedido, guardado));
    bool lido = false;
    const qint64 tamanho = guardado.cabecalhos.value("content-length").toLongLong(&lido);
    if (!lido || tamanho != total)
        return Falhou(QStringLiteral("o servidor guardou %1 de %2 bytes do arquivo").arg(lido ? tamanho : -1).arg(total));
    // A server that names the version only when asked for it.
    Transferencia resultado = *enviado;
    if (resultado.versao.isEmpty())
        resultado.versao = VersaoDaResposta(guardado);
    if (resultado.etag.isEmpty())
        resultado.etag = EtagSemAspas(guardado.cabecalhos.value("etag"));

    // Some servers (Ceph's RADOS Gateway 16 among them) store an upload in parts
    // without the lock its creation asked for: the lock is then set on the
    // stored version. An archive that stays unlocked is no locked copy.
    if (emPartes && bloqueadoAte.isValid() && !guardado.cabecalhos.contains("x-amz-object-lock-retain-until-date")) {
        if (const Resultado<> bloqueado = BloqueiaObjeto(pedido, chave, resultado.versao.toUtf8(), bloqueadoAte); !bloqueado)
            return Precedida(QStringLiteral("o arquivo foi enviado mas não pôde ser bloqueado: "), bloqueado.falha());
        consulta.consulta = ConsultaDaVersao(resultado.versao);
        guardado = ExecutaS3(pedido, consulta);
    }
    if (bloqueadoAte.isValid() && !guardado.cabecalhos.contains("x-amz-object-lock-retain-until-date"))
        return Falhou(QStringLiteral("o arquivo foi enviado mas o servidor não o bloqueou"));
    return resultado;
}
