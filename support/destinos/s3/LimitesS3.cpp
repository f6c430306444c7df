/*
 * Checks the object storage settings against fixed rules before any server is asked. Each Problema
 * function returns the wording of the first rule its value breaks, or empty; RecusaDosLimitesS3
 * runs the bucket, folder and lock checks in that order and pairs the first failure with its
 * setting's key.
 */
#include "destinos/s3/LimitesS3.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Only ASCII lowercase letters and digits count, so uppercase and accented letters fall to the
// character loop.
bool LetraOuAlgarismo(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')); }

}  // namespace

QString ProblemaDoBucketS3(const QString& bucket)
{
    if (bucket.isEmpty())
        return QStringLiteral("o bucket não foi informado");
    const QString inicio = QStringLiteral("o nome do bucket \"%1\" ").arg(bucket);
    if (bucket.contains(QLatin1Char('/')))
        return inicio + QStringLiteral("não pode ter \"/\": a pasta dentro dele vai em \"Pasta no bucket\" (S3Prefixo)");
    // Characters are checked before the ends and the length, so "Loja" is refused for its "L".
    for (const QChar c : bucket)
        if (!LetraOuAlgarismo(c) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            return inicio
                + QStringLiteral("só pode ter letras minúsculas sem acento, algarismos, \".\" e \"-\" (\"%1\" não é aceito)").arg(c);
    if (!LetraOuAlgarismo(bucket.front()) || !LetraOuAlgarismo(bucket.back()))
        return inicio + QStringLiteral("deve começar e terminar com letra ou algarismo");
    if (bucket.contains(QLatin1String("..")))
        return inicio + QStringLiteral("não pode ter dois pontos seguidos (\"..\")");
    // Reached only by names of valid characters, so "ab" is refused here with "tem 2".
    if (bucket.size() < 3 || bucket.size() > 63)
        return inicio + QStringLiteral("deve ter de 3 a 63 caracteres (tem %1)").arg(bucket.size());
    // Such a name would be read as a server's address in a virtual-host URL.
    static const QRegularExpression ip(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$"));
    if (ip.match(bucket).hasMatch())
        return inicio + QStringLiteral("não pode ter a forma de um endereço IP");
    return {};
}

QString ProblemaDoPrefixoS3(const QString& prefixo)
{
    const QString pasta = PrefixoDoBucket(prefixo);
    if (pasta.isEmpty())
        return {};
    // PrefixoDoBucket leaves exactly one final slash, dropped here before splitting: "a/./b" gives
    // "a", ".", "b", and "loja//x" gives an empty piece.
    const QStringList trechos = pasta.chopped(1).split(QLatin1Char('/'));
    for (const QString& t : trechos)
        if (t == QLatin1String(".") || t == QLatin1String(".."))
            return QStringLiteral("a pasta no bucket \"%1\" não pode ter \".\" nem \"..\" entre barras: eles levariam as "
                                  "cópias para fora da pasta")
                .arg(prefixo.trimmed());
    if (trechos.contains(QString()))
        return QStringLiteral("a pasta no bucket \"%1\" não pode ter duas barras seguidas (\"//\")").arg(prefixo.trimmed());
    return {};
}

QString ProblemaDoBloqueioS3(int dias)
{
    // 0 is accepted and means no lock.
    if (dias >= 0 && dias <= MaximoDiasBloqueioS3)
        return {};
    return QStringLiteral("os dias de bloqueio devem estar entre 0 e %1 (100 anos); %2 não é aceito")
        .arg(MaximoDiasBloqueioS3)
        .arg(dias);
}

std::optional<RecusaS3> RecusaDosLimitesS3(const PedidoS3& pedido)
{
    // Trimmed, so spaces around the name are not refused; the prefix goes untrimmed, since
    // PrefixoDoBucket trims it itself.
    const QString bucket = pedido.bucket.trimmed();
    if (!bucket.isEmpty())
        if (QString problema = ProblemaDoBucketS3(bucket); !problema.isEmpty())
            return RecusaS3{"S3Bucket", std::move(problema)};
    if (QString problema = ProblemaDoPrefixoS3(pedido.prefixo); !problema.isEmpty())
        return RecusaS3{"S3Prefixo", std::move(problema)};
    if (QString problema = ProblemaDoBloqueioS3(pedido.bloqueioDias); !problema.isEmpty())
        return RecusaS3{"S3Bloqueio", std::move(problema)};
    return std::nullopt;
}
