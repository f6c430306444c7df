/*
 * Tests how the [Sistema] settings of CONFIG.ini are read and saved. It covers defaults when keys
 * are missing or garbled, each key's reading rule, the order and place of saved lines, scrambled
 * passwords with a check value beside them, quotes around typed paths, refused saves that leave
 * the file as it was, and saves racing duration writers in other processes. ComparaExecucao and
 * ComparaJanela compare what a run and the settings window read, and Diferencas names the keys
 * whose fields differ by walking NomesDasChaves through CampoDaChave. The fixture's arquivo and
 * dir name the file and its folder, and Linhas and Guardados turn a written file back into lines
 * or stored texts for exact checks.
 */
#include "apoio/Arquivos.h"
#include "apoio/Texto.h"
#include "configuracao/Configuracao.h"
#include "estado/Duracoes.h"
#include "ini/Cripto.h"
#include "ini/IniFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <sys/resource.h>
#include <sys/stat.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The settings as the settings window writes them, in its order: the 24 it has
// always written, the administrator's password, then the keys added since.
const char* const ChavesJanela[] = {
    "GBAK",      "Host",      "Origem",    "Destino",   "Copias",    "Log",     "Rede",    "Restaura",
    "Servico",   "Alerta",    "EmailSMTP", "EmailUser", "EmailPass", "EmailPort", "EmailAute", "EmailFrom",
    "EmailDest", "EmailAssu", "FTPHost",   "FTPUser",   "FTPPass",   "FTPPort", "FTPDir",  "FTPAtiv",
    "SYSDBAPass", "EmailFalha", "AvisoURL",  "Metricas",
    "FTPProt",   "FTPChave",  "FTPHostKey", "FTPCopias", "ZipSenha",
    "EmailAnexo", "EmailTLS", "FTPCertificado",
    "ManterDiarios", "ManterSemanais", "ManterMensais", "CopiasAntesRestauracao", "ProvaRemota",
    "S3URL", "S3Bucket", "S3Prefixo", "S3Regiao", "S3Chave", "S3Segredo", "S3Bloqueio", "Horario", "Incremental", "ManterPontos", "S3Copias",
};

// The keys whose fields differ, to say which when whole values do not match.
QString Diferencas(const Configuracao& a, const Configuracao& b)
{
    // Names of keys whose fields differ between the two values, joined by spaces so that callers
    // can split them back into names.
    QStringList chaves;
    for (const QString& nome : NomesDasChaves()) {
        // CampoDaChave maps a key name to an accessor for its field, held in a variant by field
        // type. A key with no field gives nullopt and is skipped.
        const std::optional<CampoDeConfiguracao> campo = CampoDaChave(QLatin1StringView(nome.toLatin1()));
        // std::visit calls the same accessor on both values, whatever the field's type, and the
        // name is kept when the two results differ.
        if (campo && std::visit([&](auto membro) { return membro(a) != membro(b); }, *campo))
            chaves << nome;
    }
    return chaves.join(QLatin1Char(' '));
}

// The settings a run reads. Only these must match when the file's other keys are missing or
// unreadable.
void ComparaExecucao(const Configuracao& a, const Configuracao& b, const char* caso)
{
    EXPECT_EQ(a.Copias, b.Copias) << caso;
    EXPECT_EQ(a.GBAK, b.GBAK) << caso;
    EXPECT_EQ(a.Host, b.Host) << caso;
    EXPECT_EQ(a.Origem, b.Origem) << caso;
    EXPECT_EQ(a.Destino, b.Destino) << caso;
    EXPECT_EQ(a.Log, b.Log) << caso;
    EXPECT_EQ(a.Rede, b.Rede) << caso;
    EXPECT_EQ(a.Restaura, b.Restaura) << caso;
    EXPECT_EQ(a.Servico, b.Servico) << caso;
    EXPECT_EQ(a.Alerta, b.Alerta) << caso;
    EXPECT_EQ(a.Email.EmailDest, b.Email.EmailDest) << caso;
    EXPECT_EQ(a.Ftp.FTPHost, b.Ftp.FTPHost) << caso;
}

// Everything the settings window shows. Passwords are compared in hexadecimal, so a failure prints
// their bytes readably even when they hold control characters.
void ComparaJanela(const Configuracao& a, const Configuracao& b, const char* caso)
{
    EXPECT_EQ(a.GBAK, b.GBAK) << caso;
    EXPECT_EQ(a.Host, b.Host) << caso;
    EXPECT_EQ(a.Origem, b.Origem) << caso;
    EXPECT_EQ(a.Destino, b.Destino) << caso;
    EXPECT_EQ(a.Copias, b.Copias) << caso;
    EXPECT_EQ(a.Log, b.Log) << caso;
    EXPECT_EQ(a.Rede, b.Rede) << caso;
    EXPECT_EQ(a.Restaura, b.Restaura) << caso;
    EXPECT_EQ(a.Servico, b.Servico) << caso;
    EXPECT_EQ(a.Alerta, b.Alerta) << caso;
    EXPECT_EQ(a.Email.EmailSMTP, b.Email.EmailSMTP) << caso;
    EXPECT_EQ(a.Email.EmailUser, b.Email.EmailUser) << caso;
    EXPECT_EQ(a.Email.EmailPass.toHex(), b.Email.EmailPass.toHex()) << caso;
    EXPECT_EQ(a.Email.EmailPort, b.Email.EmailPort) << caso;
    EXPECT_EQ(a.Email.EmailAute, b.Email.EmailAute) << caso;
    EXPECT_EQ(a.Email.EmailFrom, b.Email.EmailFrom) << caso;
    EXPECT_EQ(a.Email.EmailDest, b.Email.EmailDest) << caso;
    EXPECT_EQ(a.Email.EmailAssu, b.Email.EmailAssu) << caso;
    EXPECT_EQ(a.Ftp.FTPHost, b.Ftp.FTPHost) << caso;
    EXPECT_EQ(a.Ftp.FTPUser, b.Ftp.FTPUser) << caso;
    EXPECT_EQ(a.Ftp.FTPPass.toHex(), b.Ftp.FTPPass.toHex()) << caso;
    EXPECT_EQ(a.Ftp.FTPPort, b.Ftp.FTPPort) << caso;
    EXPECT_EQ(a.Ftp.FTPDir, b.Ftp.FTPDir) << caso;
    EXPECT_EQ(a.Ftp.FTPAtiv, b.Ftp.FTPAtiv) << caso;
    EXPECT_EQ(a.SYSDBAPass.toHex(), b.SYSDBAPass.toHex()) << caso;
    EXPECT_EQ(a.ZipSenha.toHex(), b.ZipSenha.toHex()) << caso;
    // And every other field: the values compare whole.
    EXPECT_TRUE(a == b) << caso << ": " << Diferencas(a, b).toStdString();
}

// Bytes 0x01..0xFF but CR and LF, the ones a line can hold.
QByteArray TodosOsBytes()
{
    // Takes 1 to 255 and skips CR and LF, which gives 253 bytes.
    QByteArray b;
    for (int i = 1; i < 256; ++i)
        if (i != '\r' && i != '\n')
            b += char(i);
    return b;
}

QList<QByteArray> Linhas(const QByteArray& arquivo)
{
    // Each line keeps its trailing CR, so expected lines end in '\r'. The empty piece after the
    // file's last newline is dropped, so "a\r\nb\r\n" gives "a\r" and "b\r".
    QList<QByteArray> linhas = arquivo.split('\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

// A password's check value beside it in the file: the first 8 bytes of the
// SHA-256 of the scrambled password, in hexadecimal.
QByteArray Conferencia(const QByteArray& clara)
{
    // Cripto with "C" gives the form the save writes to the file, as the saved SYSDBAPass line
    // shows. Eight bytes in hexadecimal make 16 characters.
    return QCryptographicHash::hash(Cripto("C", clara), QCryptographicHash::Sha256).left(8).toHex();
}

// Tests against the fixture's CONFIG.ini path. Grava records a fatal failure when the bytes cannot
// be written, so the test is not judged against a stale file.
class ConfiguracaoTest : public ComArquivoConfig {
protected:
    void Grava(const QByteArray& conteudo) { ASSERT_TRUE(GravaArquivo(arquivo, conteudo)); }
};

TEST(Configuracao, FileIsCONFIGiniInTheProgramFolder)
{
    // The path is built from the executable's folder, not from the working directory.
    EXPECT_EQ(ArquivoConfiguracao(), QCoreApplication::applicationDirPath() + QStringLiteral("/CONFIG.ini"));
}

TEST(Configuracao, NomeBancoIsTheFileNameBeforeItsFirstDot)
{
    struct Caso {
        QString origem;
        QString esperado;
    };
    // The name is the part after the last slash or backslash, up to its first dot, so
    // base.2024.fdb gives base. With no dot in that part, or nothing before the dot, it is empty.
    // A dot in a folder, as in db.d, does not count.
    const Caso casos[] = {
        {QStringLiteral("C:\\Dados\\BASE.FDB"), QStringLiteral("BASE")},
        {QStringLiteral("/srv/db/base.fdb"), QStringLiteral("base")},
        {QStringLiteral("servidor:C:\\Dados\\Loja.GDB"), QStringLiteral("Loja")},
        {QStringLiteral("C:\\Dados/misto\\BASE.FDB"), QStringLiteral("BASE")},
        {QStringLiteral("/srv/db.d/base"), QString()},
        {QStringLiteral("/srv/db/base.2024.fdb"), QStringLiteral("base")},
        {QStringLiteral("BASE.FDB"), QStringLiteral("BASE")},
        {QStringLiteral("BASE"), QString()},
        {QStringLiteral("/srv/db/.fdb"), QString()},
        {QStringLiteral("C:\\Dados\\"), QString()},
        {QString(), QString()},
        {QStringLiteral("C:\\Dados\\Ação.fdb"), QStringLiteral("Ação")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(NomeBanco(c.origem), c.esperado) << c.origem.toStdString();
}

TEST(Configuracao, ChaveDuracaoJoinsPrefixTagAndName)
{
    // Prefix, tag and name are joined with nothing between them. An empty name leaves only the
    // prefix and the tag.
    EXPECT_EQ(ChaveDuracao("TBckp", QStringLiteral("agendado"), QStringLiteral("BASE")), "TBckpagendadoBASE");
    EXPECT_EQ(ChaveDuracao("TRest", QStringLiteral("manual"), QString()), "TRestmanual");
    // The name is encoded with toLocal8Bit, so a name outside ASCII gives that encoding's bytes in
    // the key.
    EXPECT_EQ(ChaveDuracao("TBckp", QStringLiteral("agendado"), QStringLiteral("Ação")),
              "TBckpagendado" + QStringLiteral("Ação").toLocal8Bit());
}

TEST_F(ConfiguracaoTest, FilesWithoutTheSettingsGiveEveryDefault)
{
    // 70000 bytes from a fixed formula, so every run reads the same garbage.
    QByteArray lixo;
    for (int i = 0; i < 70000; ++i)
        lixo += char((i * 7919 + i / 13) & 0xFF);
    // Every '[' becomes '#', so no section header, [Sistema] least of all, can appear by chance.
    lixo.replace('[', '#');

    struct Caso {
        const char* nome;
        QByteArray conteudo; // no file when null
    };
    // A null array means the file is removed and not written again, while "" writes an empty file.
    // This keeps the first two cases apart.
    const Caso casos[] = {
        {"no file", QByteArray()},
        {"empty file", ""},
        {"binary garbage", lixo},
        {"NUL bytes", QByteArray(1000, '\0')},
        {"keys without section", "Copias=7\r\nHost=x:\r\nRestaura=0\r\n"},
        {"other section only", "[Outra]\r\nCopias=7\r\nHost=x:\r\n"},
        {"empty section", "[Sistema]\r\n"},
        {"garbled lines", "[Sistema]\r\nCopias\r\nHost\r\n==\r\n[\r\n"},
    };
    for (const Caso& c : casos) {
        QFile::remove(arquivo);
        // isNull tells QByteArray() from "", which is empty but not null.
        if (!c.conteudo.isNull())
            Grava(c.conteudo);
        ComparaExecucao(LeConfiguracao(arquivo), Configuracao{}, c.nome);
        ComparaJanela(LeConfiguracao(arquivo), Configuracao{}, c.nome);
    }
    // The default Host already carries the trailing colon that a save adds to a typed Host.
    EXPECT_EQ(Configuracao{}.Host, QStringLiteral("localhost:"));
}

TEST_F(ConfiguracaoTest, ReadersTakeEveryKeyFromTheFile)
{
    // The password lines hold raw bytes as an editor would leave them. The window shows whatever
    // Cripto with "D" makes of them, and no check value line follows either of them.
    Grava("[Sistema]\r\n"
          "GBAK=C:\\Firebird\\bin\\gbak.exe\r\nHost=srv/3050:\r\nOrigem=C:\\Dados\\BASE.FDB\r\n"
          "Destino=F:\\Backup\\\r\nCopias=30\r\nLog=F:\\Log\\\r\nRede=\\\\nas\\copias\\\r\n"
          "Restaura=0\r\nServico=0\r\nAlerta=0\r\nEmailSMTP=smtp.x.com\r\nEmailUser=eu\r\n"
          "EmailPass=\x01\xFEz\r\nEmailPort=465\r\nEmailAute=0\r\nEmailFrom=de@x.com\r\n"
          "EmailDest=para@x.com\r\nEmailAssu=Cópia\r\nFTPHost=ftp.x.com\r\nFTPUser=f\r\n"
          "FTPPass=\x7F\x80\r\nFTPPort=2121\r\nFTPDir=/copias\r\nFTPAtiv=1\r\n");

    // A run reads only the keys ComparaExecucao checks. The email and FTP credentials here are
    // left at their defaults.
    Configuracao e;
    e.Copias = 30;
    e.GBAK = QStringLiteral("C:\\Firebird\\bin\\gbak.exe");
    e.Host = QStringLiteral("srv/3050:");
    e.Origem = QStringLiteral("C:\\Dados\\BASE.FDB");
    e.Destino = QStringLiteral("F:\\Backup\\");
    e.Log = QStringLiteral("F:\\Log\\");
    e.Rede = QStringLiteral("\\\\nas\\copias\\");
    e.Restaura = e.Servico = e.Alerta = false;
    e.Email.EmailDest = QStringLiteral("para@x.com");
    e.Ftp.FTPHost = QStringLiteral("ftp.x.com");
    ComparaExecucao(LeConfiguracao(arquivo), e, "execucao");

    // The window's reading covers every key written above, including the unscrambled passwords.
    Configuracao j;
    j.GBAK = e.GBAK;
    j.Host = e.Host;
    j.Origem = e.Origem;
    j.Destino = e.Destino;
    j.Copias = 30;
    j.Log = e.Log;
    j.Rede = e.Rede;
    j.Restaura = j.Servico = j.Alerta = false;
    j.Email.EmailSMTP = QStringLiteral("smtp.x.com");
    j.Email.EmailUser = QStringLiteral("eu");
    j.Email.EmailPass = Cripto("D", "\x01\xFEz");
    j.Email.EmailPort = QStringLiteral("465");
    j.Email.EmailAute = false;
    j.Email.EmailFrom = QStringLiteral("de@x.com");
    j.Email.EmailDest = e.Email.EmailDest;
    j.Email.EmailAssu = QStringLiteral("Cópia");
    j.Ftp.FTPHost = e.Ftp.FTPHost;
    j.Ftp.FTPUser = QStringLiteral("f");
    j.Ftp.FTPPass = Cripto("D", "\x7F\x80");
    j.Ftp.FTPPort = QStringLiteral("2121");
    j.Ftp.FTPDir = QStringLiteral("/copias");
    j.Ftp.FTPAtiv = true;
    // Written without check values, and unscrambling to control characters:
    // what an editor leaves, never what was typed.
    j.SenhasAlteradas = QStringList{QStringLiteral("EmailPass"), QStringLiteral("FTPPass")};
    ComparaJanela(LeConfiguracao(arquivo), j, "janela");
}

// The settings are one snapshot of the file: read in one reading of it. A
// CONFIG.ini that gives its bytes once (a pipe: the first reader gets them, any
// later opening gets nothing) still gives every key.
TEST_F(ConfiguracaoTest, ReadInOneReadingOfTheFile)
{
    QFile::remove(arquivo);
    const QByteArray nome = QFile::encodeName(arquivo);
    // CONFIG.ini is made a named pipe, whose bytes can be read only once. A reader that opened the
    // file a second time would find it empty and lose every key.
    ASSERT_EQ(::mkfifo(nome.constData(), 0600), 0) << std::strerror(errno);
    const QByteArray conteudo = "[Sistema]\r\nGBAK=/opt/firebird/bin/gbak\r\nHost=srv:\r\nCopias=12\r\n"
                                "Restaura=0\r\nFTPHost=ftp.x.com\r\nFTPCopias=3\r\nFTPCertificado=AB:CD\r\n";
    // Set by the test once reading is done, to end the writer's loop.
    std::atomic<bool> lido{false};
    std::thread escritor([&] {
        const int fd = ::open(nome.constData(), O_WRONLY);  // waits for the first reader
        if (fd >= 0) {
            // The whole content goes out in one write. The reader sees the end of the file when
            // the descriptor closes.
            EXPECT_EQ(::write(fd, conteudo.constData(), size_t(conteudo.size())), conteudo.size());
            ::close(fd);
        }
        // Any later reader gets an empty file rather than waiting for ever.
        while (!lido) {
            // A non-blocking open for writing succeeds only while a reader has the pipe open.
            // Opening and closing it at once hands that reader an end of file straight away.
            if (const int outro = ::open(nome.constData(), O_WRONLY | O_NONBLOCK); outro >= 0)
                ::close(outro);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const Configuracao c = LeConfiguracao(arquivo);
    // Set before join, so the writer's loop ends; without it, join would never return.
    lido = true;
    escritor.join();

    Configuracao esperada;
    esperada.GBAK = QStringLiteral("/opt/firebird/bin/gbak");
    esperada.Host = QStringLiteral("srv:");
    esperada.Copias = 12;
    esperada.Restaura = false;
    esperada.Ftp.FTPHost = QStringLiteral("ftp.x.com");
    esperada.Ftp.FTPCopias = 3;
    esperada.Ftp.FTPCertificado = QStringLiteral("AB:CD");
    esperada.S3.S3Copias = 3;  // no S3Copias line: as FTPCopias
    // The values are compared whole, so any key lost to a second opening shows up in the
    // difference list.
    EXPECT_TRUE(c == esperada) << Diferencas(c, esperada).toStdString();
}

TEST_F(ConfiguracaoTest, SingleValuesReadWithTheirRules)
{
    using Exec = std::function<void(const Configuracao&)>;
    using Jan = std::function<void(const Configuracao&)>;
    // Each case writes one line under [Sistema]. The first check is the run's reading and the
    // second the window's; the first is null where only the window reads the key.
    struct Caso {
        QByteArray linha;
        Exec execucao;
        Jan janela;
    };
    // Key names match in any case, spaces around the name and value go, and quotes around the
    // value are dropped, as "HOST = 'srv:' " shows. Copias takes 0x10 as 16 but falls back to 365
    // for "abc", "" and "7.5". Any nonzero number is true, and words are not numbers:
    // Restaura=false gives true, as an empty Servico does.
    const Caso casos[] = {
        // Present but empty is empty; only an absent key takes the default.
        {"Host=", [](auto& c) { EXPECT_EQ(c.Host, QString()); }, [](auto& c) { EXPECT_EQ(c.Host, QString()); }},
        {"HOST = 'srv:' ", [](auto& c) { EXPECT_EQ(c.Host, QStringLiteral("srv:")); },
         [](auto& c) { EXPECT_EQ(c.Host, QStringLiteral("srv:")); }},
        {"Copias=abc", [](auto& c) { EXPECT_EQ(c.Copias, 365); }, [](auto& c) { EXPECT_EQ(c.Copias, 365); }},
        {"Copias=", [](auto& c) { EXPECT_EQ(c.Copias, 365); }, [](auto& c) { EXPECT_EQ(c.Copias, 365); }},
        {"Copias=0", [](auto& c) { EXPECT_EQ(c.Copias, 0); }, [](auto& c) { EXPECT_EQ(c.Copias, 0); }},
        {"Copias=0x10", [](auto& c) { EXPECT_EQ(c.Copias, 16); }, [](auto& c) { EXPECT_EQ(c.Copias, 16); }},
        {"Copias=7.5", [](auto& c) { EXPECT_EQ(c.Copias, 365); }, [](auto& c) { EXPECT_EQ(c.Copias, 365); }},
        {"Restaura=2", [](auto& c) { EXPECT_TRUE(c.Restaura); }, [](auto& c) { EXPECT_TRUE(c.Restaura); }},
        {"Restaura=-1", [](auto& c) { EXPECT_TRUE(c.Restaura); }, [](auto& c) { EXPECT_TRUE(c.Restaura); }},
        {"Restaura=0", [](auto& c) { EXPECT_FALSE(c.Restaura); }, [](auto& c) { EXPECT_FALSE(c.Restaura); }},
        {"Restaura=true", [](auto& c) { EXPECT_TRUE(c.Restaura); }, [](auto& c) { EXPECT_TRUE(c.Restaura); }},
        {"Restaura=false", [](auto& c) { EXPECT_TRUE(c.Restaura); }, [](auto& c) { EXPECT_TRUE(c.Restaura); }},
        {"Servico=", [](auto& c) { EXPECT_TRUE(c.Servico); }, [](auto& c) { EXPECT_TRUE(c.Servico); }},
        {"Alerta=0", [](auto& c) { EXPECT_FALSE(c.Alerta); }, [](auto& c) { EXPECT_FALSE(c.Alerta); }},
        {"FTPAtiv=yes", nullptr, [](auto& c) { EXPECT_FALSE(c.Ftp.FTPAtiv); }},
        {"FTPAtiv=1", nullptr, [](auto& c) { EXPECT_TRUE(c.Ftp.FTPAtiv); }},
        {"EmailAute=0", nullptr, [](auto& c) { EXPECT_FALSE(c.Email.EmailAute); }},
        {"EmailAute=sim", nullptr, [](auto& c) { EXPECT_TRUE(c.Email.EmailAute); }},
        // Ports are shown as typed; only the integer reader turns them into numbers.
        {"EmailPort=0x24B", nullptr, [](auto& c) { EXPECT_EQ(c.Email.EmailPort, QStringLiteral("0x24B")); }},
        {"EmailPort=", nullptr, [](auto& c) { EXPECT_EQ(c.Email.EmailPort, QString()); }},
        {"FTPPort=abc", nullptr, [](auto& c) { EXPECT_EQ(c.Ftp.FTPPort, QStringLiteral("abc")); }},
        {"EmailPass=\"  \"", nullptr, [](auto& c) { EXPECT_EQ(c.Email.EmailPass, Cripto("D", "  ")); }},
        {"EmailDest=a@x.com;b@y.com", [](auto& c) { EXPECT_EQ(c.Email.EmailDest, QStringLiteral("a@x.com;b@y.com")); },
         [](auto& c) { EXPECT_EQ(c.Email.EmailDest, QStringLiteral("a@x.com;b@y.com")); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha.constData());
        // Each case rewrites the whole file, so no line from an earlier case remains.
        Grava("[Sistema]\r\n" + c.linha + "\r\n");
        if (c.execucao)
            c.execucao(LeConfiguracao(arquivo));
        c.janela(LeConfiguracao(arquivo));
    }

    Grava("[Sistema]\r\nEmailPort=0x24B\r\n");
    // The integer reader takes hexadecimal: 0x24B is 2·256 + 4·16 + 11 = 587. The window, above,
    // shows the same text unconverted.
    EXPECT_EQ(TIniFile(arquivo).ReadInteger(SecaoSistema, "EmailPort", 0), 587);
}

// The counts of the recovery points (Incremental, ManterPontos) take whole
// decimal numbers, 0 or more, and nothing else: a text an editor left that is
// no such number is listed with the sentence naming its key, its field keeps
// the default (which nobody chose, so nothing may run on it), and a save of any
// other key writes the text back as it was, never the default in its place.
TEST_F(ConfiguracaoTest, ContagensRecusadasFicamComoEstavam)
{
    const struct {
        QByteArray valor;
        const char* frase;  // after "<key>: "; nullptr: taken
        int lido;
    } casos[] = {
        {"abc", "\"abc\" não é um número inteiro.", 0},
        {"", "o valor está vazio; dê um número inteiro, 0 ou mais.", 0},
        {"  ", "o valor está vazio; dê um número inteiro, 0 ou mais.", 0},
        {"99999999999", "\"99999999999\" é grande demais para um número inteiro.", 0},
        {"0x3c", "\"0x3c\" está em hexadecimal; escreva o número só com os algarismos de 0 a 9.", 0},
        {"0XFFFFFFFF", "\"0XFFFFFFFF\" está em hexadecimal; escreva o número só com os algarismos de 0 a 9.", 0},
        {"-5", "\"-5\" é negativo; use 0 ou mais.", 0},
        {"-99999999999", "\"-99999999999\" é negativo; use 0 ou mais.", 0},
        {"7.5", "\"7.5\" não é um número inteiro.", 0},
        {" 60 ", nullptr, 60},
        {"0", nullptr, 0},
        {"-0", nullptr, 0},
    };
    for (const char* chave : {"Incremental", "ManterPontos"}) {
        // The defaults are 0 for Incremental and 48 for ManterPontos, the same values a fresh save
        // writes.
        const int padrao = QByteArrayView(chave) == "Incremental" ? 0 : 48;
        for (const auto& caso : casos) {
            SCOPED_TRACE((QByteArray(chave) + "=" + caso.valor).constData());
            const QByteArray linha = QByteArray(chave) + "=" + caso.valor;
            Grava("[Sistema]\r\nOrigem=/dados/BASE.FDB\r\n" + linha + "\r\n");
            Configuracao c = LeConfiguracao(arquivo);
            const int campo = QByteArrayView(chave) == "Incremental" ? c.Incremental : c.ManterPontos;
            // Recusado gives the record of a refused text for a key, or null when the key was read
            // cleanly.
            const ValorRecusado* recusado = c.Recusado(QLatin1StringView(chave));
            if (!caso.frase) {
                EXPECT_EQ(recusado, nullptr);
                EXPECT_EQ(campo, caso.lido);
                continue;
            }
            ASSERT_NE(recusado, nullptr);
            // The sentence is the key, ": " and the case's text, for example Incremental followed
            // by the sentence about "-5" being negative.
            EXPECT_EQ(recusado->frase, QString::fromUtf8(QByteArray(chave) + ": " + caso.frase));
            // A refused text leaves its field at the default.
            EXPECT_EQ(campo, padrao);
            // LeNumeroDaChave alone gives the same sentence, so the file reader and the number
            // parser refuse alike.
            EXPECT_EQ(LeNumeroDaChave(QLatin1StringView(chave), caso.valor).falha().frase, recusado->frase);
            // Another key saved: this one's line is still what the editor left.
            c.Copias = 7;
            // Only Copias changed, yet the save writes the whole section, refused key included.
            ASSERT_TRUE(GravaConfiguracao(arquivo, c).ok());
            const QList<QByteArray> linhas = Linhas(LeArquivo(arquivo));
            // The line keeps the text trimmed, or is empty for a text of spaces only. Either way,
            // the default is not written in its place.
            EXPECT_TRUE(linhas.contains(QByteArray(chave) + "=" + caso.valor.trimmed() + "\r")
                        || linhas.contains(QByteArray(chave) + "=\r"))
                << LeArquivo(arquivo).constData();
            const Configuracao relida = LeConfiguracao(arquivo);
            EXPECT_EQ(relida.Copias, 7);
            // Read again, the key is still refused with the same sentence, so the save did not
            // turn the text into a valid number.
            ASSERT_NE(relida.Recusado(QLatin1StringView(chave)), nullptr);
            EXPECT_EQ(relida.Recusado(QLatin1StringView(chave))->frase, recusado->frase);
        }
    }
    // Other integers keep the file's grammar: hexadecimal is a number there.
    EXPECT_EQ(*LeNumeroDaChave(QLatin1StringView("Copias"), "0x1F"), 31);
    EXPECT_EQ(LeNumeroDaChave(QLatin1StringView("Copias"), "doze").falha().frase,
              QStringLiteral("Copias: \"doze\" não é um número inteiro."));
}

// A file saved from scratch holds [Sistema] and every key of ChavesJanela in that order. A check
// value line follows each of the five passwords.
TEST_F(ConfiguracaoTest, SavingAFreshFileWritesThe24KeysInOrder)
{
    Configuracao v;
    v.Copias = 7;
    v.GBAK = QStringLiteral("/opt/firebird/bin/gbak");
    // A port typed in hexadecimal is written as typed, not converted.
    v.Email.EmailPort = QStringLiteral("0x24B");
    v.Ftp.FTPAtiv = true;
    v.Email.EmailAute = false;
    ASSERT_TRUE(GravaConfiguracao(arquivo, v).ok());

    // Each password is followed by its check value (SenhaAlterada), which is no setting.
    const QByteArray vazia = "Confere=" + Conferencia("") + '\r';
    const QList<QByteArray> esperadas = {
        "[Sistema]\r",  "GBAK=/opt/firebird/bin/gbak\r", "Host=localhost:\r", "Origem=\r", "Destino=\r",
        "Copias=7\r",   "Log=\r",        "Rede=\r",      "Restaura=1\r",  "Servico=1\r",  "Alerta=1\r",
        "EmailSMTP=\r", "EmailUser=\r",  "EmailPass=\r", "EmailPass" + vazia, "EmailPort=0x24B\r", "EmailAute=0\r",
        "EmailFrom=\r", "EmailDest=\r", "EmailAssu=\r",  "FTPHost=\r",   "FTPUser=\r",    "FTPPass=\r",
        "FTPPass" + vazia, "FTPPort=21\r", "FTPDir=\r",    "FTPAtiv=1\r",  "SYSDBAPass=" + Cripto("C", "bluefjord") + '\r',
        "SYSDBAPassConfere=" + Conferencia("bluefjord") + '\r',
        "EmailFalha=1\r", "AvisoURL=\r",  "Metricas=\r",
        "FTPProt=FTP\r", "FTPChave=\r", "FTPHostKey=\r", "FTPCopias=0\r", "ZipSenha=\r", "ZipSenha" + vazia,
        "EmailAnexo=1\r", "EmailTLS=Automatico\r", "FTPCertificado=\r",
        "ManterDiarios=0\r", "ManterSemanais=0\r", "ManterMensais=0\r",
        "CopiasAntesRestauracao=3\r", "ProvaRemota=7\r",
        "S3URL=\r", "S3Bucket=\r", "S3Prefixo=\r", "S3Regiao=us-east-1\r", "S3Chave=\r", "S3Segredo=\r",
        "S3Segredo" + vazia, "S3Bloqueio=0\r", "Horario=02:30\r", "Incremental=0\r", "ManterPontos=48\r", "S3Copias=0\r",
    };
    // The file is compared line by line, so any extra, missing or reordered line fails.
    EXPECT_EQ(Linhas(LeArquivo(arquivo)), esperadas);
    QList<QByteArray> configuracoes = esperadas.mid(1);
    // With the header and the check value lines removed, the rest must match ChavesJanela one for
    // one.
    configuracoes.removeIf([](const QByteArray& l) { return l.contains("Confere="); });
    ASSERT_EQ(configuracoes.size(), std::size(ChavesJanela));
    for (size_t i = 0; i < std::size(ChavesJanela); ++i)
        EXPECT_TRUE(configuracoes[qsizetype(i)].startsWith(QByteArray(ChavesJanela[i]) + '='));
    // The program's key list is as long as the window's, so no saved key escapes the check above.
    EXPECT_EQ(NomesDasChaves().size(), qsizetype(std::size(ChavesJanela)));
}

TEST_F(ConfiguracaoTest, SavingKeepsDurationsAndEverythingElseInPlace)
{
    // A comment before the section, duration keys, an unknown key, a blank line and another
    // section with its own Host must all survive a save.
    const QByteArray antes = "; mantido\r\n"
                             "[Sistema]\r\n"
                             "TBckpagendadoBASE=123\r\n"
                             "Host=velho:\r\n"
                             "TRestagendadoBASE=4567\r\n"
                             "Copias=10\r\n"
                             "Extra=fica\r\n"
                             "\r\n"
                             "[Outra]\r\n"
                             "Host=nao mexe\r\n";
    Grava(antes);
    Configuracao v;
    v.Host = QStringLiteral("novo:");
    v.Copias = 3;
    ASSERT_TRUE(GravaConfiguracao(arquivo, v).ok());

    const QList<QByteArray> linhas = Linhas(LeArquivo(arquivo));
    // Existing keys changed where they stood; the new ones follow "Extra", in the
    // window's order, before the blank line that ends the section.
    QList<QByteArray> esperadas = {"; mantido\r", "[Sistema]\r", "TBckpagendadoBASE=123\r", "Host=novo:\r",
                                   "TRestagendadoBASE=4567\r", "Copias=3\r", "Extra=fica\r"};
    // Host and Copias are already in place. Every other key is expected after Extra, with the text
    // the save wrote, read back with "?" for an absent key, which would then fail the comparison.
    for (const char* chave : ChavesJanela) {
        if (qstrcmp(chave, "Host") == 0 || qstrcmp(chave, "Copias") == 0)
            continue;
        const QByteArray valor = TIniFile(arquivo).ReadString(SecaoSistema, chave, "?");
        esperadas << QByteArray(chave) + '=' + valor + '\r';
        const CampoDeConfiguracao campo = *CampoDaChave(QLatin1StringView(chave));
        // The byte-array fields are the passwords. Each is followed by its check value, computed
        // from the clear text in v.
        if (const auto* senha = std::get_if<CampoDe<QByteArray>>(&campo))
            esperadas << QByteArray(chave) + "Confere=" + Conferencia((*senha)(v)) + '\r';
    }
    // The blank line still ends [Sistema], and [Outra]'s Host is untouched although a saved key
    // has its name.
    esperadas << "\r" << "[Outra]\r" << "Host=nao mexe\r";
    EXPECT_EQ(linhas, esperadas);

    const TIniFile ini(arquivo);
    // Durations are read back through ChaveDuracao, so the keys written by hand above are the ones
    // the program uses.
    EXPECT_EQ(ini.ReadString(SecaoSistema, ChaveDuracao("TBckp", QStringLiteral("agendado"), QStringLiteral("BASE")), ""),
              "123");
    EXPECT_EQ(ini.ReadString(SecaoSistema, ChaveDuracao("TRest", QStringLiteral("agendado"), QStringLiteral("BASE")), ""),
              "4567");
}

TEST_F(ConfiguracaoTest, EverySettingSurvivesSaveAndLoad)
{
    // Two passwords carry every byte a line can hold, in opposite orders, so a byte lost or moved
    // in scrambling shows up.
    const QByteArray bytes = TodosOsBytes();
    QByteArray invertidos = bytes;
    std::reverse(invertidos.begin(), invertidos.end());

    Configuracao v;
    v.GBAK = QStringLiteral("C:\\Program Files\\Firebird\\bin\\gbak.exe");
    v.Host = QStringLiteral("192.168.0.10/3050:");
    v.Origem = QStringLiteral("C:\\Dados\\Emissão.FDB");
    v.Destino = QStringLiteral("F:\\Cópias\\");
    v.Copias = 0;
    v.Log = QStringLiteral("/var/log/vaultrun/");
    v.Rede = QStringLiteral("\\\\nas\\backup\\");
    v.Restaura = false;
    v.Servico = false;
    v.Alerta = false;
    v.Email.EmailSMTP = QStringLiteral("smtp.exemplo.com.br");
    v.Email.EmailUser = QStringLiteral("usuário");
    v.Email.EmailPass = bytes;
    v.Email.EmailPort = QStringLiteral("0x24B");
    v.Email.EmailAute = false;
    v.Email.EmailFrom = QStringLiteral("Backup <backup@exemplo.com.br>");
    v.Email.EmailDest = QStringLiteral("a@x.com; b@y.com");
    v.Email.EmailAssu = QStringLiteral("  Relatório \"diário\"  ");
    v.Ftp.FTPHost = QStringLiteral("ftp.exemplo.com.br");
    v.Ftp.FTPUser = QStringLiteral("ftp");
    v.Ftp.FTPPass = invertidos;
    v.Ftp.FTPPort = QStringLiteral("2121");
    v.Ftp.FTPDir = QStringLiteral("/copias/base");
    v.Ftp.FTPAtiv = true;
    // The zip password shares the email password's bytes. Its own check value is still computed
    // from its own field.
    v.ZipSenha = bytes;
    // Every other field off its default too, so that none can be lost unseen.
    v.SYSDBAPass = invertidos;
    v.EmailFalha = false;
    v.AvisoURL = QStringLiteral("https://hc-ping.com/5f1c-9a");
    v.Metricas = QStringLiteral("/var/lib/prometheus/node-exporter/");
    v.Ftp.FTPProt = QStringLiteral("SFTP");
    v.Ftp.FTPChave = QStringLiteral("/root/.ssh/id_ed25519");
    v.Ftp.FTPHostKey = QStringLiteral("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI");
    v.Ftp.FTPCopias = 12;
    v.ManterDiarios = 7;
    v.ManterSemanais = 4;
    v.ManterMensais = 12;
    v.CopiasAntesRestauracao = 5;
    v.ProvaRemota = 0;
    v.S3.S3URL = QStringLiteral("https://s3.eu-central-1.example.com");
    v.S3.S3Bucket = QStringLiteral("copias-da-loja");
    v.S3.S3Prefixo = QStringLiteral("matriz/firebird");
    v.S3.S3Regiao = QStringLiteral("eu-central-1");
    v.S3.S3Chave = QStringLiteral("AKIAEXEMPLO");
    v.S3.S3Segredo = QByteArrayLiteral("s3gr3d0/com+sinais=");
    v.S3.S3Bloqueio = 30;
    v.S3.S3Copias = 9;
    v.Horario = QStringLiteral("03:15,13:45");
    v.Incremental = 60;
    v.ManterPontos = 72;
    v.Email.EmailAnexo = false;
    v.Email.EmailTLS = QStringLiteral("Exigir");
    v.Ftp.FTPCertificado = QStringLiteral("AB:CD:EF");
    // Every key must differ from its default; otherwise a field the save dropped would read back
    // as the default and pass unseen.
    const QStringList mudadas = Diferencas(v, Configuracao{}).split(u' ');
    for (const QString& nome : NomesDasChaves())
        EXPECT_TRUE(mudadas.contains(nome)) << nome.toStdString() << " left at its default";

    const Configuracao original = v;
    ASSERT_TRUE(GravaConfiguracao(arquivo, v).ok());
    // A save may complete values in place, such as Host and the folders. These are complete
    // already, so v must come out unchanged.
    ComparaJanela(v, original, "nothing here needs completing");
    ComparaJanela(LeConfiguracao(arquivo), original, "first load");

    // A second save over the file changes nothing.
    const QByteArray primeiro = LeArquivo(arquivo);
    Configuracao lido = LeConfiguracao(arquivo);
    ASSERT_TRUE(GravaConfiguracao(arquivo, lido).ok());
    // Saving what was read writes the very same bytes, so a second save never drifts the file.
    EXPECT_EQ(LeArquivo(arquivo), primeiro);

    Configuracao e = LeConfiguracao(arquivo);
    EXPECT_EQ(e.Copias, 0);
    EXPECT_EQ(e.Origem, original.Origem);
    EXPECT_EQ(e.Destino, original.Destino);
    EXPECT_FALSE(e.Restaura);
    EXPECT_EQ(e.Email.EmailDest, original.Email.EmailDest);
}

TEST_F(ConfiguracaoTest, SavingCompletesHostAndFolders)
{
    // Completion appends QDir::separator(), so the expected folders depend on the platform.
    const QString sep = QDir::separator();
    struct Caso {
        QString Host, Destino, Log, Rede;       // as typed
        QString HostE, DestinoE, LogE, RedeE;   // after saving
    };
    // A Host without a trailing ':' gets one, "srv:3050" too, since only its end is looked at. A
    // folder not ending in a slash or backslash gets the separator, even "x" and "F:". Empty
    // values stay empty, so nothing is made up for an unset folder.
    const Caso casos[] = {
        {"srv/3050", "/mnt/backup", "/var/log", "//nas/c",
         "srv/3050:", "/mnt/backup" + sep, "/var/log" + sep, "//nas/c" + sep},
        {"localhost:", "F:\\Backup\\", "/var/log/", "\\\\nas\\c\\",
         "localhost:", "F:\\Backup\\", "/var/log/", "\\\\nas\\c\\"},
        {"", "", "", "", "", "", "", ""},
        {"srv:3050", "F:\\Backup", "x", "F:", "srv:3050:", "F:\\Backup" + sep, "x" + sep, "F:" + sep},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.Host + '|' + c.Destino + '|' + c.Log + '|' + c.Rede).toStdString());
        Configuracao v;
        v.Host = c.Host;
        v.Destino = c.Destino;
        v.Log = c.Log;
        v.Rede = c.Rede;
        // The save completes the caller's value in place, so v is checked as well as the file.
        ASSERT_TRUE(GravaConfiguracao(arquivo, v).ok());
        EXPECT_EQ(v.Host, c.HostE);
        EXPECT_EQ(v.Destino, c.DestinoE);
        EXPECT_EQ(v.Log, c.LogE);
        EXPECT_EQ(v.Rede, c.RedeE);

        const QList<QByteArray> linhas = Linhas(LeArquivo(arquivo));
        // Expected lines are encoded with toLocal8Bit to match the bytes the save wrote.
        EXPECT_TRUE(linhas.contains("Host=" + c.HostE.toLocal8Bit() + '\r'));
        EXPECT_TRUE(linhas.contains("Destino=" + c.DestinoE.toLocal8Bit() + '\r'));
        EXPECT_TRUE(linhas.contains("Log=" + c.LogE.toLocal8Bit() + '\r'));
        EXPECT_TRUE(linhas.contains("Rede=" + c.RedeE.toLocal8Bit() + '\r'));
    }
}

// A path pasted with its quotes (Windows' "Copy as path") is stored bare, so
// the runner reads the program's name and not a name with quotes; the rest is
// stored so that the file's reading rule gives back exactly the value.
TEST_F(ConfiguracaoTest, TypedQuotesAreNoPartOfATextValue)
{
    const struct {
        const char* digitado;
        const char* valor;  // what the window shows after the save and a run reads
        const char* linha;  // the value's text in the file
    } casos[] = {
        {"\"C:\\Program Files\\Firebird\\bin\\gbak.exe\"", "C:\\Program Files\\Firebird\\bin\\gbak.exe",
         "C:\\Program Files\\Firebird\\bin\\gbak.exe"},
        {"\"/usr/bin/gbak\"", "/usr/bin/gbak", "/usr/bin/gbak"},
        {"'/usr/bin/gbak'", "/usr/bin/gbak", "/usr/bin/gbak"},
        {"  \"/usr/bin/gbak\" ", "/usr/bin/gbak", "/usr/bin/gbak"},
        {"\" com brancos \"", " com brancos ", "\" com brancos \""},
        {"\"\"", "", ""},
        {"\"", "\"", "\""},
        {"\"aberta'", "\"aberta'", "\"aberta'"},
        {"\"a\" e \"b\"", "\"a\" e \"b\"", "\"\"a\" e \"b\"\""},
        {" sem aspas ", " sem aspas ", "\" sem aspas \""},
        {"'Relatório \"diário\"'", "Relatório \"diário\"", "Relatório \"diário\""},
    };
    // A quoted path with spaces around it loses both the spaces and one pair of matching quotes,
    // double or single. An unquoted value keeps its spaces and is written inside double quotes, so
    // reading drops only those. A lone or mismatched quote stays, and "\"a\" e \"b\"" keeps its
    // quotes, its line getting one more pair so that reading does not strip them.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.digitado);
        Configuracao v;
        v.GBAK = QString::fromUtf8(caso.digitado);
        // FTPChave goes through the same rule, so the rule is not GBAK's alone.
        v.Ftp.FTPChave = v.GBAK;
        ASSERT_TRUE(GravaConfiguracao(arquivo, v).ok());
        EXPECT_EQ(v.GBAK, QString::fromUtf8(caso.valor));
        const QList<QByteArray> linhas = Linhas(LeArquivo(arquivo));
        EXPECT_TRUE(linhas.contains("GBAK=" + QString::fromUtf8(caso.linha).toLocal8Bit() + '\r'))
            << LeArquivo(arquivo).constData();
        const Configuracao lido = LeConfiguracao(arquivo);
        EXPECT_EQ(lido.GBAK, QString::fromUtf8(caso.valor));
        EXPECT_EQ(lido.Ftp.FTPChave, QString::fromUtf8(caso.valor));
    }

    // A folder pasted in quotes gets its separator after them; a password keeps
    // its quotes, which may well be part of it.
    Configuracao v;
    // The quotes are removed before the separator is added, which gives "/srv/cópias/" and not a
    // separator after a closing quote.
    v.Destino = QStringLiteral("\"/srv/cópias\"");
    v.Ftp.FTPPass = "\"segredo\"";
    ASSERT_TRUE(GravaConfiguracao(arquivo, v).ok());
    const Configuracao lido = LeConfiguracao(arquivo);
    EXPECT_EQ(lido.Destino, QStringLiteral("/srv/cópias") + QDir::separator());
    EXPECT_EQ(lido.Ftp.FTPPass, QByteArray("\"segredo\""));
}

TEST_F(ConfiguracaoTest, RefusedSaveThrowsWithTheFileName)
{
    // The folder "falta" does not exist, and the save must refuse without creating it.
    const QString semPasta = dir.path() + QStringLiteral("/falta//CONFIG.ini");
    Configuracao v;
    const Resultado<> r = GravaConfiguracao(semPasta, v);
    ASSERT_FALSE(r.ok()) << "not refused";
    // The failure text names the path exactly as given, double slash included.
    EXPECT_EQ(r.falha().texto(), QStringLiteral("Impossível gravar para ") + semPasta);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/falta")));
}

TEST_F(ConfiguracaoTest, DiskFullStoresNoKeyAndLeavesTheFileAsItWas)
{
    // A comment long enough that the lock file fits where the saved file does not.
    const QByteArray antes = "; " + QByteArray(400, 'x') + "\r\n[Sistema]\r\nTBckpagendadoBASE=99\r\nGBAK=velho\r\n";
    struct Caso {
        const char* nome;
        // The largest file size, in bytes, the process may write while the limit holds.
        rlim_t limite;
    };
    const Caso casos[] = {
        {"no room for the lock file", 20},
        {"room for a few keys only", rlim_t(antes.size() + 100)},
    };
    for (const Caso& c : casos) {
        Grava(antes);
        Configuracao v;
        v.GBAK = QStringLiteral("gbak");
        bool lancou = false;
        {
            // The limit lives in this block only, and the block ends before the file is read back.
            LimiteDeArquivo limite(c.limite);
            const Resultado<> r = GravaConfiguracao(arquivo, v);
            // Success, or a failure with any other text, leaves lancou false.
            lancou = !r.ok() && r.falha().texto() == QStringLiteral("Impossível gravar para ") + arquivo;
        }
        EXPECT_TRUE(lancou) << c.nome;
        // The old bytes are all still there, so nothing was written into CONFIG.ini before the
        // refusal.
        EXPECT_EQ(LeArquivo(arquivo), antes) << c.nome;
        // No lock file or partly written copy stays behind in the folder.
        EXPECT_EQ(ConteudoPasta(dir.path()), QStringList{QStringLiteral("CONFIG.ini")}) << c.nome;
    }
}

// The stored text of every setting, as a reader finds it now.
QList<QByteArray> Guardados(const QString& arquivo)
{
    // Reads each setting's stored text, with "<ausente>" for an absent key so that it differs from
    // an empty value.
    const TIniFile ini(arquivo);
    QList<QByteArray> valores;
    for (const QString& chave : NomesDasChaves())
        valores << ini.ReadString(SecaoSistema, chave.toLatin1(), "<ausente>");
    return valores;
}

// The i-th save of the race below: every setting differs from the save before.
Configuracao Variacao(int i)
{
    // i goes into every text, port and Copias, and the booleans flip with i's parity, so two saves
    // in a row share no value.
    const QString n = QString::number(i);
    Configuracao c;
    c.GBAK = QStringLiteral("/opt/fb") + n + QStringLiteral("/gbak");
    c.Host = QStringLiteral("srv") + n + QLatin1Char(':');
    c.Origem = QStringLiteral("/dados/BASE") + n + QStringLiteral(".FDB");
    c.Destino = QStringLiteral("/copias/") + n + QLatin1Char('/');
    c.Copias = i;
    c.Log = QStringLiteral("/log/") + n + QLatin1Char('/');
    c.Rede = QStringLiteral("/rede/") + n + QLatin1Char('/');
    c.Restaura = c.Alerta = c.Ftp.FTPAtiv = i % 2 == 0;
    c.Servico = c.Email.EmailAute = i % 2 == 1;
    c.Email.EmailSMTP = QStringLiteral("smtp") + n + QStringLiteral(".x.com");
    c.Email.EmailUser = QStringLiteral("eu") + n;
    c.Email.EmailPass = "senha" + n.toLatin1();
    c.Email.EmailPort = QString::number(1000 + i);
    c.Email.EmailFrom = QStringLiteral("de") + n + QStringLiteral("@x.com");
    c.Email.EmailDest = QStringLiteral("para") + n + QStringLiteral("@x.com");
    c.Email.EmailAssu = QStringLiteral("Cópia ") + n;
    c.Ftp.FTPHost = QStringLiteral("ftp") + n + QStringLiteral(".x.com");
    c.Ftp.FTPUser = QStringLiteral("f") + n;
    c.Ftp.FTPPass = "ftp" + n.toLatin1();
    c.Ftp.FTPPort = QString::number(2000 + i);
    c.Ftp.FTPDir = QStringLiteral("/dir") + n;
    c.SYSDBAPass = "adm" + n.toLatin1();
    return c;
}

// The duration writers of the race run in processes of their own: this test's
// binary started again, on this test only, with these variables set.
const char VarArquivo[] = "VAULTRUN_CORRIDA_ARQUIVO";
const char VarBanco[] = "VAULTRUN_CORRIDA_BANCO";
// Each writer stores the durations 1 to 150 in turn, so 150 is the final value both must hold.
constexpr int GravacoesDeDuracao = 150;

// A run's duration writes, sped up: the backup's and the test restore's, 1, 2,
// ... each checked, just before the next, to be still in estado.ini.
void EscreveDuracoes(const QString& arquivo, const QString& banco)
{
    QList<int> perdidas;
    for (int v = 1; v <= GravacoesDeDuracao; ++v) {
        // A fresh Duracoes on each turn reads the file as it is now, so a value undone by a
        // concurrent save or by the other writer is seen.
        Duracoes duracoes(QStringLiteral("agendado"), banco, arquivo);
        // Before v is written, both durations must still read v - 1; otherwise v - 1 was lost and
        // is recorded.
        if (duracoes.backup() != v - 1 || duracoes.restauracao() != v - 1)
            perdidas << v - 1;
        duracoes.gravaBackup(v);
        duracoes.gravaRestauracao(v);
        // A random pause of up to 3 ms, so the writes fall at varying points between the saves.
        QThread::usleep(QRandomGenerator::global()->bounded(3000));
    }
    const Duracoes fim(QStringLiteral("agendado"), banco, arquivo);
    // The last value is checked after the loop, since no later turn checks it.
    if (fim.backup() != GravacoesDeDuracao || fim.restauracao() != GravacoesDeDuracao)
        perdidas << GravacoesDeDuracao;
    EXPECT_TRUE(perdidas.isEmpty()) << banco.toStdString() << ": " << perdidas.size() << " lost writes, first "
                                    << perdidas.value(0);
}

// The settings tool saves while the runs of two databases, each under its own
// run lock, write their durations into the one estado.ini beside: no save may be
// undone, no run may undo the other's durations, and no duration reaches
// CONFIG.ini, whose old keys stay as they were.
TEST_F(ConfiguracaoTest, SavesAndTwoRunsDurationsLoseNothing)
{
    // A child started below has these variables set and only writes durations, then returns.
    if (qEnvironmentVariableIsSet(VarBanco)) {
        EscreveDuracoes(qEnvironmentVariable(VarArquivo), qEnvironmentVariable(VarBanco));
        return;
    }

    // Old keys whose values no run writes: had they been taken for a run's,
    // the first check of each writer would fail.
    Grava("[Sistema]\r\nExtra=fica\r\nTBckpagendadoBASE=0\r\nTRestagendadoOUTRA=0\r\n");
    // modelo.ini is saved alone with the same values, so reading it gives the stored texts the
    // real file must hold after each save.
    const QString modelo = dir.path() + QStringLiteral("/modelo.ini");
    const ::testing::TestInfo* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString bancos[] = {QStringLiteral("BASE"), QStringLiteral("OUTRA")};
    std::vector<std::unique_ptr<QProcess>> escritores;
    for (const QString& banco : bancos) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QString::fromLatin1(VarArquivo), arquivo);
        ambiente.insert(QString::fromLatin1(VarBanco), banco);
        p->setProcessEnvironment(ambiente);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // The same binary, filtered to this test only, so the child takes the branch at the top.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(teste->test_suite_name()),
                                                             QLatin1String(teste->name()))});
        ASSERT_TRUE(p->waitForStarted(10000));
        escritores.push_back(std::move(p));
    }
    // Checks each child without blocking, and is true while any of them is still running.
    const auto emAndamento = [&] {
        bool algum = false;
        for (auto& p : escritores)
            algum = (p->state() != QProcess::NotRunning && !p->waitForFinished(0)) || algum;
        return algum;
    };

    // Saves until both writers are done, checking before each that the last one
    // is still whole.
    QList<QByteArray> ultimo;
    QList<int> desfeitos;
    int salvamentos = 0;
    // At least 20 saves, more while a writer runs, and never more than 2000, so a stuck writer
    // cannot keep the loop going.
    while ((salvamentos < 20 || emAndamento()) && salvamentos < 2000) {
        // Before each save, what the last save stored must still be there. A duration write that
        // rewrote older settings would show up here.
        if (!ultimo.isEmpty() && Guardados(arquivo) != ultimo)
            desfeitos << salvamentos;
        ++salvamentos;
        Configuracao c = Variacao(salvamentos);
        // Two copies, because a save completes the value it is given; each file gets an untouched
        // one.
        Configuracao m = c;
        ASSERT_TRUE(GravaConfiguracao(modelo, m).ok());
        ASSERT_TRUE(GravaConfiguracao(arquivo, c).ok());
        ultimo = Guardados(modelo);
    }
    for (auto& p : escritores) {
        if (p->state() != QProcess::NotRunning) {
            ASSERT_TRUE(p->waitForFinished(60000));
        }
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        // The child's merged output, with any failed expectation of its own, is printed with the
        // exit code.
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().constData();
    }
    EXPECT_TRUE(desfeitos.isEmpty()) << desfeitos.size() << " of " << salvamentos
                                     << " saves partly undone, first the save " << desfeitos.value(0);
    // After all the writers have finished, the last save is still whole.
    EXPECT_EQ(Guardados(arquivo), ultimo);
    // Each database ends with 150 for both durations, so neither run undid the other's writes.
    for (const QString& banco : bancos) {
        const Duracoes duracoes(QStringLiteral("agendado"), banco, arquivo);
        EXPECT_EQ(duracoes.backup(), GravacoesDeDuracao) << banco.toStdString();
        EXPECT_EQ(duracoes.restauracao(), GravacoesDeDuracao) << banco.toStdString();
    }
    // The old keys stay in CONFIG.ini with their values, and the runs' durations never reach it:
    // TRestagendadoBASE, written only by a run, is absent.
    const TIniFile ini(arquivo);
    EXPECT_EQ(ini.ReadString(SecaoSistema, "Extra", "?"), "fica");
    EXPECT_EQ(ini.ReadString(SecaoSistema, "TBckpagendadoBASE", "?"), "0");
    EXPECT_EQ(ini.ReadString(SecaoSistema, "TRestagendadoOUTRA", "?"), "0");
    EXPECT_EQ(ini.ReadString(SecaoSistema, "TRestagendadoBASE", "?"), "?");
    // Only three files remain. The durations went to estado.ini, and no lock or temporary file is
    // left.
    EXPECT_EQ(ConteudoPasta(dir.path()),
              (QStringList{QStringLiteral("CONFIG.ini"), QStringLiteral("estado.ini"), QStringLiteral("modelo.ini")}));
}

} // namespace

// S3Copias came after FTPCopias, which kept the bucket too: a file without its
// line keeps the bucket as FTPCopias says; once written, each goes its own way.
TEST_F(ConfiguracaoTest, S3CopiasAusenteSegueFTPCopias)
{
    const struct {
        const char* caso;
        QByteArray linhas;
        int ftp;
        int s3;
    } casos[] = {
        {"semNenhuma", "", 0, 0},
        {"soFTPCopias", "FTPCopias=5\r\n", 5, 5},
        {"asDuas", "FTPCopias=5\r\nS3Copias=2\r\n", 5, 2},
        {"S3CopiasZeroMantemTodos", "FTPCopias=5\r\nS3Copias=0\r\n", 5, 0},
        {"soS3Copias", "S3Copias=4\r\n", 0, 4},
    };
    // Without S3Copias, the bucket takes FTPCopias' value; with it, the bucket keeps its own, 0
    // included. A lone S3Copias leaves FTPCopias at 0.
    for (const auto& c : casos) {
        Grava("[Sistema]\r\n" + c.linhas);
        const Configuracao lida = LeConfiguracao(arquivo);
        EXPECT_EQ(lida.Ftp.FTPCopias, c.ftp) << c.caso;
        EXPECT_EQ(lida.S3.S3Copias, c.s3) << c.caso;
    }
    // Saved, the value read is written as the bucket's own: a later change of
    // FTPCopias no longer moves it.
    Grava("[Sistema]\r\nFTPCopias=5\r\n");
    Configuracao v = LeConfiguracao(arquivo);
    // The save writes the inherited 5 as S3Copias' own line.
    ASSERT_TRUE(GravaConfiguracao(arquivo, v).ok());
    EXPECT_EQ(TIniFile(arquivo).ReadString(SecaoSistema, "S3Copias", "?"), "5");
    v.Ftp.FTPCopias = 8;
    ASSERT_TRUE(GravaConfiguracao(arquivo, v).ok());
    // After FTPCopias changes to 8, the bucket keeps the 5 that was written for it.
    EXPECT_EQ(LeConfiguracao(arquivo).S3.S3Copias, 5);
}
