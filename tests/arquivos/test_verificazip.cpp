// An archive read whole before anything is restored from it: each entry's CRC,
// and for an encrypted entry its AES authentication code, are checked as its end
// is read, so one byte changed anywhere in the data is found. A password that
// does not open it is told apart from damage, in a sentence naming where the
// password was typed.
#include "apoio/Arquivos.h"
#include "arquivos/ArquivoZip.h"
#include "arquivos/Compacta.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QByteArray Senha = "Cofre çã 9!";

TEST(VerificaArquivo, CadaDanoComSeuEstado)
{
    QTemporaryDir dir;
    const QString base = PastaTeste(dir);
    // Half compressible, half not: deflate keeps the noise nearly as it is, so a
    // byte changed there changes what comes out. (Some bits of a deflate stream
    // change nothing when flipped: three independent readers pass such a file.)
    QByteArray conteudo(2 * 1024 * 1024, 'a');
    QRandomGenerator gerador(7);
    for (qsizetype i = conteudo.size() / 2; i < conteudo.size(); ++i)
        conteudo[i] = char(gerador.bounded(256));
    auto arquivo = [&](const QString& nome, const QByteArray& senha) {
        const QString backup = base + QLatin1Char('/') + nome;
        EXPECT_TRUE(GravaArquivo(backup, conteudo));
        EXPECT_TRUE(Compacta(backup, backup + QStringLiteral(".zip"), senha).ok());
        return LeArquivo(backup + QStringLiteral(".zip"));
    };
    const QByteArray simples = arquivo(QStringLiteral("S.bkp"), {});
    const QByteArray cifrado = arquivo(QStringLiteral("C.bkp"), Senha);
    auto troca = [](QByteArray b, qsizetype onde) {
        b[onde] = char(b[onde] ^ 0x01);
        return b;
    };
    const QByteArray vazio = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');

    const struct {
        const char* caso;
        QByteArray bytes;
        QByteArray senha;
        OrigemSenhaZip origem;
        EstadoZip estado;
        const char* motivo;
    } casos[] = {
        {"simples inteiro", simples, {}, OrigemSenhaZip::Configuracao, EstadoZip::Integro, ""},
        {"cifrado inteiro", cifrado, Senha, OrigemSenhaZip::Configuracao, EstadoZip::Integro, ""},
        {"simples, byte trocado no meio", troca(simples, simples.size() / 4), {}, OrigemSenhaZip::Configuracao,
         EstadoZip::Danificado, "Não foi possível descompactar "},
        {"simples, byte trocado no fim dos dados", troca(simples, simples.size() - 300), {}, OrigemSenhaZip::Configuracao,
         EstadoZip::Danificado, "Não foi possível descompactar "},
        {"cifrado, byte trocado no meio", troca(cifrado, cifrado.size() / 2), Senha, OrigemSenhaZip::Configuracao,
         EstadoZip::Danificado, "Não foi possível descompactar "},
        {"cortado", simples.left(simples.size() - 40), {}, OrigemSenhaZip::Configuracao, EstadoZip::Danificado,
         "Não foi possível descompactar "},
        {"sem entradas", vazio, {}, OrigemSenhaZip::Configuracao, EstadoZip::Danificado, "não contém nenhum arquivo"},
        {"não é arquivo", "not an archive at all", {}, OrigemSenhaZip::Configuracao, EstadoZip::Danificado,
         "Não foi possível descompactar "},
        {"senha errada configurada", cifrado, "outra", OrigemSenhaZip::Configuracao, EstadoZip::SenhaErrada,
         "A senha de arquivos compactados configurada (ZipSenha) não abre o arquivo "},
        {"senha errada digitada", cifrado, "outra", OrigemSenhaZip::Restauracao, EstadoZip::SenhaErrada,
         "A senha informada em \"Senha do arquivo\" não abre o arquivo "},
        {"sem senha configurada", cifrado, {}, OrigemSenhaZip::Configuracao, EstadoZip::SemSenha,
         "nenhuma senha de arquivos compactados (ZipSenha) está configurada"},
        {"sem senha digitada", cifrado, {}, OrigemSenhaZip::Restauracao, EstadoZip::SemSenha,
         "é protegido por senha: informe-a em \"Senha do arquivo\"."},
    };
    const QString alvo = base + QStringLiteral("/BASE-01-02-2024-0930.bkp.zip");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(GravaArquivo(alvo, c.bytes));
        const VerificacaoZip v = VerificaArquivo(alvo, c.senha, c.origem);
        EXPECT_EQ(v.estado, c.estado) << v.motivo.toStdString();
        EXPECT_TRUE(v.motivo.contains(QString::fromUtf8(c.motivo))) << v.motivo.toStdString();
        if (c.estado != EstadoZip::Integro) {
            EXPECT_TRUE(v.motivo.contains(alvo)) << "names the file";
        }
        EXPECT_TRUE(LeArquivo(alvo) == c.bytes) << "only read";
    }
}

}  // namespace
