// Zozedad's verbs on one database of a CONFIG.ini that holds several
// ([Sistema], then [Banco:NOME] sections), run as the built program in a
// scratch folder with no display: --banco NOME before --definir, --mostrar,
// --verificar; --bancos and --remover-banco.
#include "ProgramaZozedad.h"
#include "apoio/Arquivos.h"
#include "ini/Bancos.h"
#include "configuracao/Configuracao.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

class LinhaBancos : public ZozedadNumaPasta {
protected:
    QStringList Chaves(const QString& banco) const;
};

const QByteArray TresBases = "[Sistema]\r\nGBAK=/usr/bin/gbak\r\nOrigem=/dados/BASE.FDB\r\nCopias=30\r\n"
                             "[Banco:FISCAL]\r\nOrigem=/dados/FISCAL.FDB\r\nDestino=/srv/fiscal/\r\n"
                             "[Banco:ESTOQUE]\r\nOrigem=/dados/ESTOQUE.FDB\r\n";

QStringList Ordenada(QStringList l)
{
    l.sort();
    return l;
}

// The keys a database's own section sets, sorted.
QStringList ChavesDe(const QString& arquivo, const QString& banco)
{
    return Ordenada(ChavesDoBanco(ArquivoDoBanco{arquivo, banco}));
}

QStringList LinhaBancos::Chaves(const QString& banco) const { return ChavesDe(arquivo, banco); }

// Each case starts from the same three databases. A value for a further
// database goes into its section alone, which keeps what it overrides; a
// database the file lacks is bad usage, unless its Origem creates it; a
// refused value or name leaves the file byte for byte.
TEST_F(LinhaBancos, DefinirPorBase)
{
    const QStringList fiscalAntes{QStringLiteral("Destino"), QStringLiteral("Origem")};
    const struct {
        const char* caso;
        QStringList argumentos;
        QByteArray entrada;
        int codigo;
        const char* texto;  // in standard output when 0, in standard error otherwise
        std::function<void(const QString&)> confere;  // given the settings file  // when 0
    } casos[] = {
        {"chave nova na seção", {QStringLiteral("--banco"), QStringLiteral("FISCAL"), QStringLiteral("--definir"), QStringLiteral("Copias")},
         "7\n", 0, "Gravado em [Banco:FISCAL]: Copias=7\n",
         [&](const QString& arquivo) {
             EXPECT_EQ(ChavesDe(arquivo, QStringLiteral("FISCAL")), Ordenada(fiscalAntes + QStringList{QStringLiteral("Copias")}));
             EXPECT_EQ(LeConfiguracao(ArquivoDoBanco{arquivo, QStringLiteral("FISCAL")}).Copias, 7);
             EXPECT_EQ(LeConfiguracao(arquivo).Copias, 30) << "Sistema keeps its own";
             EXPECT_EQ(LeConfiguracao(ArquivoDoBanco{arquivo, QStringLiteral("ESTOQUE")}).Copias, 30);
             EXPECT_EQ(ChavesDe(arquivo, QStringLiteral("ESTOQUE")), QStringList{QStringLiteral("Origem")});
         }},
        // The name in any case is the section as the file spells it.
        {"chave que a seção já tem", {QStringLiteral("--banco"), QStringLiteral("fiscal"), QStringLiteral("--definir"), QStringLiteral("destino")},
         "/srv/f2\n", 0, "Gravado em [Banco:FISCAL]: Destino=/srv/f2/\n",
         [&](const QString& arquivo) {
             EXPECT_EQ(ChavesDe(arquivo, QStringLiteral("FISCAL")), fiscalAntes);
             EXPECT_EQ(LeConfiguracao(ArquivoDoBanco{arquivo, QStringLiteral("FISCAL")}).Destino, QStringLiteral("/srv/f2/"));
             EXPECT_EQ(SecoesDeBancos(arquivo).size(), 2);
         }},
        {"Sistema", {QStringLiteral("--banco"), QStringLiteral("sistema"), QStringLiteral("--definir"), QStringLiteral("Copias")},
         "9\n", 0, "Gravado: Copias=9\n",
         [&](const QString& arquivo) {
             EXPECT_EQ(LeConfiguracao(arquivo).Copias, 9);
             EXPECT_EQ(LeConfiguracao(ArquivoDoBanco{arquivo, QStringLiteral("FISCAL")}).Copias, 9) << "inherited";
             EXPECT_EQ(ChavesDe(arquivo, QStringLiteral("FISCAL")), fiscalAntes);
         }},
        {"Origem cria a base", {QStringLiteral("--banco"), QStringLiteral("NOVA"), QStringLiteral("--definir"), QStringLiteral("Origem")},
         "/dados/NOVA.FDB\n", 0, "Gravado em [Banco:NOVA]: Origem=/dados/NOVA.FDB\n",
         [&](const QString& arquivo) {
             EXPECT_EQ(BancosDoArquivo(arquivo),
                       (QStringList{QString(), QStringLiteral("FISCAL"), QStringLiteral("ESTOQUE"), QStringLiteral("NOVA")}));
             EXPECT_EQ(ChavesDe(arquivo, QStringLiteral("NOVA")), QStringList{QStringLiteral("Origem")});
             EXPECT_EQ(ChavesDe(arquivo, QStringLiteral("FISCAL")), fiscalAntes);
         }},
        {"outra chave numa base que não existe",
         {QStringLiteral("--banco"), QStringLiteral("NOVA"), QStringLiteral("--definir"), QStringLiteral("Copias")}, "3\n", 2,
         "Zozedad: a base \"NOVA\" não existe no CONFIG.ini: crie-a primeiro com Zozedad --banco NOVA --definir Origem.", nullptr},
        {"nome recusado", {QStringLiteral("--banco"), QStringLiteral("nova base"), QStringLiteral("--definir"), QStringLiteral("Origem")},
         "/dados/X.FDB\n", 1, "só pode ter letras sem acento", nullptr},
        {"valor recusado", {QStringLiteral("--banco"), QStringLiteral("FISCAL"), QStringLiteral("--definir"), QStringLiteral("Copias")},
         "-3\n", 1, "cópias a manter não pode ser negativo", nullptr},
        {"mostrar base que não existe", {QStringLiteral("--banco"), QStringLiteral("FALTA"), QStringLiteral("--mostrar")}, {}, 2,
         "Zozedad: a base \"FALTA\" não existe no CONFIG.ini; as bases são: Sistema, FISCAL, ESTOQUE.\n", nullptr},
        {"restaurar base que não existe",
         {QStringLiteral("--banco"), QStringLiteral("FALTA"), QStringLiteral("--restaurar"), QStringLiteral("--servidor"), QStringLiteral("--sim")},
         {}, 2, "a base \"FALTA\" não existe", nullptr},
        {"duas bases", {QStringLiteral("--banco"), QStringLiteral("FISCAL"), QStringLiteral("--banco"), QStringLiteral("ESTOQUE"), QStringLiteral("--mostrar")},
         {}, 2, "--banco vale uma vez só", nullptr},
        {"--banco sem verbo", {QStringLiteral("--banco"), QStringLiteral("FISCAL")}, {}, 2, "--banco precisa de um verbo", nullptr},
        {"--bancos não é de uma base", {QStringLiteral("--banco"), QStringLiteral("FISCAL"), QStringLiteral("--bancos")}, {}, 2,
         "--bancos não aceita --banco.", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(GravaArquivo(arquivo, TresBases));
        const Saida s = Roda(c.argumentos, c.entrada);
        EXPECT_EQ(s.codigo, c.codigo) << s.erros.constData();
        if (c.codigo == 0) {
            EXPECT_EQ(QString::fromUtf8(s.saida), QString::fromUtf8(c.texto));
            c.confere(arquivo);
        } else {
            EXPECT_TRUE(QString::fromUtf8(s.erros).contains(QString::fromUtf8(c.texto))) << s.erros.constData();
            EXPECT_EQ(LeArquivo(arquivo), TresBases) << "nothing written";
        }
    }
}

// A further database's --mostrar: its own keys after a comment naming its
// section, then the inherited ones after "# herdadas de [Sistema]"; every key
// once, as KEY=VALUE, with the value the database runs with. "Sistema" is
// the plain --mostrar.
TEST_F(LinhaBancos, MostrarMarcaAsHerdadas)
{
    ASSERT_TRUE(GravaArquivo(arquivo, TresBases));
    const Saida s = Roda({QStringLiteral("--banco"), QStringLiteral("FISCAL"), QStringLiteral("--mostrar")});
    ASSERT_EQ(s.codigo, 0) << s.erros.constData();
    QStringList linhas = QString::fromUtf8(s.saida).split(QLatin1Char('\n'));
    ASSERT_EQ(linhas.takeLast(), QString());
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.first(), QStringLiteral("# [Banco:FISCAL]"));
    const qsizetype herdadas = linhas.indexOf(QStringLiteral("# herdadas de [Sistema]"));
    ASSERT_GT(herdadas, 0);
    QStringList proprias, todas;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        if (i == herdadas)
            continue;
        ASSERT_TRUE(linhas[i].contains(QLatin1Char('='))) << linhas[i].toStdString();
        todas << linhas[i].section(QLatin1Char('='), 0, 0);
        if (i < herdadas)
            proprias << linhas[i];
    }
    EXPECT_EQ(Ordenada(proprias), (QStringList{QStringLiteral("Destino=/srv/fiscal/"), QStringLiteral("Origem=/dados/FISCAL.FDB")}));
    EXPECT_EQ(Ordenada(todas), Ordenada(NomesDasChaves()));
    EXPECT_TRUE(linhas.indexOf(QStringLiteral("Copias=30")) > herdadas);
    EXPECT_TRUE(linhas.indexOf(QStringLiteral("GBAK=/usr/bin/gbak")) > herdadas);

    const Saida sistema = Roda({QStringLiteral("--banco"), QStringLiteral("Sistema"), QStringLiteral("--mostrar")});
    const Saida semBanco = Roda({QStringLiteral("--mostrar")});
    EXPECT_EQ(sistema.codigo, 0);
    EXPECT_EQ(sistema.saida, semBanco.saida);
    EXPECT_FALSE(semBanco.saida.contains('#'));
}

// --verificar looks at every database: Sistema's problem said once, not again
// for each database inheriting it; a further database's own problem, a section
// without its own Origem and a refused section name, each named; two databases
// whose archives would share names, as a rule of several keys. With --banco,
// that database's alone (inherited problems included) and the collisions it is in.
TEST_F(LinhaBancos, VerificarTodasAsBases)
{
    const QByteArray arquivoComProblemas =
        "[Sistema]\r\nGBAK=/usr/bin/gbak\r\nOrigem=/dados/BASE.FDB\r\nDestino=/srv/a/\r\nAvisoURL=x\r\n"
        "[Banco:FISCAL]\r\nOrigem=/outros/BASE.FDB\r\n"
        "[Banco:SEM]\r\nDestino=/srv/b/\r\n"
        "[Banco:ma base]\r\nOrigem=/dados/X.FDB\r\n"
        "[Banco:ESTOQUE]\r\nOrigem=/dados/ESTOQUE.FDB\r\nCopias=-1\r\n";
    ASSERT_TRUE(GravaArquivo(arquivo, arquivoComProblemas));
    const QString aviso =
        QStringLiteral("Avisos: a URL de monitoramento deve começar com http:// ou https:// e nomear um servidor. (AvisoURL)");
    const QString copias = QStringLiteral("Detalhes: cópias a manter não pode ser negativo. (Copias)");
    const struct {
        const char* caso;
        QStringList argumentos;
        QStringList inicios;  // each line begins with one of these, in this order
    } casos[] = {
        {"todas", {QStringLiteral("--verificar")},
         {aviso, QStringLiteral("Base SEM: Detalhes: a base não tem Origem própria"),
          QStringLiteral("Seção [Banco:ma base]: O nome da base \"ma base\" só pode ter"),
          QStringLiteral("Base ESTOQUE: ") + copias, QStringLiteral("Base FISCAL: ")}},
        {"uma", {QStringLiteral("--banco"), QStringLiteral("ESTOQUE"), QStringLiteral("--verificar")},
         {QStringLiteral("Base ESTOQUE: ") + copias, QStringLiteral("Base ESTOQUE: ") + aviso}},
        {"a primeira, numa colisão", {QStringLiteral("--banco"), QStringLiteral("Sistema"), QStringLiteral("--verificar")},
         {aviso, QStringLiteral("Base FISCAL: ")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const Saida s = Roda(c.argumentos);
        EXPECT_EQ(s.codigo, 1) << s.erros.constData();
        QStringList linhas = QString::fromUtf8(s.saida).split(QLatin1Char('\n'));
        ASSERT_EQ(linhas.takeLast(), QString());
        ASSERT_EQ(linhas.size(), c.inicios.size()) << s.saida.constData();
        for (qsizetype i = 0; i < linhas.size(); ++i)
            EXPECT_TRUE(linhas[i].startsWith(c.inicios[i])) << linhas[i].toStdString() << "\n  ≠ " << c.inicios[i].toStdString();
        // The collision names the file name and the folder, and sends the user to Destino.
        if (c.inicios.last().startsWith(QStringLiteral("Base FISCAL: "))) {
            EXPECT_TRUE(linhas.last().contains(QStringLiteral("BASE"))) << linhas.last().toStdString();
            EXPECT_TRUE(linhas.last().endsWith(QStringLiteral(" (Destino)"))) << linhas.last().toStdString();
        }
        EXPECT_EQ(LeArquivo(arquivo), arquivoComProblemas);
    }
}

// --bancos lists the databases with their Origem; --remover-banco takes one
// section out, keeping Sistema's and the others' keys and every archive;
// Sistema and a name the file lacks are refused, the file untouched.
TEST_F(LinhaBancos, ListarERemoverBases)
{
    ASSERT_TRUE(GravaArquivo(arquivo, TresBases + "[Banco:x y]\r\nOrigem=/dados/XY.FDB\r\n"));
    const Saida lista = Roda({QStringLiteral("--bancos")});
    EXPECT_EQ(lista.codigo, 0);
    EXPECT_EQ(lista.saida, "Sistema\t/dados/BASE.FDB\nFISCAL\t/dados/FISCAL.FDB\nESTOQUE\t/dados/ESTOQUE.FDB\n");
    EXPECT_TRUE(lista.erros.contains("seção [Banco:x y] ignorada")) << lista.erros.constData();

    const QString arquivoDeBackup = pasta + QStringLiteral("FISCAL-01-02-2024-0930.bkp.zip");
    ASSERT_TRUE(GravaArquivo(arquivoDeBackup, "um arquivo de backup"));
    const Configuracao sistemaAntes = LeConfiguracao(arquivo);
    for (const char* nome : {"Sistema", "FALTA"}) {
        SCOPED_TRACE(nome);
        const QByteArray antes = LeArquivo(arquivo);
        const Saida s = Roda({QStringLiteral("--remover-banco"), QLatin1String(nome)});
        EXPECT_EQ(s.codigo, 2) << s.erros.constData();
        EXPECT_EQ(LeArquivo(arquivo), antes);
    }
    const Saida s = Roda({QStringLiteral("--remover-banco"), QStringLiteral("fiscal")});
    EXPECT_EQ(s.codigo, 0) << s.erros.constData();
    EXPECT_EQ(s.saida, "Base FISCAL removida do CONFIG.ini; nenhum arquivo de backup foi apagado.\n");
    EXPECT_EQ(BancosDoArquivo(arquivo), (QStringList{QString(), QStringLiteral("ESTOQUE")}));
    EXPECT_EQ(Chaves(QStringLiteral("ESTOQUE")), QStringList{QStringLiteral("Origem")});
    EXPECT_EQ(LeConfiguracao(arquivo).Copias, sistemaAntes.Copias);
    EXPECT_EQ(LeConfiguracao(arquivo).Origem, sistemaAntes.Origem);
    EXPECT_EQ(LeArquivo(arquivoDeBackup), "um arquivo de backup");
}

}  // namespace
