// Zozedad's command line, run as the built program in a scratch folder (its
// CONFIG.ini beside it) with no display at all: no DISPLAY, no WAYLAND_DISPLAY,
// no QT_QPA_PLATFORM.
#include "apoio/Arquivos.h"
#include "ProgramaZozedad.h"
#include "apoio/Instalacao.h"
#include "configuracao/Configuracao.h"
#include "nucleo/Versao.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

class LinhaDeComando : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pasta;
    QString arquivo;

    void SetUp() override
    {
        pasta = PastaTeste(dir) + QLatin1Char('/');
        arquivo = pasta + QStringLiteral("CONFIG.ini");
        ASSERT_TRUE(QFile::copy(QStringLiteral(VAULTRUN_BUILD_DIR "/settings/Zozedad"), pasta + QStringLiteral("Zozedad")));
    }

    // `entrada` null: standard input closed at once, with nothing on it.
    Saida Roda(const QStringList& argumentos, const QByteArray& entrada = {}) const
    {
        return RodaZozedad(pasta + QStringLiteral("Zozedad"), argumentos, entrada);
    }
};

// Settings a run can work with (this machine's gbak, a database), so that each
// case is judged by the value it sets.
const QByteArray Inicial =
    "[Sistema]\r\nGBAK=/usr/bin/gbak\r\nOrigem=/dados/BASE.FDB\r\nTBckpagendadoBASE=120\r\nCopias=30\r\n";

// Each case starts from the same file; a refused value leaves it byte for byte.
TEST_F(LinhaDeComando, Definir)
{
    const struct {
        const char* chave;
        QByteArray entrada;
        int codigo;
        std::function<void(const Configuracao&)> confere;  // accepted: the settings read back
        const char* naSaida;  // accepted: in standard output; refused: in standard error
    } casos[] = {
        {"GBAK", "\"/usr/bin/gbak\"\n", 0,
         [](const Configuracao& c) { EXPECT_EQ(c.GBAK, QStringLiteral("/usr/bin/gbak")); },
         "Gravado: GBAK=/usr/bin/gbak\n"},
        {"GBAK", "/opt/firebird/bin/gbak\n", 1, nullptr,
         "Detalhes: o utilitário gbak não foi encontrado ou não é executável: /opt/firebird/bin/gbak (GBAK)"},
        {"copias", "12\n", 0, [](const Configuracao& c) { EXPECT_EQ(c.Copias, 12); }, "Copias=12"},
        // 0 keeps every archive; fewer is no number of archives.
        {"Copias", " 0 \r\n", 0, [](const Configuracao& c) { EXPECT_EQ(c.Copias, 0); }, "Copias=0"},
        {"Copias", " -3 \r\n", 1, nullptr, "Detalhes: cópias a manter não pode ser negativo. (Copias)"},
        {"Copias", "-1\n", 1, nullptr, "Detalhes: cópias a manter não pode ser negativo. (Copias)"},
        {"Copias", "doze\n", 1, nullptr, "Copias: \"doze\" não é um número inteiro."},
        {"Copias", "12.5\n", 1, nullptr, "não é um número inteiro"},
        {"Restaura", "não\n", 0, [](const Configuracao& c) { EXPECT_FALSE(c.Restaura); }, "Restaura=0"},
        {"Restaura", "FALSE\n", 0, [](const Configuracao& c) { EXPECT_FALSE(c.Restaura); }, "Restaura=0"},
        {"FTPAtiv", "sim\n", 0, [](const Configuracao& c) { EXPECT_TRUE(c.FTPAtiv); }, "FTPAtiv=1"},
        {"FTPAtiv", "talvez\n", 1, nullptr, "FTPAtiv: \"talvez\" não é sim ou não"},
        {"Destino", "/srv/cópias\n", 0,
         [](const Configuracao& c) { EXPECT_EQ(c.Destino, QStringLiteral("/srv/cópias/")); }, "Destino=/srv/cópias/"},
        {"GBAK", "\n", 1, nullptr, "Detalhes: o utilitário gbak não está informado. (GBAK)"},
        {"Origem", "\n", 1, nullptr, "Detalhes: o banco de dados não está informado. (Origem)"},
        {"GBAK", "", 1, nullptr, "GBAK: nenhum valor na entrada padrão"},
        {"FTPCopias", "-1\n", 1, nullptr, "FTP: cópias a manter no servidor não pode ser negativo. (FTPCopias)"},
        {"AvisoURL", "ftp://hc-ping.com/x\n", 1, nullptr, "Avisos: a URL de monitoramento deve começar com http://"},
        {"AvisoURL", "https://hc-ping.com/x\n", 0,
         [](const Configuracao& c) { EXPECT_EQ(c.AvisoURL, QStringLiteral("https://hc-ping.com/x")); }, "AvisoURL="},
        {"FTPProt", "SCP\n", 1, nullptr, "FTP: protocolo \"SCP\" desconhecido"},
        // The whole settings are checked: an e-mail recipient alone is no account.
        {"EmailDest", "b@x\n", 1, nullptr, "Email: configurações incompletas. (EmailSMTP)"},
        // The object storage's own limits, named before the account is found
        // incomplete: the same rule the run refuses them by.
        {"S3Bucket", "../faultb\n", 1, nullptr,
         "S3: o nome do bucket \"../faultb\" não pode ter \"/\": a pasta dentro dele vai em \"Pasta no bucket\" (S3Prefixo). (S3Bucket)"},
        {"S3Bucket", "faultb/inj\n", 1, nullptr, "S3: o nome do bucket \"faultb/inj\" não pode ter \"/\""},
        {"S3Prefixo", "a/../b\n", 1, nullptr,
         "S3: a pasta no bucket \"a/../b\" não pode ter \".\" nem \"..\" entre barras: eles levariam as cópias para fora da pasta. (S3Prefixo)"},
        {"S3Prefixo", "loja/copias\n", 0, [](const Configuracao& c) { EXPECT_EQ(c.S3Prefixo, QStringLiteral("loja/copias")); },
         "S3Prefixo=loja/copias"},
        {"S3Bloqueio", "2147483647\n", 1, nullptr,
         "S3: os dias de bloqueio devem estar entre 0 e 36500 (100 anos); 2147483647 não é aceito. (S3Bloqueio)"},
        {"S3Bloqueio", "36501\n", 1, nullptr, "36501 não é aceito. (S3Bloqueio)"},
        {"S3Bloqueio", "36500\n", 0, [](const Configuracao& c) { EXPECT_EQ(c.S3Bloqueio, 36500); }, "S3Bloqueio=36500"},
        {"Nenhuma", "x\n", 2, nullptr, "Chave desconhecida: \"Nenhuma\""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.chave) + " <- " + caso.entrada.toStdString());
        ASSERT_TRUE(GravaArquivo(arquivo, Inicial));
        const Saida s = Roda({QStringLiteral("--definir"), QLatin1String(caso.chave)}, caso.entrada);
        EXPECT_EQ(s.codigo, caso.codigo) << s.erros.constData();
        if (caso.codigo == 0) {
            EXPECT_TRUE(s.saida.contains(caso.naSaida)) << s.saida.constData();
            EXPECT_TRUE(s.erros.isEmpty()) << s.erros.constData();
            caso.confere(LeConfiguracao(arquivo));
            EXPECT_TRUE(LeArquivo(arquivo).contains("\r\nTBckpagendadoBASE=120\r\n")) << "other keys stay";
        } else {
            EXPECT_TRUE(s.erros.contains(caso.naSaida)) << s.erros.constData();
            EXPECT_EQ(LeArquivo(arquivo), Inicial) << "a refused value changes nothing";
        }
    }
}

// A new install filled from a shell, one key at a time, in either order: a
// Detalhes field still missing does not block the others, and what a value gets
// wrong itself is still refused.
TEST_F(LinhaDeComando, ArquivoNovoUmaChavePorVez)
{
    const struct {
        const char* chave;
        QByteArray entrada;
        int codigo;
        const char* erro;  // refused: in standard error
    } passos[] = {
        {"GBAK", "/nao/existe/gbak\n", 1, "Detalhes: o utilitário gbak não foi encontrado ou não é executável: /nao/existe/gbak (GBAK)"},
        {"Copias", "-1\n", 1, "Detalhes: cópias a manter não pode ser negativo. (Copias)"},
        {"Origem", "/dados/BASE.FDB\n", 0, nullptr},
        {"Origem", "\n", 1, "Detalhes: o banco de dados não está informado. (Origem)"},
        {"GBAK", "/usr/bin/gbak\n", 0, nullptr},
    };
    for (const bool gbakPrimeiro : {false, true}) {
        QFile::remove(arquivo);
        for (const auto& p : passos) {
            if (gbakPrimeiro && QByteArray(p.chave) == "Origem" && p.codigo == 0)
                continue;  // set after gbak below
            SCOPED_TRACE(std::string(p.chave) + " <- " + p.entrada.toStdString());
            const QByteArray antes = QFile::exists(arquivo) ? LeArquivo(arquivo) : QByteArray();
            const Saida s = Roda({QStringLiteral("--definir"), QLatin1String(p.chave)}, p.entrada);
            EXPECT_EQ(s.codigo, p.codigo) << s.erros.constData();
            if (p.erro) {
                EXPECT_TRUE(s.erros.contains(p.erro)) << s.erros.constData();
                EXPECT_EQ(QFile::exists(arquivo) ? LeArquivo(arquivo) : QByteArray(), antes);
            }
        }
        if (gbakPrimeiro) {
            EXPECT_EQ(Roda({QStringLiteral("--definir"), QStringLiteral("Origem")}, "/dados/BASE.FDB\n").codigo, 0);
        }
        const Configuracao c = LeConfiguracao(arquivo);
        EXPECT_EQ(c.GBAK, QStringLiteral("/usr/bin/gbak"));
        EXPECT_EQ(c.Origem, QStringLiteral("/dados/BASE.FDB"));
    }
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
        EXPECT_EQ(caso.ecoa ? c.FTPDir.toUtf8() : c.FTPPass, QByteArray(caso.valor));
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
