#include "apoio/Arquivos.h"
#include "apoio/Texto.h"
#include "ini/GramaticaPerfil.h"
#include "ini/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QByteArray S("Sistema");

class IniFileTest : public ComArquivoConfig {
protected:
    QByteArray Le(const QByteArray& conteudo, const QByteArray& chave, const QByteArray& padrao = "DEF")
    {
        EXPECT_TRUE(GravaArquivo(arquivo, conteudo));
        return TIniFile(arquivo).ReadString(S, chave, padrao);
    }

    QStringList ArquivosDaPasta() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // `caminho` as a case starts from: `antes`, or no file when it is null.
    static bool ComecaCom(const QString& caminho, const QByteArray& antes)
    {
        QFile::remove(caminho);
        return antes.isNull() || GravaArquivo(caminho, antes);
    }
};

// A write of several keys at once: the file before it and after it (no file
// when null).
using Valores = QList<std::pair<QByteArray, QByteArray>>;
struct CasoDeValores {
    const char* nome;
    QByteArray antes;
    Valores valores;
    QByteArray depois;
};

TEST_F(IniFileTest, ReadStringFindsValueAsTheProfileReaderDoes)
{
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        QByteArray chave;
        QByteArray esperado;
    };
    const Caso casos[] = {
        {"plain", "[Sistema]\r\nHost=srv:\r\n", "Host", "srv:"},
        {"LF line ends", "[Sistema]\nA=1\nHost=srv:\nB=2\n", "Host", "srv:"},
        {"no line end at file end", "[Sistema]\r\nHost=srv:", "Host", "srv:"},
        {"blanks around key and value", "[Sistema]\r\n  Host \t=  srv : \t\r\n", "Host", "srv :"},
        {"double quotes removed", "[Sistema]\r\nHost=\" a b \"\r\n", "Host", " a b "},
        {"single quotes removed", "[Sistema]\r\nHost='a b'\r\n", "Host", "a b"},
        {"quotes after trimming", "[Sistema]\r\nHost=  'x'  \r\n", "Host", "x"},
        {"only one pair removed", "[Sistema]\r\nHost=\"\"x\"\"\r\n", "Host", "\"x\""},
        {"mismatched quotes kept", "[Sistema]\r\nHost=\"abc'\r\n", "Host", "\"abc'"},
        {"lone quote kept", "[Sistema]\r\nHost=\"\r\n", "Host", "\""},
        {"empty quotes", "[Sistema]\r\nHost=\"\"\r\n", "Host", ""},
        {"present but empty is not the default", "[Sistema]\r\nHost=\r\n", "Host", ""},
        {"blank value is empty", "[Sistema]\r\nHost=   \r\n", "Host", ""},
        {"value keeps later '='", "[Sistema]\r\nHost=a=b\r\n", "Host", "a=b"},
        {"key case ignored", "[Sistema]\r\nhOST=x\r\n", "Host", "x"},
        {"section case and blanks ignored", " [  sISTEMA ] \r\nHost=x\r\n", "Host", "x"},
        {"UTF-8 mark before the section", "\xEF\xBB\xBF[Sistema]\r\nHost=x\r\n", "Host", "x"},
        {"first duplicate wins", "[Sistema]\r\nHost=um\r\nHost=dois\r\n", "Host", "um"},
        {"after other sections", "[Outra]\r\nHost=no\r\n[Sistema]\r\nHost=yes\r\n", "Host", "yes"},
        {"NUL bytes kept", QByteArray("[Sistema]\r\nHost=a\0b\r\n", 19), "Host", QByteArray("a\0b", 3)},
        {"high bytes kept", "[Sistema]\r\nHost=\xC3\xA7\xFF\r\n", "Host", "\xC3\xA7\xFF"},
        {"lone CR at file end dropped", "[Sistema]\r\nHost=x\r", "Host", "x"},
        // Absent: every one of these gives the default.
        {"no file content", "", "Host", "DEF"},
        {"no section", "Host=x\r\n", "Host", "DEF"},
        {"key before the section", "Host=x\r\n[Sistema]\r\nA=1\r\n", "Host", "DEF"},
        {"key in another section", "[Sistema]\r\nA=1\r\n[Outra]\r\nHost=x\r\n", "Host", "DEF"},
        {"line without '='", "[Sistema]\r\nHost\r\n", "Host", "DEF"},
        {"key is a prefix only", "[Sistema]\r\nHostname=x\r\n", "Host", "DEF"},
        {"section name is a prefix only", "[Sistema2]\r\nHost=x\r\n", "Host", "DEF"},
        {"header without ']' is not a section", "[Sistema\r\nHost=x\r\n", "Host", "DEF"},
        {"only the first section of a name counts", "[Sistema]\r\nA=1\r\n[Sistema]\r\nHost=x\r\n", "Host", "DEF"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Le(c.conteudo, c.chave), c.esperado) << c.nome;
}

TEST_F(IniFileTest, ReadStringKeepsAtMost2047Bytes)
{
    struct Caso {
        QByteArray valorNoArquivo;
        QByteArray esperado;
    };
    const QByteArray x2047(2047, 'x');
    const Caso casos[] = {
        {x2047, x2047},
        {QByteArray(2048, 'x'), x2047},
        {QByteArray(100000, 'x'), x2047},
        {'"' + x2047 + '"', x2047},
        {'"' + QByteArray(3000, 'y') + '"', QByteArray(2047, 'y')},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Le("[Sistema]\r\nK=" + c.valorNoArquivo + "\r\n", "K"), c.esperado) << c.valorNoArquivo.size();
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsNotCreated)
{
    const TIniFile ini(arquivo);
    EXPECT_EQ(ini.ReadString(S, "Host", "localhost:"), "localhost:");
    EXPECT_EQ(ini.ReadInteger(S, "Copias", 365), 365);
    // Booleans are integers read with the default's 1 or 0, non-zero true.
    EXPECT_NE(ini.ReadInteger(S, "Restaura", 1), 0);
    EXPECT_EQ(ini.ReadInteger(S, "FTPAtiv", 0), 0);
    EXPECT_FALSE(QFileInfo::exists(arquivo));

    // A folder where the file should be reads as no file.
    const TIniFile pasta(dir.path());
    EXPECT_EQ(pasta.ReadString(S, "Host", "d"), "d");
}

TEST_F(IniFileTest, MalformedFilesReadAsDefaultsAndStillTakeWrites)
{
    QRandomGenerator gerador(20240611);
    QByteArray lixo(256 * 1024, '\0');
    for (char& c : lixo)
        c = char(gerador.bounded(256));
    // Random bytes with the section-opening byte removed, so the garbage cannot
    // contain a header by chance.
    lixo.replace('[', 'x');

    struct Caso {
        const char* nome;
        QByteArray conteudo;
    };
    const Caso casos[] = {
        {"random bytes", lixo},
        {"NUL bytes only", QByteArray(4096, '\0')},
        {"one 8 MB line", QByteArray(8 * 1024 * 1024, 'a')},
        {"8 MB line of '='", QByteArray(8 * 1024 * 1024, '=')},
        {"many empty lines", QByteArray(100000, '\n')},
        {"bare CRs", QByteArray(1000, '\r')},
        {"brackets", "[\r\n]\r\n[]\r\n[[]]\r\n=\r\n==\r\n"},
        {"keys without section", "Copias=7\r\nHost=x\r\n"},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(GravaArquivo(arquivo, c.conteudo)) << c.nome;
        TIniFile ini(arquivo);
        EXPECT_EQ(ini.ReadString(S, "Host", "DEF"), "DEF") << c.nome;
        EXPECT_EQ(ini.ReadInteger(S, "Copias", 365), 365) << c.nome;
        EXPECT_NE(ini.ReadInteger(S, "Restaura", 1), 0) << c.nome;

        EXPECT_TRUE(ini.WriteString(S, "Host", "novo:").ok());
        EXPECT_EQ(ini.ReadString(S, "Host", "DEF"), "novo:") << c.nome;
        const QByteArray depois = LeArquivo(arquivo);
        EXPECT_TRUE(depois.startsWith(c.conteudo)) << c.nome << ": the old bytes must stay";
        EXPECT_TRUE(depois.endsWith("[Sistema]\r\nHost=novo:\r\n")) << c.nome;
    }
}

TEST(LeInteiro, ReadsDecimalAndHexadecimalElseDefault)
{
    struct Caso {
        QByteArray texto;
        int esperado;
    };
    const int d = -777;
    const Caso casos[] = {
        {"7", 7},
        {"0", 0},
        {"-3", -3},
        {"+5", 5},
        {"007", 7},
        {"00000000000000000000042", 42},
        {" 42\t", 42},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", d},
        {"-2147483649", d},
        {"99999999999999999999", d},
        {"0x24B", 587},
        {"0X1f", 31},
        {"0x0", 0},
        {"0x7FFFFFFF", INT_MAX},
        {"0xFFFFFFFF", -1},
        {"0x00000000FF", 255},
        {"0x100000000", d},
        {"0x", d},
        {"0xG", d},
        {"0x-1", d},
        {"-0x10", d},
        {"x10", d},
        {"", d},
        {"   ", d},
        {"-", d},
        {"+", d},
        {"abc", d},
        {"12abc", d},
        {"1 2", d},
        {"1.5", d},
        {"--1", d},
        {"true", d},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(LeInteiro(c.texto, d), c.esperado) << '"' << c.texto.constData() << '"';
}

// The same grammar tells a port box why a text is refused: not a number at all,
// or a number too large for 32 bits (which the reader turns into its default).
TEST(AnalisaInteiro, SaysWhatShapeTheTextHas)
{
    using F = LeituraInteiro::Forma;
    struct Caso {
        QByteArray texto;
        F forma;
        int valor;  // when a number
    };
    const Caso casos[] = {
        {"", F::Vazio, 0},
        {" \t\r\v\f\x1a", F::Vazio, 0},
        {"7", F::Numero, 7},
        {"\x1a 7\r", F::Numero, 7},
        {"+0", F::Numero, 0},
        {"-0", F::Numero, 0},
        {"-2147483648", F::Numero, INT_MIN},
        {"0xffffffff", F::Numero, -1},
        {"0x80000000", F::Numero, INT_MIN},
        // Too large, but an integer's shape: every digit is read.
        {"2147483648", F::ForaDaFaixa, 0},
        {"-2147483649", F::ForaDaFaixa, 0},
        {"99999999999999999999999999", F::ForaDaFaixa, 0},
        {"0x100000000", F::ForaDaFaixa, 0},
        {"0x1FFFFFFFFFFFFFFFFFFFF", F::ForaDaFaixa, 0},
        // A digit too many is out of range; a non-digit anywhere is no number.
        {"99999999999999999999x", F::NaoNumero, 0},
        {"0x1FFFFFFFFFG", F::NaoNumero, 0},
        // The settings window stores Copias as "7", never as a float: a float
        // text is no integer, whatever its value.
        {"7.0", F::NaoNumero, 0},
        {"7,00", F::NaoNumero, 0},
        {"1e3", F::NaoNumero, 0},
        {"0x", F::NaoNumero, 0},
        {"0x 1", F::NaoNumero, 0},
        {"- 1", F::NaoNumero, 0},
        {"+-1", F::NaoNumero, 0},
        {"-0x1", F::NaoNumero, 0},
        {"$1F", F::NaoNumero, 0},
        {"1_000", F::NaoNumero, 0},
        {"\xd9\xa2\xd9\xa1", F::NaoNumero, 0},  // Arabic-Indic 21
        {QByteArray("1\0", 2), F::NaoNumero, 0},
        {"NaN", F::NaoNumero, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        const LeituraInteiro l = AnalisaInteiro(c.texto);
        EXPECT_EQ(int(l.forma), int(c.forma));
        if (c.forma == F::Numero) {
            EXPECT_EQ(l.valor, c.valor);
        }
        // The reader's rule is the same grammar: the number or the default.
        EXPECT_EQ(LeInteiro(c.texto, -777), c.forma == F::Numero ? c.valor : -777);
    }
}

TEST_F(IniFileTest, IntegersAndBooleansGoThroughTheValueText)
{
    struct Caso {
        QByteArray linha; // absent when empty
        int inteiro;      // ReadInteger with default 365
        bool boolVerdade; // read as a boolean with default true (integer default 1, non-zero)
        bool boolFalso;   // read as a boolean with default false (integer default 0, non-zero)
    };
    const Caso casos[] = {
        {"", 365, true, false},
        {"K=", 365, true, false},
        {"K=0", 0, false, false},
        {"K=1", 1, true, true},
        {"K=2", 2, true, true},
        {"K=-1", -1, true, true},
        {"K=0x24B", 587, true, true},
        {"K=\"0x10\"", 16, true, true},
        {"K= 7 ", 7, true, true},
        {"K=abc", 365, true, false},
        {"K=true", 365, true, false},
        {"K=yes", 365, true, false},
        {"K=false", 365, true, false},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\n" + c.linha + "\r\n"));
        const TIniFile ini(arquivo);
        EXPECT_EQ(ini.ReadInteger(S, "K", 365), c.inteiro) << c.linha.constData();
        EXPECT_EQ(ini.ReadInteger(S, "K", 1) != 0, c.boolVerdade) << c.linha.constData();
        EXPECT_EQ(ini.ReadInteger(S, "K", 0) != 0, c.boolFalso) << c.linha.constData();
    }
}

TEST(TextoFlutuante, WholeNumbersAsPlainDigitsOthersShortest)
{
    struct Caso {
        double valor;
        QByteArray esperado;
    };
    const Caso casos[] = {
        {7, "7"},
        {-3, "-3"},
        {0, "0"},
        {-0.0, "0"},
        {365, "365"},
        {2147483648.0, "2147483648"},
        {123456789012345.0, "123456789012345"},
        {2.5, "2.5"},
        {-0.75, "-0.75"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoFlutuante(c.valor), c.esperado) << c.valor;

    // Whatever the form, the text reads back as the same number with '.' decimals.
    for (const double v : {1e15, 1e300, 1e-7, 123.456, -9.87654321e-200, 0.1 + 0.2}) {
        const QByteArray t = TextoFlutuante(v);
        bool ok = false;
        EXPECT_EQ(t.toDouble(&ok), v) << t.constData();
        EXPECT_TRUE(ok) << t.constData();
        EXPECT_FALSE(t.contains(',')) << t.constData();
    }
}

TEST_F(IniFileTest, WriteReplacesOrAddsOneLineAndKeepsTheRestByteForByte)
{
    struct Caso {
        const char* nome;
        QByteArray antes; // no file when null
        QByteArray chave;
        QByteArray valor;
        QByteArray depois;
    };
    const Caso casos[] = {
        {"no file", QByteArray(), "Host", "srv:", "[Sistema]\r\nHost=srv:\r\n"},
        {"empty file", "", "Host", "srv:", "[Sistema]\r\nHost=srv:\r\n"},
        {"replace in place",
         "; comment\r\n[Outra]\r\nHost=other\r\n\r\n[Sistema]\r\nGBAK=g\r\nHost=old:\r\nOrigem=o\r\n[Fim]\r\nX=1\r\n",
         "Host", "new:",
         "; comment\r\n[Outra]\r\nHost=other\r\n\r\n[Sistema]\r\nGBAK=g\r\nHost=new:\r\nOrigem=o\r\n[Fim]\r\nX=1\r\n"},
        {"replace keeps a LF line end", "[Sistema]\nA=1\nHost=old\nB=2\n", "Host", "new",
         "[Sistema]\nA=1\nHost=new\nB=2\n"},
        {"replace an unterminated last line", "[Sistema]\r\nHost=old", "Host", "new", "[Sistema]\r\nHost=new"},
        {"replace matched without case", "[SISTEMA]\r\n  hOsT = old \r\n", "Host", "new", "[SISTEMA]\r\nHost=new\r\n"},
        {"replace with empty", "[Sistema]\r\nHost=old\r\n", "Host", "", "[Sistema]\r\nHost=\r\n"},
        {"only the first duplicate replaced", "[Sistema]\r\nHost=um\r\nHost=dois\r\n", "Host", "tres",
         "[Sistema]\r\nHost=tres\r\nHost=dois\r\n"},
        {"added at end of section before the next one",
         "[Sistema]\r\nA=1\r\nB=2\r\n\r\n\r\n[Outra]\r\nC=3\r\n", "Host", "h",
         "[Sistema]\r\nA=1\r\nB=2\r\nHost=h\r\n\r\n\r\n[Outra]\r\nC=3\r\n"},
        {"added after last non-blank line at file end", "[Sistema]\r\nA=1\r\n\r\n  \r\n", "Host", "h",
         "[Sistema]\r\nA=1\r\nHost=h\r\n\r\n  \r\n"},
        {"added to an empty section", "[Sistema]\r\n[Outra]\r\n", "Host", "h",
         "[Sistema]\r\nHost=h\r\n[Outra]\r\n"},
        {"added after an unterminated last line", "[Sistema]\r\nA=1", "Host", "h", "[Sistema]\r\nA=1\r\nHost=h\r\n"},
        {"added after a header at file end", "[Sistema]", "Host", "h", "[Sistema]\r\nHost=h\r\n"},
        {"added in the first of two sections of the name", "[Sistema]\r\nA=1\r\n[Sistema]\r\nHost=x\r\n", "Host",
         "h", "[Sistema]\r\nA=1\r\nHost=h\r\n[Sistema]\r\nHost=x\r\n"},
        {"key lines before the section are not the section's", "Host=x\r\n[Sistema]\r\nA=1\r\n", "Host", "h",
         "Host=x\r\n[Sistema]\r\nA=1\r\nHost=h\r\n"},
        {"section added at file end", "[Outra]\r\nHost=x\r\n", "Host", "h",
         "[Outra]\r\nHost=x\r\n[Sistema]\r\nHost=h\r\n"},
        {"section added after an unterminated line", "[Outra]\r\nX=1", "Host", "h",
         "[Outra]\r\nX=1\r\n[Sistema]\r\nHost=h\r\n"},
        {"LF file gets the new section with CR LF", "[Outra]\nX=1\n", "Host", "h",
         "[Outra]\nX=1\n[Sistema]\r\nHost=h\r\n"},
        {"non-text bytes elsewhere untouched", QByteArray("\xFF\xFE\0\x01\r\n[Sistema]\r\nHost=a\r\n\x80\x81", 27),
         "Host", "b", QByteArray("\xFF\xFE\0\x01\r\n[Sistema]\r\nHost=b\r\n\x80\x81", 27)},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(ComecaCom(arquivo, c.antes)) << c.nome;
        EXPECT_TRUE(TIniFile(arquivo).WriteString(S, c.chave, c.valor).ok());
        EXPECT_EQ(LeArquivo(arquivo), c.depois) << c.nome;
        EXPECT_EQ(ArquivosDaPasta(), QStringList{QStringLiteral("CONFIG.ini")}) << c.nome << ": no leftover files";
    }
}

TEST_F(IniFileTest, TypedWritersStoreTheirText)
{
    TIniFile ini(arquivo);
    EXPECT_TRUE(ini.WriteInteger(S, "I", -42).ok());
    EXPECT_TRUE(ini.WriteInteger(S, "V", 1).ok());
    EXPECT_TRUE(ini.WriteInteger(S, "F", 0).ok());
    EXPECT_TRUE(ini.WriteString(S, "Copias", TextoFlutuante(7)).ok());
    EXPECT_TRUE(ini.WriteString(S, "Meio", TextoFlutuante(2.5)).ok());
    EXPECT_EQ(LeArquivo(arquivo), "[Sistema]\r\nI=-42\r\nV=1\r\nF=0\r\nCopias=7\r\nMeio=2.5\r\n");
    EXPECT_EQ(ini.ReadInteger(S, "Copias", 365), 7);
}

TEST_F(IniFileTest, WrittenValuesReadBackUnchanged)
{
    // Every byte a line can hold (all but NUL, CR and LF), in several positions:
    // in the middle, at the ends (blanks and quotes there need protecting).
    QByteArray todos;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            todos += char(b);
    QByteArray invertidos = todos;
    std::reverse(invertidos.begin(), invertidos.end());

    const QByteArray valores[] = {
        todos,
        invertidos,
        " leading",
        "trailing\t",
        " ",
        "\"quoted\"",
        "'single'",
        "\"",
        "'",
        "\"mixed'",
        "=",
        "[Sistema]",
        "\x1a",
        "",
    };
    TIniFile ini(arquivo);
    for (const QByteArray& v : valores) {
        EXPECT_TRUE(ini.WriteString(S, "Pass", v).ok());
        EXPECT_EQ(ini.ReadString(S, "Pass", "DEF"), v) << v.toHex().constData();
        EXPECT_TRUE(ini.WriteString(S, "Outra", "x").ok()); // the replaced line must not swallow its neighbours
        EXPECT_EQ(ini.ReadString(S, "Outra", "DEF"), "x") << v.toHex().constData();
    }
}

TEST_F(IniFileTest, LineBreaksAndNulCannotBeStoredSoTheValueStopsThere)
{
    struct Caso {
        QByteArray valor;
        QByteArray lido;
    };
    const Caso casos[] = {
        {"abc\r\nInjetada=1", "abc"},
        {"abc\nInjetada=1", "abc"},
        {"abc\rInjetada=1", "abc"},
        {QByteArray("abc\0Injetada=1", 14), "abc"},
        {"\n[Outra]", ""},
    };
    TIniFile ini(arquivo);
    for (const Caso& c : casos) {
        EXPECT_TRUE(ini.WriteString(S, "K", c.valor).ok());
        EXPECT_EQ(ini.ReadString(S, "K", "DEF"), c.lido) << c.valor.toHex().constData();
        EXPECT_EQ(ini.ReadString(S, "Injetada", "DEF"), "DEF") << c.valor.toHex().constData();
        EXPECT_EQ(LeArquivo(arquivo).count('\n'), 2) << c.valor.toHex().constData();
    }
}

TEST_F(IniFileTest, EveryCallSeesTheFileAsItIsNow)
{
    TIniFile ini(arquivo);
    EXPECT_TRUE(ini.WriteString(S, "A", "1").ok());
    // Another program edits the file between two calls.
    ASSERT_TRUE(GravaArquivo(arquivo, LeArquivo(arquivo) + "B=fora\r\n"));
    EXPECT_EQ(ini.ReadString(S, "B", "DEF"), "fora");
    EXPECT_TRUE(ini.WriteString(S, "C", "3").ok());
    EXPECT_EQ(LeArquivo(arquivo), "[Sistema]\r\nA=1\r\nB=fora\r\nC=3\r\n");
}

// The file holds scrambled passwords: a write leaves it readable and writable by
// its owner only. A stricter mode stays as it was; whatever a looser one gave the
// group or others is taken away; a new file is owner-only. Modes of 0444 and
// 0440 are only written where the writer may (root).
TEST_F(IniFileTest, WriteLeavesTheFileOwnerOnlyAndKeepsAStricterMode)
{
    const struct {
        int antes;  // -1: no file yet
        int depois;
    } casos[] = {{-1, 0600}, {0600, 0600}, {0644, 0600}, {0640, 0600}, {0666, 0600},
                 {0400, 0400}, {0444, 0400}, {0440, 0400}, {0200, 0200}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.antes);
        QFile::remove(arquivo);
        if (c.antes >= 0) {
            ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\nA=1\r\n"));
            ASSERT_EQ(::chmod(QFile::encodeName(arquivo).constData(), mode_t(c.antes)), 0);
        }
        // Only root reads and rewrites a file its owner may not both read and write.
        if (c.antes >= 0 && (c.antes & 0600) != 0600 && geteuid() != 0)
            continue;
        EXPECT_TRUE(TIniFile(arquivo).WriteStrings(S, {{"A", "2"}, {"Senha", "x"}}).ok());
        EXPECT_EQ(ModoDe(arquivo), c.depois);
        EXPECT_EQ(LeArquivo(arquivo), "[Sistema]\r\nA=2\r\nSenha=x\r\n");
        EXPECT_EQ(ArquivosDaPasta(), QStringList{QStringLiteral("CONFIG.ini")});
    }
}

TEST_F(IniFileTest, RefusedWriteThrowsAndLeavesTheOldFile)
{
    // A comment long enough that the lock file fits where the new file does not.
    const QByteArray antigo = "; " + QByteArray(300, 'x') + "\r\n[Sistema]\r\nA=1\r\n";
    const QString pasta = PastaTeste(dir, QStringLiteral("pasta"));

    struct Caso {
        const char* nome;
        QString arquivo;
        rlim_t limite; // file size cap during the write, 0 for none
        bool existe;   // an old CONFIG.ini is there and must stay as it was
    };
    const Caso casos[] = {
        // The name exactly as given, odd separators and all, is in the message.
        {"missing folder", dir.path() + QStringLiteral("/nao/existe//CONFIG.ini"), 0, false},
        {"relative name in missing folder", QStringLiteral("nao-existe-aqui/CONFIG.ini"), 0, false},
        {"name is a folder", pasta, 0, false},
        {"disk full", arquivo, rlim_t(antigo.size() + 4), true},
        {"disk full before the lock file", arquivo, 20, true},
    };
    for (const Caso& c : casos) {
        if (c.existe) {
            ASSERT_TRUE(GravaArquivo(c.arquivo, antigo)) << c.nome;
        }
        TIniFile ini(c.arquivo);
        {
            LimiteDeArquivo limite(c.limite ? c.limite : RLIM_INFINITY);
            const Resultado<> r = ini.WriteString(S, "Host", "um-valor-que-nao-cabe:");
            ASSERT_FALSE(r.ok()) << c.nome << ": not refused";
            EXPECT_EQ(r.falha().texto(), QStringLiteral("Impossível gravar para ") + c.arquivo) << c.nome;
        }
        if (c.existe)
            EXPECT_EQ(LeArquivo(c.arquivo), antigo) << c.nome;
        else
            EXPECT_FALSE(QFileInfo(c.arquivo).isFile()) << c.nome;
    }
    EXPECT_TRUE(QFileInfo(pasta).isDir());
    EXPECT_EQ(ArquivosDaPasta(), QStringList{QStringLiteral("CONFIG.ini")}) << "no temporary file left behind";
}

TEST_F(IniFileTest, FileOrFolderWithoutRightsRefusesTheWrite)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads and writes through permission bits";
    using P = QFileDevice;
    const auto rw = P::ReadOwner | P::WriteOwner;
    const auto pastaAberta = rw | P::ExeOwner;
    struct Caso {
        const char* nome;
        QFileDevice::Permissions arquivo;
        QFileDevice::Permissions pasta;
    };
    const Caso casos[] = {
        {"read-only file", P::ReadOwner, pastaAberta},
        // The writer cannot see the other keys, so replacing the file would lose them.
        {"write-only file", P::WriteOwner, pastaAberta},
        // Neither the lock file nor the new file can be made there.
        {"read-only folder", rw, P::ReadOwner | P::ExeOwner},
    };
    const QByteArray antigo = "[Sistema]\r\nA=1\r\nB=2\r\n";
    for (const Caso& c : casos) {
        QFile::remove(arquivo);
        ASSERT_TRUE(GravaArquivo(arquivo, antigo));
        ASSERT_TRUE(QFile::setPermissions(arquivo, c.arquivo));
        ASSERT_TRUE(QFile::setPermissions(dir.path(), c.pasta));
        const Resultado<> r = TIniFile(arquivo).WriteStrings(S, {{"A", "2"}, {"C", "3"}});
        EXPECT_FALSE(r.ok()) << c.nome << ": not refused";
        if (!r.ok()) {
            EXPECT_EQ(r.falha().texto(), QStringLiteral("Impossível gravar para ") + arquivo) << c.nome;
        }
        ASSERT_TRUE(QFile::setPermissions(dir.path(), pastaAberta));
        ASSERT_TRUE(QFile::setPermissions(arquivo, rw));
        EXPECT_EQ(LeArquivo(arquivo), antigo) << c.nome;
        EXPECT_EQ(ArquivosDaPasta(), QStringList{QStringLiteral("CONFIG.ini")}) << c.nome;
    }
}

TEST_F(IniFileTest, WriteStringsEndsAsSuccessiveWritesWouldInOneReplacement)
{
    const CasoDeValores casos[] = {
        {"no file", QByteArray(), {{"A", "1"}, {"B", "2"}}, "[Sistema]\r\nA=1\r\nB=2\r\n"},
        {"replaced in place, added in order before the next section",
         "[Sistema]\r\nB=velho\r\nTBckpagendadoBASE=9\r\n[Outra]\r\nA=fora\r\n",
         {{"A", "1"}, {"B", "2"}, {"C", " 3"}},
         "[Sistema]\r\nB=2\r\nTBckpagendadoBASE=9\r\nA=1\r\nC=\" 3\"\r\n[Outra]\r\nA=fora\r\n"},
        {"a key named twice keeps the last", "[Sistema]\r\n", {{"A", "1"}, {"a", "2"}}, "[Sistema]\r\na=2\r\n"},
        {"nothing to write leaves no file", QByteArray(), {}, QByteArray()},
    };
    const QString sucessivas = dir.path() + QStringLiteral("/sucessivas.ini");
    for (const CasoDeValores& c : casos) {
        for (const QString& nome : {arquivo, sucessivas})
            ASSERT_TRUE(ComecaCom(nome, c.antes)) << c.nome;
        EXPECT_TRUE(TIniFile(arquivo).WriteStrings(S, c.valores).ok());
        for (const auto& [chave, valor] : c.valores)
            EXPECT_TRUE(TIniFile(sucessivas).WriteString(S, chave, valor).ok());
        EXPECT_EQ(QFileInfo::exists(arquivo), !c.depois.isNull()) << c.nome;
        EXPECT_EQ(LeArquivo(arquivo), c.depois) << c.nome;
        EXPECT_EQ(LeArquivo(sucessivas), c.depois) << c.nome;
    }
}

// A section rewritten whole: its key lines become exactly the given ones (its
// comments and blank lines go with the old ones), the rest of the file stays byte
// for byte; no values remove it. What is written reads back in order.
TEST_F(IniFileTest, ReplaceSectionRewritesOnlyThatSection)
{
    const CasoDeValores casos[] = {
        {"no file", QByteArray(), {{"A", "1"}, {"B", " 2"}}, "[Estado]\r\nA=1\r\nB=\" 2\"\r\n"},
        {"between two sections, found without regard to case",
         "[Sistema]\nX=1\n[estado]\n; nota\nA=velho\n\nC=3\n[Outra]\nY=2",
         {{"A", "1"}, {"A", "2"}},
         "[Sistema]\nX=1\n[estado]\nA=1\r\nA=2\r\n[Outra]\nY=2"},
        {"the last section, its header unterminated", "[Sistema]\r\nX=1\r\n[Estado]", {{"A", "1"}},
         "[Sistema]\r\nX=1\r\n[Estado]\r\nA=1\r\n"},
        {"a file without a line end gets the new section on a line of its own", "[Sistema]\r\nX=1", {{"A", "1"}},
         "[Sistema]\r\nX=1\r\n[Estado]\r\nA=1\r\n"},
        {"removed, header and all", "[Sistema]\r\nX=1\r\n[Estado]\r\nA=1\r\n[Outra]\r\nY=2\r\n", {},
         "[Sistema]\r\nX=1\r\n[Outra]\r\nY=2\r\n"},
        {"a second section of the name is left alone", "[Estado]\r\nA=1\r\n[Estado]\r\nA=9\r\n", {{"B", "2"}},
         "[Estado]\r\nB=2\r\n[Estado]\r\nA=9\r\n"},
        {"nothing to remove leaves no file", QByteArray(), {}, QByteArray()},
    };
    for (const CasoDeValores& c : casos) {
        ASSERT_TRUE(ComecaCom(arquivo, c.antes)) << c.nome;
        EXPECT_TRUE(TIniFile(arquivo).ReplaceSection("Estado", c.valores).ok());
        EXPECT_EQ(QFileInfo::exists(arquivo), !c.depois.isNull()) << c.nome;
        EXPECT_EQ(LeArquivo(arquivo), c.depois) << c.nome;
        const TIniLido lido(arquivo);
        EXPECT_EQ(lido.SectionExists("Estado"), c.depois.toLower().contains("[estado]")) << c.nome;
        if (!c.valores.isEmpty()) {
            EXPECT_EQ(lido.ReadSectionValues("Estado"), c.valores) << c.nome;
        }
    }
}

// A database renamed in the settings window: only the header changes, every
// line under it (comments, blank lines, unknown keys) and every other section
// stay byte for byte; a missing section or a name already taken is refused and
// the file is left alone.
TEST_F(IniFileTest, RenameSectionChangesOnlyTheHeader)
{
    struct Caso {
        const char* nome;
        QByteArray antes;
        QByteArray antiga;
        QByteArray nova;
        QByteArray depois;  // null: refused, the file as it was
        const char* recusa = "";  // what the refusal's sentence says
    };
    const QByteArray tres = "[Sistema]\r\nX=1\r\n[Banco:A]\r\n; nota\r\nOrigem=/a.fdb\r\n\r\nZ=?\r\n[Banco:B]\r\nOrigem=/b\r\n";
    const Caso casos[] = {
        {"between two sections, found without regard to case", tres, "banco:a", "Banco:C",
         "[Sistema]\r\nX=1\r\n[Banco:C]\r\n; nota\r\nOrigem=/a.fdb\r\n\r\nZ=?\r\n[Banco:B]\r\nOrigem=/b\r\n", ""},
        {"the last one, unterminated", "[Sistema]\nX=1\n[Banco:B]", "Banco:B", "Banco:Novo", "[Sistema]\nX=1\n[Banco:Novo]", ""},
        {"only the case of its name", tres, "Banco:B", "Banco:b",
         "[Sistema]\r\nX=1\r\n[Banco:A]\r\n; nota\r\nOrigem=/a.fdb\r\n\r\nZ=?\r\n[Banco:b]\r\nOrigem=/b\r\n", ""},
        {"a name another section has", tres, "Banco:A", "banco:B", QByteArray(), "Já existe a seção [banco:B]"},
        {"no such section", tres, "Banco:X", "Banco:Y", QByteArray(), "Seção [Banco:X] não encontrada"},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(GravaArquivo(arquivo, c.antes)) << c.nome;
        const Resultado<> r = TIniFile(arquivo).RenameSection(c.antiga, c.nova);
        EXPECT_EQ(r.ok(), !c.depois.isNull()) << c.nome;
        EXPECT_EQ(LeArquivo(arquivo), c.depois.isNull() ? c.antes : c.depois) << c.nome;
        if (!r) {
            EXPECT_TRUE(r.falha().texto().startsWith(QString::fromUtf8(c.recusa))) << c.nome << ": " << r.falha().texto().toStdString();
        }
    }
}

// Every key line of a section, as the readers read a value: blanks dropped,
// quotes removed, a key named twice twice; lines without '=' and other sections
// left out.
TEST_F(IniFileTest, ReadSectionValuesReadsEveryKeyLineInOrder)
{
    ASSERT_TRUE(GravaArquivo(arquivo, "\xEF\xBB\xBF[Estado]\r\n A = 1 \r\n; nota\r\nB='x y'\r\nsem igual\r\n"
                                      "C=\r\nA=2=3\r\n[Vazia]\r\n[Outra]\r\nD=4\r\n"));
    const TIniLido lido(arquivo);
    const QList<std::pair<QByteArray, QByteArray>> esperado{
        {"A", "1"}, {"B", "x y"}, {"C", ""}, {"A", "2=3"}};
    EXPECT_EQ(lido.ReadSectionValues("estado"), esperado);
    EXPECT_TRUE(lido.SectionExists("Vazia"));
    EXPECT_EQ(lido.ReadSectionValues("Vazia"), (QList<std::pair<QByteArray, QByteArray>>{}));
    EXPECT_FALSE(lido.SectionExists("Nenhuma"));
}

// Another writer holding the lock: this test's binary started again, on this
// test only, holding it until its input ends.
const char VarTrava[] = "VAULTRUN_TRAVA_MANTIDA";

TEST_F(IniFileTest, AWriterWaitsForALiveHoldersLockAndTakesOverADeadOnes)
{
    if (qEnvironmentVariableIsSet(VarTrava)) {
        QLockFile trava(qEnvironmentVariable(VarTrava));
        ASSERT_TRUE(trava.tryLock(0));
        std::puts("travado");
        std::fflush(stdout);
        std::string resto;
        while (std::getline(std::cin, resto)) {
        }
        return;
    }

    const QString nomeTrava = dir.path() + QStringLiteral("/.CONFIG.ini.lock");
    const ::testing::TestInfo* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto dono = [&](QProcess& p) {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QString::fromLatin1(VarTrava), nomeTrava);
        p.setProcessEnvironment(ambiente);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(teste->test_suite_name()),
                                                            QLatin1String(teste->name()))});
        while (!p.readAllStandardOutput().contains("travado") && p.waitForReadyRead(10000)) {
        }
        return QFileInfo::exists(nomeTrava);
    };
    const QByteArray antigo = "[Sistema]\r\nA=1\r\n";
    ASSERT_TRUE(GravaArquivo(arquivo, antigo));
    TIniFile ini(arquivo);
    ini.defineEsperaTrava(std::chrono::milliseconds(300));

    // While its holder lives the lock is not taken: the write is refused after
    // its wait and the file stays as it was.
    QProcess vivo;
    ASSERT_TRUE(dono(vivo));
    {
        const Resultado<> r = ini.WriteString(S, "A", "2");
        EXPECT_FALSE(r.ok()) << "written under another writer's lock";
        if (!r.ok()) {
            EXPECT_EQ(r.falha().texto(), QStringLiteral("Impossível gravar para ") + arquivo);
        }
    }
    EXPECT_EQ(LeArquivo(arquivo), antigo);

    // A write that starts under the lock waits, and goes on once it is released.
    std::atomic<bool> gravou = false;
    std::thread escritor([&] {
        TIniFile espera(arquivo);
        EXPECT_TRUE(espera.WriteString(S, "B", "2").ok());
        gravou = true;
    });
    QThread::msleep(300);
    EXPECT_FALSE(gravou);
    vivo.closeWriteChannel();
    EXPECT_TRUE(vivo.waitForFinished(10000));
    escritor.join();
    EXPECT_TRUE(gravou);
    EXPECT_EQ(LeArquivo(arquivo), "[Sistema]\r\nA=1\r\nB=2\r\n");

    // A holder that died leaves its lock file behind; the next write takes it over
    // at once rather than waiting it out.
    QProcess morto;
    ASSERT_TRUE(dono(morto));
    morto.kill();
    ASSERT_TRUE(morto.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(nomeTrava));
    EXPECT_TRUE(ini.WriteString(S, "A", "3").ok());
    EXPECT_EQ(LeArquivo(arquivo), "[Sistema]\r\nA=3\r\nB=2\r\n");
    EXPECT_EQ(ArquivosDaPasta(), QStringList{QStringLiteral("CONFIG.ini")});
}

} // namespace

namespace {

// A folder the system itself refuses to write to (root included): the write is
// refused with the file's name and the settings stay as they were.
TEST(IniFileSomenteLeitura, PastaSomenteLeituraRecusaAGravacao)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + QStringLiteral("/ro");
    DiscoPequeno disco(pasta, QStringLiteral("1m"));
    if (!disco.ok())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const QString arquivo = pasta + QStringLiteral("/CONFIG.ini");
    const QByteArray antigo = "[Sistema]\r\nGBAK=/usr/bin/gbak\r\n";
    ASSERT_TRUE(GravaArquivo(arquivo, antigo));
    ASSERT_TRUE(disco.SomenteLeitura());
    // A run's duration, and a settings save (several keys at once).
    const std::function<Resultado<>(TIniFile&)> escritas[] = {
        [](TIniFile& ini) { return ini.WriteInteger("Sistema", "TBckpagendadoBASE", 42); },
        [](TIniFile& ini) { return ini.WriteStrings("Sistema", {{"GBAK", "gbak"}, {"Host", "srv:"}}); },
        [](TIniFile& ini) { return ini.ReplaceSection("Sistema", {{"GBAK", "gbak"}}); },
    };
    for (const auto& escrita : escritas) {
        TIniFile ini(arquivo);
        const Resultado<> r = escrita(ini);
        EXPECT_FALSE(r.ok()) << "the write was not refused";
        if (!r.ok()) {
            EXPECT_EQ(r.falha().texto(), QStringLiteral("Impossível gravar para ") + arquivo);
        }
    }
    EXPECT_EQ(LeArquivo(arquivo), antigo);
    EXPECT_EQ(TIniFile(arquivo).ReadString("Sistema", "GBAK", "x"), QByteArray("/usr/bin/gbak"));
}

}
