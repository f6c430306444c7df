// Zozedad's command line, run as the built program in a scratch folder (its
// CONFIG.ini beside it) with no display at all: no DISPLAY, no WAYLAND_DISPLAY,
// no QT_QPA_PLATFORM.
#include "apoio/Arquivos.h"
#include "ProgramaZozedad.h"
#include "apoio/Instalacao.h"
#include "configuracao/Configuracao.h"
#include "destinos/ftp/FixacoesFtp.h"
#include "estado/EstadoExecucao.h"
#include "nucleo/Versao.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

class LinhaDeComando : public ZozedadNumaPasta {};

// Settings a run can work with (this machine's gbak, a database), so that each
// case is judged by the value it sets.
const QByteArray Inicial =
    "[Sistema]\r\nGBAK=/usr/bin/gbak\r\nOrigem=/dados/BASE.FDB\r\nTBckpagendadoBASE=120\r\nCopias=30\r\n";

// Each case starts from the same file; a refused value leaves it byte for byte.
// A value is refused only for what it gets wrong itself; what it lacks from
// other keys is stored, and said on standard error when it is about this key.
TEST_F(LinhaDeComando, Definir)
{
    const struct {
        const char* chave;
        QByteArray entrada;
        int codigo;
        std::function<void(const Configuracao&)> confere;  // accepted: the settings read back
        const char* naSaida;  // accepted: in standard output; refused: in standard error
        const char* atencao = nullptr;  // accepted: in standard error (nullptr: nothing there)
    } casos[] = {
        {"GBAK", "\"/usr/bin/gbak\"\n", 0,
         [](const Configuracao& c) { EXPECT_EQ(c.GBAK, QStringLiteral("/usr/bin/gbak")); },
         "Gravado: GBAK=/usr/bin/gbak\n"},
        // Whether gbak is looked for on this machine depends on Host: stored, and said.
        {"GBAK", "/opt/firebird/bin/gbak\n", 0,
         [](const Configuracao& c) { EXPECT_EQ(c.GBAK, QStringLiteral("/opt/firebird/bin/gbak")); },
         "Gravado: GBAK=/opt/firebird/bin/gbak\n",
         "Atenção: Detalhes: o utilitário gbak não foi encontrado ou não é executável: /opt/firebird/bin/gbak (GBAK)\n"},
        {"GBAK", "\n", 0, [](const Configuracao& c) { EXPECT_EQ(c.GBAK, QString()); }, "Gravado: GBAK=\n",
         "Atenção: Detalhes: o utilitário gbak não está informado. (GBAK)\n"},
        {"copias", "12\n", 0, [](const Configuracao& c) { EXPECT_EQ(c.Copias, 12); }, "Copias=12"},
        // 0 keeps every archive; fewer is no number of archives.
        {"Copias", " 0 \r\n", 0, [](const Configuracao& c) { EXPECT_EQ(c.Copias, 0); }, "Copias=0"},
        // The file's own integer rule: what it stores reads back the same.
        {"Copias", "0x1F\n", 0, [](const Configuracao& c) { EXPECT_EQ(c.Copias, 31); }, "Copias=31"},
        {"Restaura", "não\n", 0, [](const Configuracao& c) { EXPECT_FALSE(c.Restaura); }, "Restaura=0"},
        {"Restaura", "FALSE\n", 0, [](const Configuracao& c) { EXPECT_FALSE(c.Restaura); }, "Restaura=0"},
        {"FTPAtiv", "sim\n", 0, [](const Configuracao& c) { EXPECT_TRUE(c.Ftp.FTPAtiv); }, "FTPAtiv=1"},
        {"Destino", "/srv/cópias\n", 0,
         [](const Configuracao& c) { EXPECT_EQ(c.Destino, QStringLiteral("/srv/cópias/")); }, "Destino=/srv/cópias/"},
        {"AvisoURL", "https://hc-ping.com/x\n", 0,
         [](const Configuracao& c) { EXPECT_EQ(c.AvisoURL, QStringLiteral("https://hc-ping.com/x")); }, "AvisoURL="},
        {"S3Prefixo", "loja/copias\n", 0, [](const Configuracao& c) { EXPECT_EQ(c.S3.S3Prefixo, QStringLiteral("loja/copias")); },
         "S3Prefixo=loja/copias"},
        {"S3Bloqueio", "36500\n", 0, [](const Configuracao& c) { EXPECT_EQ(c.S3.S3Bloqueio, 36500); }, "S3Bloqueio=36500"},
        // An account begun by any of its keys: the rest is for --verificar.
        {"EmailDest", "b@x\n", 0, [](const Configuracao& c) { EXPECT_EQ(c.Email.EmailDest, QStringLiteral("b@x")); },
         "Gravado: EmailDest=b@x\n"},
        {"S3Bucket", "copias-da-loja\n", 0,
         [](const Configuracao& c) { EXPECT_EQ(c.S3.S3Bucket, QStringLiteral("copias-da-loja")); }, "S3Bucket=copias-da-loja"},
        {"FTPHost", "ftp.exemplo\n", 0, [](const Configuracao& c) { EXPECT_EQ(c.Ftp.FTPHost, QStringLiteral("ftp.exemplo")); },
         "FTPHost=ftp.exemplo"},
        // A blank port is the default's until the destination is in use.
        {"EmailPort", "\n", 0, [](const Configuracao& c) { EXPECT_EQ(c.Email.EmailPort, QString()); }, "Gravado: EmailPort=\n"},

        // What the value itself gets wrong, whatever the other keys hold.
        {"Copias", " -3 \r\n", 1, nullptr, "Detalhes: cópias a manter não pode ser negativo. (Copias)"},
        {"Copias", "doze\n", 1, nullptr, "Copias: \"doze\" não é um número inteiro."},
        {"Copias", "12.5\n", 1, nullptr, "não é um número inteiro"},
        {"Copias", "\n", 1, nullptr, "Copias: \"\" não é um número inteiro."},
        {"Copias", "99999999999\n", 1, nullptr, "Copias: \"99999999999\" é grande demais para um número inteiro."},
        {"ManterDiarios", "-2\n", 1, nullptr, "Detalhes: manter um por dia, nos últimos dias não pode ser negativo. (ManterDiarios)"},
        {"ProvaRemota", "-1\n", 1, nullptr, "(ProvaRemota)"},
        {"FTPAtiv", "talvez\n", 1, nullptr, "FTPAtiv: \"talvez\" não é sim ou não"},
        {"Origem", "  \n", 1, nullptr, "Detalhes: o banco de dados não está informado. (Origem)"},
        {"GBAK", "", 1, nullptr, "GBAK: nenhum valor na entrada padrão"},
        {"EmailPort", "abc\n", 1, nullptr, "Email: número de porta inválido. (EmailPort)"},
        {"FTPPort", "70000\n", 1, nullptr, "FTP: a porta deve estar entre 1 e 65535. (FTPPort)"},
        {"FTPCopias", "-1\n", 1, nullptr, "FTP: cópias a manter no servidor não pode ser negativo. (FTPCopias)"},
        {"S3Copias", "-1\n", 1, nullptr, "S3: cópias a manter no bucket não pode ser negativo. (S3Copias)"},
        {"FTPProt", "SCP\n", 1, nullptr, "FTP: protocolo \"SCP\" desconhecido"},
        {"FTPChave", "/nao/existe/chave\n", 1, nullptr,
         "FTP: arquivo da chave privada não encontrado ou sem permissão de leitura: /nao/existe/chave (FTPChave)"},
        {"EmailTLS", "Sim\n", 1, nullptr, "Email: criptografia \"Sim\" desconhecida"},
        {"EmailDest", "a@x.com; Diretoria\n", 1, nullptr, "Email: \"Diretoria\" não é um endereço de email"},
        {"AvisoURL", "ftp://hc-ping.com/x\n", 1, nullptr, "Avisos: a URL de monitoramento deve começar com http://"},
        // The object storage's own limits: the same rule the run refuses them by.
        {"S3Bucket", "../faultb\n", 1, nullptr,
         "S3: o nome do bucket \"../faultb\" não pode ter \"/\": a pasta dentro dele vai em \"Pasta no bucket\" (S3Prefixo). (S3Bucket)"},
        {"S3Bucket", "Copias\n", 1, nullptr, "só pode ter letras minúsculas sem acento"},
        {"S3Prefixo", "a/../b\n", 1, nullptr,
         "S3: a pasta no bucket \"a/../b\" não pode ter \".\" nem \"..\" entre barras: eles levariam as cópias para fora da pasta. (S3Prefixo)"},
        {"S3Bloqueio", "2147483647\n", 1, nullptr,
         "S3: os dias de bloqueio devem estar entre 0 e 36500 (100 anos); 2147483647 não é aceito. (S3Bloqueio)"},
        {"S3Bloqueio", "36501\n", 1, nullptr, "36501 não é aceito. (S3Bloqueio)"},
        {"S3URL", "https://s3.sa-east-1.amazonaws.com/copias\n", 1, nullptr, "leva só o servidor (https://servidor[:porta])"},
        {"S3URL", "s3.sa-east-1.amazonaws.com\n", 1, nullptr,
         "S3: endereço do serviço inválido: \"s3.sa-east-1.amazonaws.com\" (use https://servidor[:porta]). (S3URL)"},
        {"S3URL", "https://minio.local:70000\n", 1, nullptr, "S3: a porta deve estar entre 1 e 65535. (S3URL)"},
        // More than a reader hands back (2047 bytes): refused, never cut.
        {"EmailAssu", QByteArray(3000, 'a') + '\n', 1, nullptr, "EmailAssu: o valor não cabe inteiro no arquivo de configurações"},
        {"Nenhuma", "x\n", 2, nullptr, "Chave desconhecida: \"Nenhuma\""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.chave) + " <- " + caso.entrada.left(60).toStdString());
        ASSERT_TRUE(GravaArquivo(arquivo, Inicial));
        const Saida s = Roda({QStringLiteral("--definir"), QLatin1String(caso.chave)}, caso.entrada);
        EXPECT_EQ(s.codigo, caso.codigo) << s.erros.constData();
        if (caso.codigo == 0) {
            EXPECT_TRUE(s.saida.contains(caso.naSaida)) << s.saida.constData();
            EXPECT_EQ(QString::fromUtf8(s.erros), QString::fromUtf8(caso.atencao ? caso.atencao : ""));
            caso.confere(LeConfiguracao(arquivo));
            EXPECT_TRUE(LeArquivo(arquivo).contains("\r\nTBckpagendadoBASE=120\r\n")) << "other keys stay";
        } else {
            EXPECT_TRUE(s.erros.contains(caso.naSaida)) << s.erros.constData();
            EXPECT_TRUE(s.saida.isEmpty()) << s.saida.constData();
            EXPECT_EQ(LeArquivo(arquivo), Inicial) << "a refused value changes nothing";
        }
    }
}

// A value is one line. A CR, LF or NUL inside it would end the value in the file
// (the writer stops there) while the rest was lost unseen: refused, naming the
// key, the file byte for byte as it was. The line's own end (LF, CR LF, or a
// lone CR as the last byte) is no part of the value.
TEST_F(LinhaDeComando, QuebraDeLinhaNoValor)
{
    const struct {
        const char* chave;
        QByteArray entrada;
        const char* recusa;  // nullptr: stored as `gravado`
        const char* gravado;
    } casos[] = {
        {"EmailAssu", "Backup\rBcc: outro@x\n", "EmailAssu: o valor tem uma quebra de linha (CR)", nullptr},
        {"EmailAssu", "Backup\nBcc: outro@x\n", "EmailAssu: o valor tem uma quebra de linha (LF)", nullptr},
        {"EmailAssu", QByteArray("Backup\0Bcc", 10) + '\n', "EmailAssu: o valor tem um caractere nulo (NUL)", nullptr},
        // A second line, even an empty one, is more than one value.
        {"EmailAssu", "Backup\n\n", "(LF)", nullptr},
        {"EmailAssu", "Backup\r\r\n", "(CR)", nullptr},
        // Said as a line break, not as a text that is no number.
        {"Copias", "1\r2\n", "Copias: o valor tem uma quebra de linha (CR)", nullptr},
        {"FTPPass", "seg\nredo\n", "FTPPass: o valor tem uma quebra de linha (LF)", nullptr},
        {"EmailAssu", "Backup\r\n", nullptr, "EmailAssu=Backup"},
        {"EmailAssu", "Backup\r", nullptr, "EmailAssu=Backup"},
        {"EmailAssu", "Backup", nullptr, "EmailAssu=Backup"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.chave) + " <- " + caso.entrada.toPercentEncoding().toStdString());
        ASSERT_TRUE(GravaArquivo(arquivo, Inicial));
        const Saida s = Roda({QStringLiteral("--definir"), QLatin1String(caso.chave)}, caso.entrada);
        if (caso.recusa) {
            EXPECT_EQ(s.codigo, 1);
            EXPECT_TRUE(s.erros.contains(caso.recusa)) << s.erros.constData();
            EXPECT_TRUE(s.erros.contains("Nada foi gravado.")) << s.erros.constData();
            EXPECT_TRUE(s.saida.isEmpty()) << s.saida.constData();
            EXPECT_EQ(LeArquivo(arquivo), Inicial);
        } else {
            EXPECT_EQ(s.codigo, 0) << s.erros.constData();
            EXPECT_EQ(s.saida, "Gravado: " + QByteArray(caso.gravado) + '\n');
            EXPECT_EQ(LeConfiguracao(arquivo).Email.EmailAssu, QStringLiteral("Backup"));
        }
    }
}

// A valid value for every key of the settings, each as --mostrar prints it
// back (a password as "****", its value read back in clear below). Together they
// make settings the window would save: gbak of this machine, SFTP logging in
// with its key file, every account complete.
struct ValorValido {
    QString chave;
    QByteArray entrada;
    QString mostrado;
};

QList<ValorValido> ValoresValidos(const QString& arquivoDeChave)
{
    const QByteArray chave = arquivoDeChave.toUtf8();
    return {
        {"GBAK", "/usr/bin/gbak\n", "/usr/bin/gbak"},
        {"Host", "localhost/3050\n", "localhost/3050:"},
        {"Origem", "/dados/BASE.FDB\n", "/dados/BASE.FDB"},
        {"Destino", "/srv/copias\n", "/srv/copias/"},
        {"Copias", "30\n", "30"},
        {"Log", "/srv/temporarios\n", "/srv/temporarios/"},
        {"Rede", "/mnt/temporarios/\n", "/mnt/temporarios/"},
        {"Restaura", "sim\n", "1"},
        {"Servico", "0\n", "0"},
        {"Alerta", "não\n", "0"},
        {"EmailSMTP", "smtp.exemplo.com.br\n", "smtp.exemplo.com.br"},
        {"EmailUser", "backup@exemplo.com.br\n", "backup@exemplo.com.br"},
        {"EmailPass", "senha do email\n", "****"},
        {"EmailPort", "465\n", "465"},
        {"EmailAute", "1\n", "1"},
        {"EmailFrom", "backup@exemplo.com.br\n", "backup@exemplo.com.br"},
        {"EmailDest", "ti@exemplo.com.br; Ana <ana@exemplo.com.br>\n", "ti@exemplo.com.br; Ana <ana@exemplo.com.br>"},
        {"EmailAssu", "Backup diário\n", "Backup diário"},
        {"FTPHost", "sftp.exemplo.com.br\n", "sftp.exemplo.com.br"},
        {"FTPUser", "backup\n", "backup"},
        {"FTPPass", "senha da chave\n", "****"},
        {"FTPPort", "2222\n", "2222"},
        {"FTPDir", "/copias\n", "/copias"},
        {"FTPAtiv", "0\n", "0"},
        {"SYSDBAPass", "masterkey\n", "****"},
        {"EmailFalha", "1\n", "1"},
        {"AvisoURL", "https://hc-ping.com/5f0e2b6a\n", "https://hc-ping.com/5f0e2b6a"},
        {"Metricas", "/var/lib/prometheus/node-exporter\n", "/var/lib/prometheus/node-exporter"},
        {"FTPProt", "SFTP\n", "SFTP"},
        {"FTPChave", chave + '\n', arquivoDeChave},
        {"FTPHostKey", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIExemplo\n", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIExemplo"},
        {"FTPCopias", "3\n", "3"},
        {"ZipSenha", "senha do arquivo\n", "****"},
        {"EmailAnexo", "0\n", "0"},
        {"EmailTLS", "Exigir\n", "Exigir"},
        {"FTPCertificado", "3F:A1:00:7C\n", "3F:A1:00:7C"},
        {"ManterDiarios", "7\n", "7"},
        {"ManterSemanais", "4\n", "4"},
        {"ManterMensais", "12\n", "12"},
        {"CopiasAntesRestauracao", "0\n", "0"},
        {"ProvaRemota", "14\n", "14"},
        {"S3URL", "https://s3.sa-east-1.amazonaws.com\n", "https://s3.sa-east-1.amazonaws.com"},
        {"S3Bucket", "copias-da-loja\n", "copias-da-loja"},
        {"S3Prefixo", "loja-centro\n", "loja-centro"},
        {"S3Regiao", "sa-east-1\n", "sa-east-1"},
        {"S3Chave", "AKIAIOSFODNN7EXAMPLE\n", "AKIAIOSFODNN7EXAMPLE"},
        {"S3Segredo", "segredo do bucket\n", "****"},
        {"S3Bloqueio", "30\n", "30"},
        {"Horario", "02:30,12:30\n", "02:30,12:30"},
        {"Incremental", "60\n", "60"},
        {"ManterPontos", "72\n", "72"},
        {"S3Copias", "10\n", "10"},
    };
}

// A new CONFIG.ini filled from a shell one key at a time, in the file's order and
// in the reverse one: no key waits for another (a bucket before its keys, a
// recipient before the subject, a server before its user), each is stored and
// read back as given, and the whole then passes --verificar.
TEST_F(LinhaDeComando, TodasAsChavesEmQualquerOrdem)
{
    const QString arquivoDeChave = pasta + QStringLiteral("id_ed25519");
    ASSERT_TRUE(GravaArquivo(arquivoDeChave, "-----BEGIN OPENSSH PRIVATE KEY-----\n"));
    const QList<ValorValido> valores = ValoresValidos(arquivoDeChave);
    QStringList chaves;
    for (const ValorValido& v : valores)
        chaves << v.chave;
    ASSERT_EQ(chaves.join(u' ').toStdString(), NomesDasChaves().join(u' ').toStdString())
        << "every key, in the file's order, with a valid value here";

    for (const bool inversa : {false, true}) {
        SCOPED_TRACE(inversa ? "reverse order" : "file order");
        QFile::remove(arquivo);
        QList<ValorValido> ordem = valores;
        if (inversa)
            std::reverse(ordem.begin(), ordem.end());
        for (const ValorValido& v : ordem) {
            const Saida s = Roda({QStringLiteral("--definir"), v.chave}, v.entrada);
            EXPECT_EQ(s.codigo, 0) << v.chave.toStdString() << ": " << s.erros.constData();
            EXPECT_EQ(QString::fromUtf8(s.saida), QStringLiteral("Gravado: %1=%2\n").arg(v.chave, v.mostrado));
        }
        const Saida mostrar = Roda({QStringLiteral("--mostrar")});
        ASSERT_EQ(mostrar.codigo, 0) << mostrar.erros.constData();
        QStringList esperado;
        for (const ValorValido& v : valores)
            esperado << v.chave + QLatin1Char('=') + v.mostrado;
        EXPECT_EQ(QString::fromUtf8(mostrar.saida), esperado.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        const Configuracao c = LeConfiguracao(arquivo);
        EXPECT_EQ(c.Email.EmailPass, "senha do email");
        EXPECT_EQ(c.Ftp.FTPPass, "senha da chave");
        EXPECT_EQ(c.SYSDBAPass, "masterkey");
        EXPECT_EQ(c.ZipSenha, "senha do arquivo");
        EXPECT_EQ(c.S3.S3Segredo, "segredo do bucket");

        const Saida verificar = Roda({QStringLiteral("--verificar")});
        EXPECT_EQ(verificar.codigo, 0) << verificar.saida.constData() << verificar.erros.constData();
        EXPECT_EQ(verificar.saida, "Nenhum problema nas configurações.\n");
    }
}

// --verificar: every problem of the saved settings, one per line with its key,
// as the window's save finds them; exit 1 when there is any. An account begun
// by one key names each key it still lacks.
TEST_F(LinhaDeComando, Verificar)
{
    const struct {
        const char* nome;
        std::function<void(Configuracao&)> altera;  // of settings a run can work with
        int codigo;
        const char* saida;
    } casos[] = {
        {"completas", [](Configuracao&) {}, 0, "Nenhum problema nas configurações.\n"},
        {"bucket sem as chaves", [](Configuracao& c) { c.S3.S3Bucket = QStringLiteral("copias-da-loja"); }, 1,
         "S3: configurações incompletas. (S3URL)\n"
         "S3: configurações incompletas. (S3Chave)\n"
         "S3: configurações incompletas. (S3Segredo)\n"},
        {"destinatário sem servidor", [](Configuracao& c) { c.Email.EmailDest = QStringLiteral("ti@x.com"); }, 1,
         "Email: configurações incompletas. (EmailSMTP)\n"
         "Email: configurações incompletas. (EmailUser)\n"
         "Email: configurações incompletas. (EmailPass)\n"
         "Email: configurações incompletas. (EmailFrom)\n"
         "Email: configurações incompletas. (EmailAssu)\n"},
        {"servidor FTP sem usuário",
         [](Configuracao& c) {
             c.Ftp.FTPHost = QStringLiteral("ftp.x");
             c.Ftp.FTPPass = "segredo";
             c.Ftp.FTPDir = QStringLiteral("/c");
         },
         1, "FTP: configurações incompletas. (FTPUser)\n"},
        // Problems of several tabs, in the window's order; a port left blank on a
        // destination in use.
        {"vários",
         [](Configuracao& c) {
             c.ManterDiarios = -1;
             c.Ftp.FTPHost = QStringLiteral("ftp.x");
             c.Ftp.FTPUser = QStringLiteral("u");
             c.Ftp.FTPPass = "segredo";
             c.Ftp.FTPDir = QStringLiteral("/c");
             c.Ftp.FTPPort.clear();
             c.AvisoURL = QStringLiteral("x");
         },
         1,
         "Detalhes: manter um por dia, nos últimos dias não pode ser negativo. (ManterDiarios)\n"
         "FTP: número de porta inválido. (FTPPort)\n"
         "Avisos: a URL de monitoramento deve começar com http:// ou https:// e nomear um servidor. (AvisoURL)\n"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Configuracao c;
        c.GBAK = QStringLiteral("/usr/bin/gbak");
        c.Origem = QStringLiteral("/dados/BASE.FDB");
        caso.altera(c);
        EXPECT_TRUE(GravaConfiguracao(arquivo, c).ok());
        const QByteArray antes = LeArquivo(arquivo);
        const Saida s = Roda({QStringLiteral("--verificar")});
        EXPECT_EQ(s.codigo, caso.codigo) << s.erros.constData();
        EXPECT_EQ(QString::fromUtf8(s.saida), QString::fromUtf8(caso.saida));
        EXPECT_TRUE(s.erros.isEmpty()) << s.erros.constData();
        EXPECT_EQ(LeArquivo(arquivo), antes) << "nothing written";
    }
    QFile::remove(arquivo);
    const Saida semArquivo = Roda({QStringLiteral("--verificar")});
    EXPECT_EQ(semArquivo.codigo, 1);
    EXPECT_TRUE(semArquivo.erros.contains("não existe")) << semArquivo.erros.constData();
    EXPECT_FALSE(QFile::exists(arquivo));
}

// Two databases whose files share a name, the second's Destino a symbolic link
// to the first's folder: --verificar names the one folder, with both databases
// and both spellings, exit 1; with the link replaced by a folder of its own,
// nothing is wrong.
TEST_F(LinhaDeComando, VerificarVeLinkSimbolicoEntreBases)
{
    const QString primeira = pasta + QStringLiteral("copias-base/");
    const QString atalho = pasta + QStringLiteral("copias-fiscal");
    ASSERT_TRUE(QDir().mkpath(primeira));
    ASSERT_TRUE(QFile::link(primeira, atalho));
    const QByteArray config = "[Sistema]\r\nGBAK=/usr/bin/gbak\r\nOrigem=/dados/BASE.FDB\r\nDestino=" + primeira.toUtf8()
        + "\r\n[Banco:FISCAL]\r\nOrigem=/fiscal/BASE.FDB\r\nDestino=" + atalho.toUtf8() + "/\r\n";
    ASSERT_TRUE(GravaArquivo(arquivo, config));
    const Saida s = Roda({QStringLiteral("--verificar")});
    EXPECT_EQ(s.codigo, 1) << s.erros.constData();
    const QString saida = QString::fromUtf8(s.saida);
    for (const QString& nome : {QStringLiteral("principal"), QStringLiteral("\"FISCAL\""), primeira, atalho + QLatin1Char('/')})
        EXPECT_TRUE(saida.contains(nome)) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("mesmo nome"))) << saida.toStdString();

    ASSERT_TRUE(QFile::remove(atalho));
    ASSERT_TRUE(QDir().mkpath(atalho));
    const Saida separadas = Roda({QStringLiteral("--verificar")});
    EXPECT_FALSE(separadas.saida.contains("mesmo nome")) << separadas.saida.constData();
}

// A password is stored scrambled, never printed back, and read back in clear.
TEST_F(LinhaDeComando, DefinirSenha)
{
    ASSERT_TRUE(GravaArquivo(arquivo, Inicial));
    const Saida s = Roda({QStringLiteral("--definir"), QStringLiteral("ZipSenha")}, "Sênha \"forte\"\n");
    ASSERT_EQ(s.codigo, 0) << s.erros.constData();
    EXPECT_FALSE(s.saida.contains("forte")) << s.saida.constData();
    EXPECT_TRUE(s.saida.contains("ZipSenha=****")) << s.saida.constData();
    EXPECT_FALSE(LeArquivo(arquivo).contains("forte"));
    EXPECT_EQ(LeConfiguracao(arquivo).ZipSenha, QStringLiteral("Sênha \"forte\"").toUtf8());
}

TEST_F(LinhaDeComando, Mostrar)
{
    ASSERT_TRUE(GravaArquivo(arquivo, Inicial));
    ASSERT_EQ(Roda({QStringLiteral("--definir"), QStringLiteral("FTPPass")}, "segredo\n").codigo, 0);
    const Saida s = Roda({QStringLiteral("--mostrar")});
    ASSERT_EQ(s.codigo, 0) << s.erros.constData();
    QStringList linhas = QString::fromUtf8(s.saida).split(QLatin1Char('\n'));
    ASSERT_EQ(linhas.takeLast(), QString());
    QStringList chaves;
    for (const QString& l : linhas)
        chaves << l.section(QLatin1Char('='), 0, 0);
    EXPECT_EQ(chaves, NomesDasChaves());
    EXPECT_TRUE(linhas.contains(QStringLiteral("GBAK=/usr/bin/gbak")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Copias=30")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Restaura=1")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("FTPPass=****")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("SYSDBAPass=****"))) << "the default account password";
    EXPECT_TRUE(linhas.contains(QStringLiteral("EmailPass="))) << "an unset password shows as unset";
    EXPECT_FALSE(s.saida.contains("segredo"));
    EXPECT_FALSE(s.saida.contains("bluefjord"));
}

// The pins the runner keeps in its own state show beside the settings, as
// comment lines, for the server the settings name, and only where the
// operator pinned nothing: the operator's pin is what the next upload checks.
TEST_F(LinhaDeComando, MostrarFixacoesDoVaultrun)
{
    const QString chave = QStringLiteral("SHA256:Yx3AlMGbNQz0M5hUu1kfvEx7+1H7OaV9JgR6mL2pQ4c");
    const QString certificado = QStringLiteral("9F:86:D0:81:88:4C:7D:65:9A:2F:EA:A0:C5:5A:D0:15:A3:BF:4F:1B:2B:0B:82:2C:D1:5D:6C:15:B0:F0:0A:08");
    const struct {
        const char* nome;
        QByteArray conta;        // the FTP lines of CONFIG.ini
        QString mostrada;        // the comment line expected; empty: none
    } casos[] = {
        {"SFTP, no pin of the operator", "FTPProt=SFTP\r\nFTPHost=Copias.Loja\r\nFTPUser=loja\r\nFTPPort=22\r\n",
         QStringLiteral("# FTPHostKey fixada pelo Vaultrun no estado.ini (SFTP loja@copias.loja:22): ") + chave},
        {"FTPS, no pin of the operator", "FTPProt=FTPS\r\nFTPHost=copias.loja\r\nFTPUser=loja\r\nFTPPort=990\r\n",
         QStringLiteral("# FTPCertificado fixada pelo Vaultrun no estado.ini (FTPS loja@copias.loja:990): ") + certificado},
        {"the operator's pin wins", "FTPProt=SFTP\r\nFTPHost=copias.loja\r\nFTPUser=loja\r\nFTPPort=22\r\nFTPHostKey=SHA256:doOperador\r\n", {}},
        {"another server than the one pinned", "FTPProt=SFTP\r\nFTPHost=outra.loja\r\nFTPUser=loja\r\nFTPPort=22\r\n", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(ArquivoEstado(arquivo));
        ASSERT_TRUE(GravaArquivo(arquivo, Inicial + c.conta));
        // What the runner pinned at copias.loja, by each protocol.
        Configuracao pinada = LeConfiguracao(arquivo);
        pinada.Ftp.FTPHost = QStringLiteral("copias.loja");
        pinada.Ftp.FTPHostKey.clear();
        for (const QString& protocolo : {QStringLiteral("SFTP"), QStringLiteral("FTPS")}) {
            pinada.Ftp.FTPProt = protocolo;
            ASSERT_TRUE(FixacoesGuardadas(arquivo).grava(ServidorDasFixacoes(pinada.Ftp), {chave, certificado}).ok());
        }
        const Saida s = Roda({QStringLiteral("--mostrar")});
        ASSERT_EQ(s.codigo, 0) << s.erros.constData();
        QStringList comentarios;
        for (const QString& l : QString::fromUtf8(s.saida).split(QLatin1Char('\n')))
            if (l.startsWith(QLatin1Char('#')))
                comentarios << l;
        EXPECT_EQ(comentarios, c.mostrada.isEmpty() ? QStringList() : QStringList{c.mostrada}) << s.saida.constData();
    }
}

// Typed on a terminal, a password is not echoed; another value is. The program
// runs on a pseudo-terminal (Python's pty), which answers as a person's would.
TEST_F(LinhaDeComando, SenhaNoTerminalSemEco)
{
    const QString script = QStringLiteral(
        "import os, pty, sys\n"
        "prog, chave, valor = sys.argv[1:4]\n"
        "pid, fd = pty.fork()\n"
        "if pid == 0:\n"
        "    os.execv(prog, [prog, '--definir', chave])\n"
        "visto = b''\n"
        "while not visto.endswith(chave.encode() + b': '):\n"
        "    visto += os.read(fd, 1024)\n"
        "os.write(fd, valor.encode() + b'\\r')\n"
        "while True:\n"
        "    try:\n"
        "        bloco = os.read(fd, 1024)\n"
        "    except OSError:\n"
        "        break\n"
        "    if not bloco:\n"
        "        break\n"
        "    visto += bloco\n"
        "_, estado = os.waitpid(pid, 0)\n"
        "sys.stdout.write(visto.decode('utf-8', 'replace'))\n"
        "sys.exit(os.WEXITSTATUS(estado))\n");
    const struct {
        const char* chave;
        const char* valor;
        bool ecoa;
    } casos[] = {
        {"FTPPass", "segredo-no-terminal", false},
        {"FTPDir", "/pasta-no-terminal", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.chave);
        ASSERT_TRUE(GravaArquivo(arquivo, Inicial));
        QProcess p;
        QProcessEnvironment amb = Instalacao::AmbienteSemDisplay();
        amb.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(amb);
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, pasta + QStringLiteral("Zozedad"),
                                                     QLatin1String(caso.chave), QLatin1String(caso.valor)});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray visto = p.readAll();
        EXPECT_EQ(p.exitCode(), 0) << visto.constData() << p.readAllStandardError().constData();
        EXPECT_EQ(visto.contains(caso.valor), caso.ecoa) << visto.constData();
        EXPECT_TRUE(visto.contains("Gravado: " + QByteArray(caso.chave) + "=")) << visto.constData();
        const Configuracao c = LeConfiguracao(arquivo);
        EXPECT_EQ(caso.ecoa ? c.Ftp.FTPDir.toUtf8() : c.Ftp.FTPPass, QByteArray(caso.valor));
    }
}

// Ctrl-C at the password prompt ends the program with the terminal's echo back
// on, and nothing written.
TEST_F(LinhaDeComando, CtrlCNaSenhaDevolveOEco)
{
    const QString script = QStringLiteral(
        "import fcntl, os, sys, termios\n"
        "prog, chave = sys.argv[1:3]\n"
        "mestre, escravo = os.openpty()\n"
        "pid = os.fork()\n"
        "if pid == 0:\n"
        "    os.setsid()\n"
        "    fcntl.ioctl(escravo, termios.TIOCSCTTY, 0)\n"
        "    for f in (0, 1, 2):\n"
        "        os.dup2(escravo, f)\n"
        "    os.execv(prog, [prog, '--definir', chave])\n"
        "visto = b''\n"
        "while not visto.endswith(chave.encode() + b': '):\n"
        "    visto += os.read(mestre, 1024)\n"
        "os.write(mestre, b'\\x03')\n"
        "_, estado = os.waitpid(pid, 0)\n"
        "eco = termios.tcgetattr(escravo)[3] & termios.ECHO\n"
        "print('sinal' if os.WIFSIGNALED(estado) else 'saiu', 'eco' if eco else 'sem-eco')\n");
    ASSERT_TRUE(GravaArquivo(arquivo, Inicial));
    QProcess p;
    p.setProcessEnvironment(Instalacao::AmbienteSemDisplay());
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, pasta + QStringLiteral("Zozedad"),
                                                 QStringLiteral("FTPPass")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), "sinal eco") << p.readAllStandardError().constData();
    EXPECT_EQ(LeArquivo(arquivo), Inicial);
}

// A settings file that is there but cannot be read is said so: neither shown
// nor rewritten with every default.
TEST_F(LinhaDeComando, ArquivoIlegivelNaoViraPadrao)
{
    QFile::remove(arquivo);
    ASSERT_TRUE(QDir().mkpath(arquivo));
    const struct {
        QStringList argumentos;
        QByteArray entrada;
    } casos[] = {
        {{QStringLiteral("--mostrar")}, {}},
        {{QStringLiteral("--definir"), QStringLiteral("GBAK")}, "/usr/bin/gbak\n"},
        {{QStringLiteral("--testar"), QStringLiteral("banco")}, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.argumentos.join(u' ').toStdString());
        const Saida s = Roda(caso.argumentos, caso.entrada);
        EXPECT_EQ(s.codigo, 1);
        EXPECT_TRUE(s.erros.contains("CONFIG.ini")) << s.erros.constData();
        EXPECT_FALSE(s.saida.contains("GBAK=")) << s.saida.constData();
        EXPECT_TRUE(QFileInfo(arquivo).isDir());
    }
}

// Bad usage: the usage text on standard error, exit 2, the file untouched.
TEST_F(LinhaDeComando, UsoErrado)
{
    ASSERT_TRUE(GravaArquivo(arquivo, Inicial));
    const QList<QStringList> chamadas = {
        {QStringLiteral("--ajuda")},
        {QStringLiteral("-definir"), QStringLiteral("GBAK")},
        {QStringLiteral("--definir")},
        {QStringLiteral("--definir"), QStringLiteral("GBAK"), QStringLiteral("/usr/bin/gbak")},
        {QStringLiteral("--mostrar"), QStringLiteral("GBAK")},
        {QStringLiteral("--mostrar"), QStringLiteral("--mostrar")},
        {QStringLiteral("--mostrar"), QStringLiteral("--definir"), QStringLiteral("GBAK")},
        {QStringLiteral("--verificar"), QStringLiteral("CONFIG.ini")},
        {QStringLiteral("--verificar"), QStringLiteral("--mostrar")},
        // After "--" a name is a name, not the help.
        {QStringLiteral("--mostrar"), QStringLiteral("--"), QStringLiteral("--help")},
        {QStringLiteral("--definir"), QStringLiteral("GBAK"), QStringLiteral("--testar"), QStringLiteral("banco")},
        {QStringLiteral("GBAK")},
        {QStringLiteral("--")},
        {QStringLiteral("--mostrar=1")},
        // --version is asked alone.
        {QStringLiteral("--version"), QStringLiteral("--mostrar")},
        // Qt's own options are no business of the command line, and no window
        // opens for them.
        {QStringLiteral("-platform"), QStringLiteral("offscreen")},
        {QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--mostrar")},
    };
    for (const QStringList& args : chamadas) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Saida s = Roda(args, "x\n");
        EXPECT_EQ(s.codigo, 2);
        EXPECT_TRUE(s.erros.contains("Uso:")) << s.erros.constData();
        EXPECT_TRUE(s.saida.isEmpty()) << s.saida.constData();
        EXPECT_EQ(LeArquivo(arquivo), Inicial);
    }
}

// Help answers on standard output with every verb and option, and wins over
// whatever else is given, a wrong option included; nothing is read or written.
// Without it, a wrong option is still bad usage (UsoErrado).
TEST_F(LinhaDeComando, Ajuda)
{
    const QList<QStringList> chamadas = {
        {QStringLiteral("--help")},
        {QStringLiteral("-h")},
        {QStringLiteral("--definir"), QStringLiteral("GBAK"), QStringLiteral("--help")},
        {QStringLiteral("--opcao-que-nao-existe"), QStringLiteral("-h")},
        {QStringLiteral("--version"), QStringLiteral("--help")},
    };
    for (const QStringList& args : chamadas) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Saida s = Roda(args, "/usr/bin/gbak\n");
        EXPECT_EQ(s.codigo, 0) << s.erros.constData();
        EXPECT_TRUE(s.saida.startsWith("Uso:\n")) << s.saida.constData();
        for (const char* nomeado : {"--definir CHAVE", "--mostrar", "--verificar", "--testar banco|email|ftp|nuvem|avisos",
                                    "--listar", "--restaurar ARQUIVO", "--servidor", "--destino NOME", "--sobre CAMINHO",
                                    "--banco NOME", "--bancos", "--remover-banco NOME",
                                    "--sim", "-h, --help", "-v, --version"})
            EXPECT_TRUE(s.saida.contains(nomeado)) << nomeado;
        EXPECT_TRUE(s.erros.isEmpty()) << s.erros.constData();
        EXPECT_FALSE(QFile::exists(arquivo));
    }
}

// The version the project carries, asked alone as of any program: no settings
// read, none written.
TEST_F(LinhaDeComando, Versao)
{
    for (const char* opcao : {"--version", "-v"}) {
        SCOPED_TRACE(opcao);
        const Saida s = Roda({QLatin1String(opcao)});
        EXPECT_EQ(s.codigo, 0) << s.erros.constData();
        EXPECT_EQ(QString::fromUtf8(s.saida), QStringLiteral("Zozedad ") + VersaoDoPrograma() + QLatin1Char('\n'));
        EXPECT_TRUE(s.erros.isEmpty()) << s.erros.constData();
        EXPECT_FALSE(QFile::exists(arquivo));
    }
}

}  // namespace
