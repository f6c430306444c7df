// Several databases in one CONFIG.ini: [Sistema] is the first and holds every
// shared setting, [Banco:NOME] sections override it for their database.
#include "apoio/Arquivos.h"
#include "ini/Bancos.h"
#include "configuracao/Configuracao.h"
#include "ini/IniFile.h"
#include "configuracao/ColisaoDeNomes.h"
#include "registro/LinhaRegistro.h"

#include <QTemporaryDir>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The fixture gives each test its own temporary folder, so the CONFIG.ini written there goes with
// the test and no test sees another's file.
class Bancos : public ::testing::Test {
protected:
    // Writes the bytes as CONFIG.ini in the test's folder and returns its path. A failed write is
    // recorded, but the path is still returned and the test fails on what it reads.
    QString Arquivo(const QByteArray& conteudo)
    {
        const QString arquivo = dir_.filePath(QStringLiteral("CONFIG.ini"));
        EXPECT_TRUE(GravaArquivo(arquivo, conteudo));
        return arquivo;
    }
    QTemporaryDir dir_;
};

// The second section header is lower case "banco:", showing that the prefix matches in any case
// while the name keeps its spelling "pdv-1". FISCAL overrides Origem, Copias and FTPDir, and pdv-1
// overrides Origem and Horario.
const QByteArray TresBancos = "[Sistema]\r\nOrigem=/dados/ERP.FDB\r\nDestino=/copias/\r\nCopias=30\r\nFTPHost=ftp.loja\r\nFTPDir=erp\r\n"
                              "[Banco:FISCAL]\r\nOrigem=/dados/FISCAL.FDB\r\nCopias=90\r\nFTPDir=fiscal\r\n"
                              "[banco:pdv-1]\r\nOrigem=/dados/PDV.FDB\r\nHorario=02:30,12:30\r\n";

TEST_F(Bancos, CadaSecaoSobrepoeOSistemaSoNoQueDefine)
{
    const QString arquivo = Arquivo(TresBancos);
    // The main database comes first as an empty name, then each section in file order.
    EXPECT_EQ(BancosDoArquivo(arquivo), (QStringList{QString(), QStringLiteral("FISCAL"), QStringLiteral("pdv-1")}));

    const Configuracao erp = LeConfiguracao(arquivo);
    const Configuracao fiscal = LeConfiguracao(ArquivoDoBanco{arquivo, QStringLiteral("FISCAL")});
    const Configuracao pdv = LeConfiguracao(ArquivoDoBanco{arquivo, QStringLiteral("pdv-1")});
    EXPECT_EQ(erp.Banco, QString());
    EXPECT_EQ(fiscal.Banco, QStringLiteral("FISCAL"));
    EXPECT_EQ(erp.Origem, QStringLiteral("/dados/ERP.FDB"));
    EXPECT_EQ(fiscal.Origem, QStringLiteral("/dados/FISCAL.FDB"));
    // Overridden where the section says so, shared everywhere else.
    EXPECT_EQ(fiscal.Copias, 90);
    EXPECT_EQ(fiscal.Ftp.FTPDir, QStringLiteral("fiscal"));
    EXPECT_EQ(fiscal.Ftp.FTPHost, QStringLiteral("ftp.loja"));
    EXPECT_EQ(fiscal.Destino, QStringLiteral("/copias/"));
    // pdv-1 sets no Copias, so it takes Sistema's 30, not FISCAL's 90: a section inherits only
    // from Sistema.
    EXPECT_EQ(pdv.Copias, 30);
    EXPECT_EQ(pdv.Horario, QStringLiteral("02:30,12:30"));
    // The main database does not see pdv-1's Horario. With none in Sistema, it takes "02:30".
    EXPECT_EQ(erp.Horario, QStringLiteral("02:30"));
    // Lists only the keys a section sets itself, in file order. The main database has none of its
    // own, so its list is empty.
    EXPECT_EQ(ChavesDoBanco(ArquivoDoBanco{arquivo, QStringLiteral("FISCAL")}),
              (QStringList{QStringLiteral("Origem"), QStringLiteral("Copias"), QStringLiteral("FTPDir")}));
    EXPECT_TRUE(ChavesDoBanco(arquivo).isEmpty());

    // The lookup ignores case and returns the name as the file spells it. "sistema" finds the main
    // database as an empty name, while an unknown name gives nullopt, so the two cases stay apart.
    EXPECT_EQ(AchaBanco(arquivo, QStringLiteral("fiscal")), QStringLiteral("FISCAL"));
    EXPECT_EQ(AchaBanco(arquivo, QStringLiteral("sistema")), QString());
    EXPECT_EQ(AchaBanco(arquivo, QStringLiteral("ESTOQUE")), std::nullopt);
}

TEST_F(Bancos, NomesRecusadosNaoSaoBancos)
{
    // The sections, in order: a name with a space, the reserved name Sistema, D, d (D again in
    // another case), an empty name, and [Outra], which has no Banco prefix.
    const QString arquivo = Arquivo("[Sistema]\r\nOrigem=/d/A.FDB\r\n[Banco:B C]\r\nOrigem=/d/B.FDB\r\n[Banco:Sistema]\r\nOrigem=/d/C.FDB\r\n"
                                    "[Banco:D]\r\nOrigem=/d/D.FDB\r\n[Banco:d]\r\nOrigem=/d/E.FDB\r\n[Banco:]\r\n[Outra]\r\nx=1\r\n");
    const QList<SecaoDeBanco> secoes = SecoesDeBancos(arquivo);
    // Five, since neither [Sistema] nor [Outra] is a Banco section.
    ASSERT_EQ(secoes.size(), 5);
    EXPECT_TRUE(secoes[0].recusa);
    EXPECT_TRUE(secoes[1].recusa);
    EXPECT_FALSE(secoes[2].recusa);
    ASSERT_TRUE(secoes[3].recusa);
    // Only the second spelling of D is refused, as a repeat; the first stays, as BancosDoArquivo
    // shows.
    EXPECT_TRUE(secoes[3].recusa->frase.contains(QStringLiteral("mais de uma vez")));
    EXPECT_TRUE(secoes[4].recusa);
    EXPECT_EQ(BancosDoArquivo(arquivo), (QStringList{QString(), QStringLiteral("D")}));

    struct Caso {
        const char* nome;
        bool aceito;
    } casos[] = {{"FISCAL", true}, {"pdv_2-b", true}, {"", false}, {"com espaço", false}, {"ação", false},
                 {"a/b", false},   {"SISTEMA", false}, {"x]y", false}, {"1234567890123456789012345678901234567890", true},
                 {"12345678901234567890123456789012345678901", false}};
    // The 40-character name is accepted and the 41-character one refused. Letters outside ASCII,
    // spaces, slashes, brackets and SISTEMA in any case are refused.
    for (const Caso& c : casos)
        EXPECT_EQ(!RecusaNomeDeBanco(QString::fromUtf8(c.nome)), c.aceito) << c.nome;
}

TEST_F(Bancos, GravarUmaBaseNaoTocaAsOutras)
{
    const QString arquivo = Arquivo(TresBancos);
    // The first database's save writes Sistema's keys and keeps every section.
    Configuracao erp = LeConfiguracao(arquivo);
    erp.Copias = 31;
    ASSERT_TRUE(GravaConfiguracao(arquivo, erp).ok());
    EXPECT_EQ(BancosDoArquivo(arquivo).size(), 3);
    // FISCAL overrides Copias, so Sistema's new value does not reach it. pdv-1 does not, and
    // follows Sistema to 31.
    EXPECT_EQ(LeConfiguracao(ArquivoDoBanco{arquivo, QStringLiteral("FISCAL")}).Copias, 90);
    EXPECT_EQ(LeConfiguracao(ArquivoDoBanco{arquivo, QStringLiteral("pdv-1")}).Copias, 31);

    // A further database's save keeps only the keys it overrides; a password it
    // overrides is its own, with its check value, and Sistema's stays.
    Configuracao fiscal = LeConfiguracao(ArquivoDoBanco{arquivo, QStringLiteral("FISCAL")});
    fiscal.ZipSenha = "segredo do fiscal";
    fiscal.Copias = 7;
    // The key list is what the section keeps. Copias is not in it, so FISCAL's override is
    // removed, and its 7 is not written.
    ASSERT_TRUE(GravaChavesDoBanco(arquivo, fiscal, {QStringLiteral("Origem"), QStringLiteral("ZipSenha")}).ok());
    const Configuracao lida = LeConfiguracao(ArquivoDoBanco{arquivo, QStringLiteral("FISCAL")});
    EXPECT_EQ(lida.ZipSenha, QByteArray("segredo do fiscal"));
    // A password saved through the program gets a matching check value, so reading it back flags
    // nothing.
    EXPECT_TRUE(lida.SenhasAlteradas.isEmpty());
    EXPECT_EQ(lida.Copias, 31) << "Copias is no longer overridden: Sistema's again";
    // The section's password stays in its section; Sistema's is still empty.
    EXPECT_EQ(LeConfiguracao(arquivo).ZipSenha, QByteArray());
    EXPECT_EQ(LeConfiguracao(ArquivoDoBanco{arquivo, QStringLiteral("pdv-1")}).Horario, QStringLiteral("02:30,12:30"));
    EXPECT_EQ(BancosDoArquivo(arquivo), (QStringList{QString(), QStringLiteral("FISCAL"), QStringLiteral("pdv-1")}));
}

TEST_F(Bancos, SenhaDeUmaSecaoAlteradaPorEditorNaoSeAbencoaAoGravar)
{
    const QString arquivo = Arquivo(TresBancos);
    Configuracao fiscal = LeConfiguracao(ArquivoDoBanco{arquivo, QStringLiteral("FISCAL")});
    fiscal.ZipSenha = "abc";
    ASSERT_TRUE(GravaChavesDoBanco(arquivo, fiscal, {QStringLiteral("Origem"), QStringLiteral("ZipSenha")}).ok());
    // An editor garbles the section's password bytes.
    QByteArray bytes = LeArquivo(arquivo);
    // Finds FISCAL's password line, searching from FISCAL's header so that Sistema's own ZipSenha
    // line is skipped.
    const qsizetype i = bytes.indexOf("ZipSenha=", bytes.indexOf("[Banco:FISCAL]"));
    // "ZipSenha=" is nine bytes, so this flips the value's second byte between A and B and leaves
    // the check value beside it stale.
    bytes[i + 10] = bytes[i + 10] == 'A' ? 'B' : 'A';
    ASSERT_TRUE(GravaArquivo(arquivo, bytes));
    Configuracao alterada = LeConfiguracao(ArquivoDoBanco{arquivo, QStringLiteral("FISCAL")});
    // Read back, the bytes no longer match their check value, so the key is flagged.
    ASSERT_EQ(alterada.SenhasAlteradas, QStringList{QStringLiteral("ZipSenha")});
    // Saving the altered password as read must keep it flagged. The save does not write a fresh
    // check value over bytes no one typed into the program.
    ASSERT_TRUE(GravaChavesDoBanco(arquivo, alterada, {QStringLiteral("Origem"), QStringLiteral("ZipSenha")}).ok());
    EXPECT_EQ(LeConfiguracao(ArquivoDoBanco{arquivo, QStringLiteral("FISCAL")}).SenhasAlteradas, QStringList{QStringLiteral("ZipSenha")});
}

TEST_F(Bancos, ArquivosDeMesmoNomeNoMesmoLugarColidem)
{
    // Every database shares one FTP host and user, so server folders can meet. Only name, file,
    // local folder and server folder vary.
    const auto banco = [](const char* nome, const char* origem, const char* destino, const char* ftpDir) {
        Configuracao c;
        c.Banco = QString::fromUtf8(nome);
        c.Origem = QString::fromUtf8(origem);
        c.Destino = QString::fromUtf8(destino);
        c.Ftp.FTPHost = QStringLiteral("ftp.loja");
        c.Ftp.FTPUser = QStringLiteral("loja");
        c.Ftp.FTPDir = QString::fromUtf8(ftpDir);
        return c;
    };
    struct Caso {
        const char* rotulo;
        QList<Configuracao> bancos;
        // The number of colliding pairs, each reported in a sentence that holds "mesmo nome".
        int colisoes;
    } casos[] = {
        {"different file names share every place", {banco("", "/a/ERP.FDB", "/c/", "x"), banco("F", "/a/FISCAL.FDB", "/c/", "x")}, 0},
        {"same file name, same local folder", {banco("", "/a/ERP.FDB", "/c/", "x"), banco("F", "/b/ERP.FDB", "/c", "y")}, 1},
        {"same name in another case, same server folder", {banco("", "/a/ERP.FDB", "/c/", "x"), banco("F", "/b/erp.fdb", "/d/", "x")}, 1},
        {"same file name, every place its own", {banco("", "/a/ERP.FDB", "/c/", "x"), banco("F", "/b/ERP.FDB", "/d/", "y")}, 0},
        {"relative folder is the program's", {banco("", "/a/ERP.FDB", "copias", "x"), banco("F", "/b/ERP.FDB", "/prog/copias/", "y")}, 1},
        {"gbak's folder of one is the other's archive folder",
         {banco("", "/a/ERP.FDB", "/c/", "x"), [&] { Configuracao c = banco("F", "/b/ERP.FDB", "/d/", "y"); c.Log = QStringLiteral("/c/"); return c; }()}, 1},
        {"three databases, two pairs", {banco("", "/a/ERP.FDB", "/c/", "x"), banco("F", "/b/ERP.FDB", "/c/", "y"), banco("G", "/g/ERP.FDB", "/e/", "y")}, 2},
    };
    // In the last case, the first two share "/c/" and the last two share server folder "y". The
    // first and third meet nowhere, so there are two pairs, not three.
    for (const Caso& c : casos) {
        // "/prog" is the program folder, so the relative "copias" resolves to "/prog/copias/". A
        // trailing separator or the file name's case keeps no two places apart: "/c/" meets "/c",
        // and ERP.FDB meets erp.fdb.
        const QList<ColisaoDeNomes> colisoes = ColisoesDeNomes(c.bancos, QStringLiteral("/prog"));
        EXPECT_EQ(colisoes.size(), c.colisoes) << c.rotulo;
        for (const ColisaoDeNomes& x : colisoes)
            EXPECT_TRUE(x.falha.frase.contains(QStringLiteral("mesmo nome"))) << c.rotulo;
    }
}

// One folder reached by two paths (a symbolic link to it, a link above it, a
// folder not made yet below a link): one place, and the sentence names both
// spellings. Two folders that only look alike stay two.
TEST_F(Bancos, PastasComparadasComoOSistemaAsResolve)
{
    // The temporary folder's own path may pass through a link. Resolving the root first makes the
    // expected paths below comparable with resolved ones.
    const QString raiz = QDir(dir_.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(raiz + QStringLiteral("/real/copias")));
    ASSERT_TRUE(QDir().mkpath(raiz + QStringLiteral("/outra")));
    // "atalho" points at real/copias and "acima" at real, giving two routes into one folder.
    ASSERT_TRUE(QFile::link(raiz + QStringLiteral("/real/copias"), raiz + QStringLiteral("/atalho")));
    ASSERT_TRUE(QFile::link(raiz + QStringLiteral("/real"), raiz + QStringLiteral("/acima")));
    const QString copias = raiz + QStringLiteral("/real/copias");
    const struct {
        QString caminho;
        QString canonico;
    } pastas[] = {
        {raiz + QStringLiteral("/atalho/"), copias},
        {raiz + QStringLiteral("/acima/copias"), copias},
        {raiz + QStringLiteral("/acima/copias/../copias/"), copias},
        {raiz + QStringLiteral("/acima/nova/sub/"), raiz + QStringLiteral("/real/nova/sub")},
        {raiz + QStringLiteral("/nao/existe"), raiz + QStringLiteral("/nao/existe")},
    };
    // Links resolve, and trailing separators and ".." go. For "acima/nova/sub", which does not
    // exist yet, the existing "acima" is resolved and "nova/sub" appended. A path with no existing
    // part stays as written.
    for (const auto& p : pastas)
        EXPECT_EQ(PastaCanonica(p.caminho), p.canonico) << p.caminho.toStdString();

    // Both databases have the file name ERP.FDB, so a collision can come only from their folders
    // being one.
    const auto banco = [](const char* nome, const QString& destino) {
        Configuracao c;
        c.Banco = QString::fromUtf8(nome);
        c.Origem = QStringLiteral("/dados/%1/ERP.FDB").arg(QString::fromUtf8(nome));
        c.Destino = destino;
        return c;
    };
    const struct {
        QString a, b;
        bool colide;
    } casos[] = {
        {copias + QLatin1Char('/'), raiz + QStringLiteral("/atalho/"), true},
        {raiz + QStringLiteral("/acima/nova/"), raiz + QStringLiteral("/real/nova/"), true},
        {copias + QLatin1Char('/'), raiz + QStringLiteral("/outra/"), false},
    };
    for (const auto& c : casos) {
        const QList<ColisaoDeNomes> colisoes = ColisoesDeNomes({banco("", c.a), banco("F", c.b)}, raiz);
        ASSERT_EQ(colisoes.size(), c.colide ? 1 : 0) << c.a.toStdString() << " " << c.b.toStdString();
        if (c.colide) {
            // The sentence quotes both folders as they were configured, not the resolved path.
            EXPECT_TRUE(colisoes[0].falha.frase.contains(c.a)) << colisoes[0].falha.frase.toStdString();
            EXPECT_TRUE(colisoes[0].falha.frase.contains(c.b)) << colisoes[0].falha.frase.toStdString();
        }
    }
}

TEST_F(Bancos, ColisaoRecusaSoAsBasesEnvolvidas)
{
    // FILIAL overrides only Origem and inherits Destino /c/, so its ERP.FDB lands beside the main
    // database's. FISCAL's file name differs.
    const QString arquivo = Arquivo("[Sistema]\r\nOrigem=/a/ERP.FDB\r\nDestino=/c/\r\n"
                                    "[Banco:FILIAL]\r\nOrigem=/b/ERP.FDB\r\n"
                                    "[Banco:FISCAL]\r\nOrigem=/a/FISCAL.FDB\r\n");
    const std::optional<Falha> filial = ColisaoDoBanco(arquivo, QStringLiteral("FILIAL"), dir_.path());
    ASSERT_TRUE(filial);
    EXPECT_TRUE(filial->frase.contains(QStringLiteral("\"FILIAL\""))) << filial->frase.toStdString();
    // The other party is the main database, which the sentence calls "principal" since it has no
    // name.
    EXPECT_TRUE(filial->frase.contains(QStringLiteral("principal"))) << filial->frase.toStdString();
    // The same collision is found when the main database is asked about, by its empty name.
    EXPECT_TRUE(ColisaoDoBanco(arquivo, QString(), dir_.path()));
    EXPECT_FALSE(ColisaoDoBanco(arquivo, QStringLiteral("FISCAL"), dir_.path()));
}

TEST(LinhaDoRegistroDeUmaBase, NomeDepoisDeBaseEVoltaAoLer)
{
    const QDateTime momento(QDate(2026, 12, 13), QTime(2, 30, 41));
    // The main database's empty name leaves two spaces after "Base" in the line.
    const QString principal = LinhaDoRegistro(momento, QString(), TextoDoResultado(true, QStringLiteral("Executado com sucesso")));
    const QString fiscal = LinhaDoRegistro(momento, QStringLiteral("FISCAL"), TextoDoResultado(false, QStringLiteral("x - y")));
    EXPECT_TRUE(principal.endsWith(QStringLiteral(" - Base  - OK - Executado com sucesso"))) << principal.toStdString();
    EXPECT_TRUE(fiscal.endsWith(QStringLiteral(" - Base FISCAL - FALHA - x - y"))) << fiscal.toStdString();
    const EntradaRegistro a = LeLinhaRegistro(principal);
    // The failure text contains " - ", the separator between the fields, and still comes back
    // whole as the text.
    const EntradaRegistro b = LeLinhaRegistro(fiscal);
    EXPECT_EQ(a.banco, QString());
    EXPECT_EQ(a.resultado, ResultadoRegistro::Ok);
    EXPECT_EQ(b.banco, QStringLiteral("FISCAL"));
    EXPECT_EQ(b.resultado, ResultadoRegistro::Falha);
    EXPECT_EQ(b.texto, QStringLiteral("x - y"));
    // The moment is kept to the second.
    EXPECT_EQ(b.momento, momento);
}

}
