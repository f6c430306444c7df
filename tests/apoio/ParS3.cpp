/*
 * Reaches the local S3 peer only through curl, so what the server kept is checked by a client
 * apart from the program's. CurlS3 is the one path every request takes: it signs with curl's own
 * Signature V4, sends the body's SHA-256, and collects status, body and headers from a temporary
 * folder. GaranteParS3 probes the peer with a signed GET of "/" and runs the start script only
 * when that fails. NovoBucketS3, ObjetoS3, PoeObjetoS3 and ChavesS3 build paths of the form
 * "/<bucket>/<key>" on top of it. ContaParS3 and ConfiguraDestinoS3 hand the program the same
 * account and URL, so both clients see the same buckets.
 */
#include "apoio/ParS3.h"

#include "apoio/Arquivos.h"
#include "apoio/Processos.h"
#include "configuracao/Configuracao.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
QString PastaDoPar() { return QStringLiteral(VAULTRUN_BUILD_DIR "/par-rgw"); }
}

int PortaParS3() { return VAULTRUN_RGW_PORTA; }

QString UrlParS3() { return QStringLiteral("http://127.0.0.1:%1").arg(PortaParS3()); }

QString GaranteParS3()
{
    // A GET of "/" lists the account's buckets, so 200 means the gateway is up and takes these
    // credentials. Any other status, including 0 when curl could not connect, leads to a start.
    if (CurlS3(QStringLiteral("GET"), QStringLiteral("/")).status == 200)
        return {};
    // One start at a time: tests run side by side.
    QByteArray saida;
    // --close: the daemons it leaves running must not hold the lock.
    const int codigo = Executa(QStringLiteral("flock"),
                               {QStringLiteral("--close"), PastaDoPar() + QStringLiteral(".lock"), QStringLiteral(VAULTRUN_TESTS_DIR "/pares/rgw/iniciar.sh"),
                                PastaDoPar(), QString::number(PortaParS3()), QLatin1String(ChaveParS3),
                                QLatin1String(SegredoParS3)},
                               &saida);
    // The script's merged output is the reason given to the caller. An empty string is reserved
    // for success.
    return codigo == 0 ? QString() : QString::fromUtf8(saida);
}

RespostaCurlS3 CurlS3(const QString& metodo, const QString& caminho, const QStringList& extras, const QString& arquivoEnviado)
{
    // The folder and its files are removed when the function returns, so both files are read
    // before that, on the return line.
    QTemporaryDir dir;
    const QString corpo = dir.filePath(QStringLiteral("corpo"));
    const QString cabecalhos = dir.filePath(QStringLiteral("cabecalhos"));
    // The body goes to a file (-o) and the headers to another (-D), so the only thing on standard
    // output is the status that -w prints. -s keeps curl's progress meter out of it. The signature
    // is made for region us-east-1 and service s3.
    QStringList args{QStringLiteral("-s"), QStringLiteral("-o"), corpo, QStringLiteral("-D"), cabecalhos,
                     QStringLiteral("-w"), QStringLiteral("%{http_code}"), QStringLiteral("--aws-sigv4"),
                     QStringLiteral("aws:amz:us-east-1:s3"), QStringLiteral("--user"),
                     QLatin1String(ChaveParS3) + QLatin1Char(':') + QLatin1String(SegredoParS3)};
    // -I makes curl send a HEAD and not wait for a body. Other methods go through -X.
    if (metodo == QLatin1String("HEAD"))
        args << QStringLiteral("-I");
    else
        args << QStringLiteral("-X") << metodo;
    // curl signs the body's hash only when the request names it.
    const QByteArray hash = QCryptographicHash::hash(arquivoEnviado.isEmpty() ? QByteArray() : LeArquivo(arquivoEnviado),
                                                     QCryptographicHash::Sha256)
                                .toHex();
    // With no file the hash is of zero bytes, which matches a request with an empty body.
    args << QStringLiteral("-H") << QStringLiteral("x-amz-content-sha256: ") + QString::fromLatin1(hash);
    if (!arquivoEnviado.isEmpty())
        args << QStringLiteral("-T") << arquivoEnviado;
    // The extras come before the URL, and `caminho` is appended to it as it stands, so it must
    // start with '/'.
    args << extras << UrlParS3() + caminho;
    QByteArray saida;
    // When curl itself fails, the default response comes back: status 0 and empty body and
    // headers.
    if (Executa(QStringLiteral("curl"), args, &saida) != 0)
        return {};
    // Standard output holds only the code printed by -w, e.g. "200", which becomes 200.
    return {saida.trimmed().toInt(), LeArquivo(corpo), LeArquivo(cabecalhos)};
}

QString NovoBucketS3(bool bloqueio, QString* erro)
{
    // The 64 random bits are written as 16 lower-case hex digits padded with zeros. For example,
    // 255 gives "vr-00000000000000ff".
    const QString nome = QStringLiteral("vr-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    QStringList extras;
    // Object Lock can only be switched on when the bucket is created, through this header.
    if (bloqueio)
        extras << QStringLiteral("-H") << QStringLiteral("x-amz-bucket-object-lock-enabled: true");
    const RespostaCurlS3 r = CurlS3(QStringLiteral("PUT"), QLatin1Char('/') + nome, extras);
    // The message carries the status (0 when curl failed) and whatever body the server sent.
    if (r.status != 200) {
        if (erro)
            *erro = QStringLiteral("HTTP %1 %2").arg(r.status).arg(QString::fromUtf8(r.corpo));
        return {};
    }
    return nome;
}

PedidoS3 ContaParS3(const QString& bucket)
{
    PedidoS3 p;
    p.url = UrlParS3();
    p.bucket = bucket;
    p.chave = QLatin1String(ChaveParS3);
    p.segredo = SegredoParS3;
    return p;
}

void ConfiguraDestinoS3(Configuracao& cfg, const QString& bucket, const QString& prefixo)
{
    cfg.S3.S3URL = UrlParS3();
    cfg.S3.S3Bucket = bucket;
    cfg.S3.S3Prefixo = prefixo;
    cfg.S3.S3Chave = QLatin1String(ChaveParS3);
    cfg.S3.S3Segredo = SegredoParS3;
}

std::optional<QByteArray> ObjetoS3(const QString& bucket, const QString& chave)
{
    // '/' is left unencoded so a nested key keeps its path segments: "a b/c" is sent as "a%20b/c".
    const RespostaCurlS3 r = CurlS3(QStringLiteral("GET"), QLatin1Char('/') + bucket + QLatin1Char('/') + QString::fromLatin1(chave.toUtf8().toPercentEncoding("/")));
    // Any status other than 200, a missing key or a curl failure alike, reads as no object.
    if (r.status != 200)
        return std::nullopt;
    return r.corpo;
}

bool PoeObjetoS3(const QString& bucket, const QString& chave, const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("objeto"));
    // CurlS3 uploads only from a file (-T), so the bytes go to a temporary one first.
    if (!GravaArquivo(arquivo, bytes))
        return false;
    return CurlS3(QStringLiteral("PUT"), QLatin1Char('/') + bucket + QLatin1Char('/') + QString::fromLatin1(chave.toUtf8().toPercentEncoding("/")),
                  {}, arquivo)
               .status
        == 200;
}

QStringList ChavesS3(const QString& bucket, const QString& prefixo)
{
    // The prefix is encoded completely, '/' included, since it travels in the query. A single
    // listing of at most 1000 keys is asked for.
    const RespostaCurlS3 r = CurlS3(QStringLiteral("GET"), QLatin1Char('/') + bucket + QStringLiteral("?max-keys=1000&prefix=")
                                                           + QString::fromLatin1(prefixo.toUtf8().toPercentEncoding()));
    QStringList chaves;
    // Keys are taken out of the XML by pattern, not by a parser. Of the XML escapes, only &amp; is
    // turned back into '&'.
    static const QRegularExpression chave(QStringLiteral("<Key>([^<]*)</Key>"));
    for (auto m = chave.globalMatch(QString::fromUtf8(r.corpo)); m.hasNext();) {
        QString k = m.next().captured(1);
        k.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        chaves << k;
    }
    // Sorted, so tests can compare against a fixed list whatever order the server used.
    chaves.sort();
    return chaves;
}
