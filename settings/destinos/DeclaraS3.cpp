// What the object storage destination declares to the settings tool: the fields
// of its tab, its checks and its test.
#include "destinos/DeclaracoesDestinos.h"

#include "configuracao/Configuracao.h"
#include "destinos/CamposVazios.h"
#include "destinos/s3/DestinoS3.h"
#include "destinos/s3/LimitesS3.h"
#include "destinos/s3/ProvaContaS3.h"

namespace {

// Its tab: the page's object name.
constexpr AbaConfiguracao Aba{"abaNuvem"};

using T = TipoCampo;

const char* const Bucket = "Armazenamento de objetos (S3 e compatíveis) : ";
// Only the lock days fall under this caption, so they sit in a framed group of their own below the
// six bucket and account fields and the copies count.
const char* const Bloqueio = "Cópias bloqueadas : ";

// The fields of the Nuvem tab, in Tab order.
const CampoJanela Campos[] = {
    {"S3URL", T::Texto, "EdS3URL", "Endereço (URL):",
     "Endereço do serviço, por exemplo https://s3.us-east-1.amazonaws.com,\n"
     "https://s3.us-west-004.backblazeb2.com ou https://minio.empresa.com.br:9000.\n"
     "Se o endereço começar pelo nome do bucket, ele é usado assim (estilo de host virtual).",
     Aba, Bucket},
    {"S3Bucket", T::Texto, "EdS3Bucket", "Bucket:", "Nome do bucket. Vazio: não envia para a nuvem.", Aba, Bucket},
    {"S3Prefixo", T::Texto, "EdS3Prefixo", "Pasta no bucket:", "Pasta dentro do bucket onde os backups ficam.\nVazio: a raiz do bucket.",
     Aba, Bucket},
    {"S3Regiao", T::Texto, "EdS3Regiao", "Região:", "Região do bucket (us-east-1 quando o serviço não usa regiões).", Aba,
     Bucket},
    {"S3Chave", T::Texto, "EdS3Chave", "Chave de acesso:", "Identificação da chave de acesso (access key id).", Aba, Bucket},
    {"S3Segredo", T::Senha, "EdS3Segredo", "Segredo:", "Chave secreta (secret access key).", Aba, Bucket},
    {"S3Copias", T::Numero, "RxS3Copias", "Cópias no bucket:",
     "Quantidade de backups mantidos no bucket; os mais antigos são apagados\n"
     "(as cópias ainda bloqueadas ficam até o fim do bloqueio).\n0 mantém todos.",
     Aba, Bucket, nullptr, nullptr, nullptr, nullptr, true},
    {"S3Bloqueio", T::Numero, "RxS3Bloqueio", "Dias de bloqueio:",
     "Cada backup é gravado bloqueado (Object Lock, modo COMPLIANCE) por N dias:\n"
     "ninguém o apaga antes disso, nem com estas chaves.\n"
     "Exige um bucket criado com Object Lock. 0: sem bloqueio.",
     Aba, Bloqueio, nullptr, nullptr, nullptr, nullptr, true},
};

// The window reaches the tab's fields through the declaration's `campos` pointer; the span views
// this namespace-scope array, which lives as long as the program.
std::span<const CampoJanela> CamposJanelaS3() { return Campos; }

// A bucket name made only of spaces counts as none, because it is trimmed before the empty test;
// only TestaNuvem asks this.
bool EmUso(const Configuracao& c) { return !c.S3.S3Bucket.trimmed().isEmpty(); }

// The endpoint, the bucket's name, the folder and the lock are judged whenever
// they are set, as the run reads them (LimitesS3); the account is asked for only
// when a bucket is given.

void ValidaPortaS3(const Configuracao& c, ColetaFalhas& falhas)
{
    // PortaDoS3 reads the port out of the endpoint in c.S3. The tab has no port box, so a refused
    // reading is pinned on S3URL, as that key's own rule.
    if (const LeituraPorta p = PortaDoS3(c.S3); !p.Aceita())
        falhas.DaChave({Aba, "S3URL", p.problema});
}

// Each failure found is collected and none stops the others, so a single run can name the bucket,
// the folder, the lock, the copies, the missing account keys and the endpoint together.
void ValidaS3(const Configuracao& c, ColetaFalhas& falhas)
{
    // What a value itself gets wrong first: a bucket name typed with its folder
    // is told so before the account is found incomplete.
    const PedidoS3 pedido = PedidoS3De(c.S3, {});
    // An empty bucket means the destination is unused, so the bucket's name is judged only when
    // one is given. The name comes from the request that PedidoS3De builds, not from the raw
    // setting.
    if (const QString bucket = pedido.bucket; !bucket.isEmpty())
        if (const QString problema = ProblemaDoBucketS3(bucket); !problema.isEmpty())
            falhas.DaChave({Aba, "S3Bucket", QStringLiteral("S3: %1.").arg(problema)});
    // Unlike the bucket's name, the folder and the lock days are judged even when no bucket is
    // given.
    if (const QString problema = ProblemaDoPrefixoS3(pedido.prefixo); !problema.isEmpty())
        falhas.DaChave({Aba, "S3Prefixo", QStringLiteral("S3: %1.").arg(problema)});
    if (const QString problema = ProblemaDoBloqueioS3(pedido.bloqueioDias); !problema.isEmpty())
        falhas.DaChave({Aba, "S3Bloqueio", QStringLiteral("S3: %1.").arg(problema)});
    // 0 keeps every copy, so only a count below 0 is refused.
    if (c.S3.S3Copias < 0)
        falhas.DaChave({Aba, "S3Copias", QStringLiteral("S3: cópias a manter no bucket não pode ser negativo.")});
    // The missing account keys come after the value checks, so they follow the value errors, and
    // they are named in the tab's Tab order.
    NomeiaFaltas(falhas, Campos, FaltasDaContaS3(c.S3), "S3");
    // A port that names none was said with the ports.
    if (!pedido.url.isEmpty() && PortaDoS3(c.S3).Aceita())
        if (const QString problema = ProblemaDoServidorS3(pedido.url); !problema.isEmpty())
            falhas.DaChave({Aba, "S3URL", QStringLiteral("S3: %1.").arg(problema)});
}

// Gives a pass flag and a sentence. It stops before any network call when the bucket is blank, the
// port is unreadable or the limits refuse the request. Otherwise it proves the account, tells what
// the proof did, and then weighs S3Bloqueio against what was learned of the bucket's lock.
RespostaTeste TestaNuvem(const Configuracao& cfg)
{
    // Each refusal opens with this prefix; a passing result opens with "Conexão S3 OK" instead.
    const QString falha = QStringLiteral("Falha na conexão S3: ");
    if (!EmUso(cfg))
        return {false, falha + QStringLiteral("o bucket não está informado.")};
    // This is the same reading ValidaPortaS3 uses, so a port that the checks refuse also stops the
    // test.
    if (const LeituraPorta porta = PortaDoS3(cfg.S3); !porta.Aceita())
        return {false, falha + porta.problema};
    // A refusal's reason gets a closing period here, where ValidaS3's messages add their own.
    if (const std::optional<RecusaS3> recusa = RecusaDosLimitesS3(PedidoS3De(cfg.S3, {})))
        return {false, falha + recusa->motivo + QLatin1Char('.')};
    // A fresh request is built to be sent, with the same {30, 30} timeout pair that the FTP test
    // passes, set before the proof.
    PedidoS3 pedido = PedidoS3De(cfg.S3, {});
    pedido.tempos = {30, 30};
    // The proof returns the outcome, the form the proof took (forma) and what it found out about
    // the bucket's lock.
    const ProvaS3 prova = ProvaContaS3(pedido);
    if (!prova.resultado)
        return {false, falha + prova.resultado.falha().texto()};
    // The folder is shown as PrefixoDoBucket turns the setting; an empty result reads "raiz do
    // bucket".
    const QString pasta = PrefixoDoBucket(cfg.S3.S3Prefixo).isEmpty()
        ? QStringLiteral("raiz do bucket")
        : QStringLiteral("pasta \"%1\"").arg(PrefixoDoBucket(cfg.S3.S3Prefixo));
    // The bucket and the URL come from the request that was sent, so the text names the endpoint
    // actually contacted.
    QString texto = QStringLiteral("Conexão S3 OK: bucket \"%1\" em %2, %3.").arg(pedido.bucket, pedido.url, pasta);
    // Objeto means a full round trip. Any other form explains below why the test stopped short,
    // whether or not a default retention was found.
    if (prova.forma == FormaProvaS3::Objeto)
        texto += QStringLiteral(" Um arquivo de teste foi enviado, lido de volta e apagado.");
    else {
        // What the test could not do, and why: an object written there could
        // stay where nobody can delete it.
        if (prova.bloqueio.padrao.existe())
            texto += QStringLiteral(" O bucket tem retenção padrão de %1: todo arquivo gravado nele fica bloqueado.")
                         .arg(TextoRetencaoPadrao(prova.bloqueio.padrao));
        texto += QStringLiteral(" Para não deixar um arquivo de teste que não se pode apagar, a pasta foi listada e uma parte de "
                                "teste foi enviada, conferida pelo servidor e descartada; nada ficou no bucket.");
    }
    // When the lock could not be queried, the test passes only if no lock days are asked for. For
    // example, S3Bloqueio 0 passes with the reason appended, while S3Bloqueio 7 fails, because the
    // run would need a lock nobody confirmed.
    if (!prova.bloqueio.consultado)
        return {cfg.S3.S3Bloqueio <= 0,
                texto + QStringLiteral(" Não foi possível saber se o bucket tem bloqueio de objetos (Object Lock): ")
                    + prova.bloqueio.motivo.texto()};
    // A bucket with the lock on passes whatever number of lock days is asked for.
    if (prova.bloqueio.ativo)
        return {true, texto + QStringLiteral(" O bucket tem bloqueio de objetos (Object Lock) ativado.")};
    // Lock days asked of a bucket without the lock is a failure, told with the refusal prefix and
    // without the OK text.
    if (cfg.S3.S3Bloqueio > 0)
        return {false, falha + FraseSemBloqueio(pedido.bucket) + QLatin1Char('.')};
    // There is no lock and none is asked for, so the test passes but warns that the copies stay
    // deletable.
    return {true, texto + QStringLiteral(" O bucket não tem bloqueio de objetos (Object Lock): as cópias podem ser apagadas com estas chaves.")};
}

// Built once, on first call. The lambda ignores the folder argument, which only the FTP test uses.
const Verificacao& TesteS3()
{
    // "nuvem" is the word of --testar, and BtTestarNuvem is the button's object name.
    static const Verificacao teste = {"nuvem",
                                      "envia, lê de volta e apaga um objeto de teste no bucket (onde a retenção padrão o "
                                      "bloquearia, envia e descarta uma parte) e diz se ele tem bloqueio de objetos",
                                      Aba, "&Testar nuvem", "BtTestarNuvem",
                                      [](const Configuracao& c, const QString&) { return TestaNuvem(c); }};
    return teste;
}

}  // namespace

// DeclaracoesDestinos.cpp declares and calls Declaracao##Nome for each entry of the table, which
// is how this function is reached.
const DeclaracaoDestino& DeclaracaoS3()
{
    // depoisDosAvisos is true here, so the Nuvem tab stands after the Avisos tab, unlike the
    // e-mail and FTP tabs.
    static const DeclaracaoDestino declaracao = {{Aba, "Nuvem", true}, CamposJanelaS3, ValidaPortaS3, ValidaS3, TesteS3};
    return declaracao;
}
