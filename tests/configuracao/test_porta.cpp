// The port settings as both programs read them: the file's integer rule, a port
// only from 1 to 65535, a sentence for every refusal.
#include "apoio/Arquivos.h"
#include "apoio/Texto.h"
#include "configuracao/Configuracao.h"
#include "ini/IniFile.h"
#include "ini/Porta.h"

#include <gtest/gtest.h>

namespace {

const QString SemNumero = QStringLiteral("FTP: número de porta inválido.");
const QString ForaDaFaixa = QStringLiteral("FTP: a porta deve estar entre 1 e 65535.");

TEST(Porta, TextosLidosPelaRegraDoArquivo)
{
    const struct {
        const char* texto;
        int porta;           // 0: refused
        const QString* problema;
    } casos[] = {
        {"21", 21, nullptr},
        {" 21 ", 21, nullptr},
        {"+21", 21, nullptr},
        {"0x15", 21, nullptr},
        {"0X15", 21, nullptr},
        {"65535", 65535, nullptr},
        {"1", 1, nullptr},
        {"", 21, nullptr},  // the default
        {"  ", 21, nullptr},
        // Hexadecimal the file does not read: the runner would take the default.
        {"$1F", 0, &SemNumero},
        {"x1F", 0, &SemNumero},
        {"0x", 0, &SemNumero},
        {"abc", 0, &SemNumero},
        {"21a", 0, &SemNumero},
        {"2 1", 0, &SemNumero},
        {"-", 0, &SemNumero},
        {"٢١", 0, &SemNumero},  // digits of other scripts are no number
        // Numbers that name no port: none is cut to 16 bits or swapped for 21.
        {"0", 0, &ForaDaFaixa},
        {"65536", 0, &ForaDaFaixa},
        {"105761", 0, &ForaDaFaixa},
        {"99999999999", 0, &ForaDaFaixa},
        {"-21", 0, &ForaDaFaixa},
        {"0xFFFFFFFF", 0, &ForaDaFaixa},
        {"0x1FFFFFFFF", 0, &ForaDaFaixa},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        const LeituraPorta p = LePorta(QString::fromUtf8(caso.texto), PortaPadraoFTP, QStringLiteral("FTP"));
        EXPECT_EQ(p.porta, caso.porta);
        EXPECT_EQ(p.problema, caso.problema ? *caso.problema : QString());
        EXPECT_EQ(p.Aceita(), caso.problema == nullptr);
        // One rule: a port accepted in a box is the number the file's reader gives.
        if (p.Aceita() && !QByteArray(caso.texto).trimmed().isEmpty()) {
            EXPECT_EQ(LeInteiro(caso.texto, -1), p.porta);
        }
    }
}

TEST(Porta, SemPadraoUmTextoEmBrancoERecusado)
{
    for (const char* texto : {"", " "}) {
        const LeituraPorta p = LePorta(QString::fromUtf8(texto), std::nullopt, QStringLiteral("Email"));
        EXPECT_FALSE(p.Aceita()) << '"' << texto << '"';
        EXPECT_EQ(p.problema, QStringLiteral("Email: número de porta inválido."));
    }
    EXPECT_EQ(LePorta(QStringLiteral("587"), std::nullopt, QStringLiteral("Email")).porta, 587);
}

// What the runner gets from CONFIG.ini: a refused port stays refused, with the
// reason, instead of becoming the default or another port.
class PortaDoArquivo : public ComArquivoConfig {};

TEST_F(PortaDoArquivo, ConfiguracaoDizAPortaOuPorQueNao)
{
    const struct {
        const char* linhas;
        int email, ftp;  // 0: refused
        const char* problemaEmail;
        const char* problemaFtp;
    } casos[] = {
        {"", 587, 21, "", ""},
        {"EmailPort=\r\nFTPPort=\r\n", 587, 21, "", ""},
        {"EmailPort=0x24B\r\nFTPPort= 2121 \r\n", 587, 2121, "", ""},
        {"EmailPort=105761\r\nFTPPort=99999999999\r\n", 0, 0, "Email: a porta deve estar entre 1 e 65535.",
         "FTP: a porta deve estar entre 1 e 65535."},
        {"EmailPort=$24B\r\nFTPPort=vinte\r\n", 0, 0, "Email: número de porta inválido.", "FTP: número de porta inválido."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linhas);
        ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\n" + QByteArray(caso.linhas)));
        const Configuracao c = LeConfiguracao(arquivo);
        EXPECT_EQ(c.PortaEmail(), caso.email);
        EXPECT_EQ(c.PortaFTP(), caso.ftp);
        EXPECT_EQ(c.LeituraPortaEmail().porta, caso.email);
        EXPECT_EQ(c.LeituraPortaFTP().porta, caso.ftp);
        EXPECT_EQ(c.LeituraPortaEmail().problema, QString::fromUtf8(caso.problemaEmail));
        EXPECT_EQ(c.LeituraPortaFTP().problema, QString::fromUtf8(caso.problemaFtp));
    }
}

}  // namespace
