// What the object storage settings may hold, judged before any request: the
// bucket name by S3's own rules, a folder that stays inside the bucket, a lock a
// server takes. The settings check, Zozedad --definir and the run all ask this
// one rule (their own tests show each refusing through it).
#include "apoio/Texto.h"
#include "destinos/s3/LimitesS3.h"

#include <gtest/gtest.h>

namespace {

TEST(LimitesS3, NomeDoBucket)
{
    const QString sessentaEQuatro(64, QLatin1Char('a'));
    const struct {
        QString bucket;
        QString problema;  // empty: a bucket name
    } casos[] = {
        {QStringLiteral("copias-2026"), {}},
        {QStringLiteral("a.b-c"), {}},
        {QStringLiteral("abc"), {}},
        {QString(63, QLatin1Char('a')), {}},
        {QStringLiteral("10.0.0.1.copias"), {}},
        // Into the request's path, these reach another bucket, or a folder of
        // this one the settings never named.
        {QStringLiteral("faultb/inj"),
         QStringLiteral("o nome do bucket \"faultb/inj\" não pode ter \"/\": a pasta dentro dele vai em \"Pasta no bucket\" (S3Prefixo)")},
        {QStringLiteral("../faultb"),
         QStringLiteral("o nome do bucket \"../faultb\" não pode ter \"/\": a pasta dentro dele vai em \"Pasta no bucket\" (S3Prefixo)")},
        {QStringLiteral("Upper"),
         QStringLiteral("o nome do bucket \"Upper\" só pode ter letras minúsculas sem acento, algarismos, \".\" e \"-\" (\"U\" não é aceito)")},
        {QStringLiteral("cópias"),
         QStringLiteral("o nome do bucket \"cópias\" só pode ter letras minúsculas sem acento, algarismos, \".\" e \"-\" (\"ó\" não é aceito)")},
        {QStringLiteral("cop_ias"),
         QStringLiteral("o nome do bucket \"cop_ias\" só pode ter letras minúsculas sem acento, algarismos, \".\" e \"-\" (\"_\" não é aceito)")},
        {QStringLiteral("-x"), QStringLiteral("o nome do bucket \"-x\" deve começar e terminar com letra ou algarismo")},
        {QStringLiteral("copias."), QStringLiteral("o nome do bucket \"copias.\" deve começar e terminar com letra ou algarismo")},
        {QStringLiteral("a..b"), QStringLiteral("o nome do bucket \"a..b\" não pode ter dois pontos seguidos (\"..\")")},
        {QStringLiteral("ab"), QStringLiteral("o nome do bucket \"ab\" deve ter de 3 a 63 caracteres (tem 2)")},
        {sessentaEQuatro, QStringLiteral("o nome do bucket \"%1\" deve ter de 3 a 63 caracteres (tem 64)").arg(sessentaEQuatro)},
        {QStringLiteral("192.168.1.1"), QStringLiteral("o nome do bucket \"192.168.1.1\" não pode ter a forma de um endereço IP")},
        {QString(), QStringLiteral("o bucket não foi informado")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ProblemaDoBucketS3(c.bucket), c.problema) << c.bucket.toStdString();
}

TEST(LimitesS3, DiasDeBloqueio)
{
    const struct {
        int dias;
        bool aceito;
    } casos[] = {{-1, false}, {0, true}, {1, true}, {36500, true}, {36501, false}, {2147483647, false}};
    for (const auto& c : casos) {
        const QString problema = ProblemaDoBloqueioS3(c.dias);
        EXPECT_EQ(problema.isEmpty(), c.aceito) << c.dias;
        if (!c.aceito) {
            EXPECT_EQ(problema, QStringLiteral("os dias de bloqueio devem estar entre 0 e 36500 (100 anos); %1 não é aceito").arg(c.dias));
        }
    }
}

TEST(LimitesS3, PastaNoBucket)
{
    const QString sobe = QStringLiteral(" não pode ter \".\" nem \"..\" entre barras: eles levariam as cópias para fora da pasta");
    const struct {
        QString prefixo;
        QString problema;
    } casos[] = {
        {QString(), {}},
        {QStringLiteral("/"), {}},
        {QStringLiteral("loja/copias"), {}},
        {QStringLiteral("/loja/copias/"), {}},
        {QStringLiteral("loja/.copias/v1.2"), {}},
        {QStringLiteral("a/../b"), QStringLiteral("a pasta no bucket \"a/../b\"") + sobe},
        {QStringLiteral(".."), QStringLiteral("a pasta no bucket \"..\"") + sobe},
        {QStringLiteral("/../outro/"), QStringLiteral("a pasta no bucket \"/../outro/\"") + sobe},
        {QStringLiteral("a/./b"), QStringLiteral("a pasta no bucket \"a/./b\"") + sobe},
        {QStringLiteral("./"), QStringLiteral("a pasta no bucket \"./\"") + sobe},
        {QStringLiteral("a//b"), QStringLiteral("a pasta no bucket \"a//b\" não pode ter duas barras seguidas (\"//\")")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ProblemaDoPrefixoS3(c.prefixo), c.problema) << c.prefixo.toStdString();
}

// The account's first broken rule names its key: the bucket as the account uses
// it (blanks around it dropped; empty is left to the account's own check), then
// the folder, then the lock.
TEST(LimitesS3, PrimeiraRegraComASuaChave)
{
    const struct {
        const char* caso;
        QString bucket, prefixo;
        int dias;
        const char* chave;  // nullptr: accepted
    } casos[] = {
        {"all good, blanks around the bucket", QStringLiteral(" copias-2026 "), QStringLiteral("loja"), 30, nullptr},
        {"no bucket: nothing of it to judge", QString(), QString(), 0, nullptr},
        {"bucket before folder and lock", QStringLiteral("../faultb"), QStringLiteral(".."), -1, "S3Bucket"},
        {"folder before lock", QStringLiteral("copias"), QStringLiteral("a/../b"), 36501, "S3Prefixo"},
        {"folder even without a bucket", QString(), QStringLiteral(".."), 0, "S3Prefixo"},
        {"lock", QStringLiteral("copias"), QString(), 2147483647, "S3Bloqueio"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        PedidoS3 p;
        p.bucket = c.bucket;
        p.prefixo = c.prefixo;
        p.bloqueioDias = c.dias;
        const std::optional<RecusaS3> recusa = RecusaDosLimitesS3(p);
        ASSERT_EQ(recusa.has_value(), c.chave != nullptr);
        if (recusa) {
            EXPECT_STREQ(recusa->chave, c.chave);
        }
    }
}

}  // namespace
