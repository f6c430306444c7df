// Judging gbak's reports by its own error lines.
#include "gbak/DesligamentoBase.h"
#include "gbak/DiscoCheio.h"
#include "gbak/RelatorioGbak.h"
#include "plataforma/Plataforma.h"
#include "plataforma/TextoLocal.h"

#include <gtest/gtest.h>

namespace {

// What gbak and nbackup write when a disk has no room left, each as the tool
// words it; a write refused for another reason is no full disk. (The real tools
// on a real full disk: test_firebird and test_nbackup_real.)
TEST(DiscoCheio, PalavrasDasFerramentas)
{
    const struct {
        QByteArray texto;
        bool cheio;
    } casos[] = {
        {"Done with volume #1, \"/c/BASE.bkp\"\tPress return to reopen that file, or type a new\n\tname followed by "
         "return to open a different file.  Name: \n\nERROR: Backup incomplete",
         true},
        {"gbak: ERROR:free disk space exhausted\ngbak: ERROR:    Exiting before completion due to errors\n", true},
        {"gbak: ERROR:I/O error during \"write\" operation for file \"/c/BASE.tst\"\ngbak: ERROR:    Error while trying to "
         "write to file\ngbak: ERROR:    No space left on device\n",
         true},
        {"IO error writing file: /c/BASE.nbk0\n-No space left on device\n", true},
        {"IO error writing file: /c/BASE.nbk0\n-Success\n", true},
        {"gbak: ERROR:I/O error during \"write\" operation for file \"/c/BASE.tst\"\ngbak: ERROR:    Error while trying to "
         "write to file\ngbak: ERROR:    Permission denied\n",
         false},
        {"IO error writing file: /c/BASE.nbk0\n-Input/output error\n", false},
        {"gbak:closing file, committing, and finishing. 1024 bytes written\n", false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(FaltouEspaco(c.texto), c.cheio) << c.texto.constData();
        const std::optional<Falha> f = FalhaDiscoCheio(QStringLiteral("/c/"), {QByteArray(), c.texto}, QString());
        EXPECT_EQ(f.has_value(), c.cheio);
        if (f) {
            EXPECT_TRUE(f->frase.startsWith(QStringLiteral("disco cheio em /c/ (restam "))) << f->frase.toStdString();
            EXPECT_FALSE(f->original.isEmpty()) << "the tool's words kept";
            EXPECT_FALSE(f->original.contains(QLatin1Char('\n')));
        }
    }
    const struct {
        qint64 bytes;
        const char* texto;
    } tamanhos[] = {{0, "0 bytes"}, {999, "999 bytes"}, {12000, "12 kB"}, {12288, "12 kB"}, {3200000, "3,2 MB"}};
    for (const auto& t : tamanhos)
        EXPECT_EQ(TextoBytesLivres(t.bytes), QString::fromUtf8(t.texto));
}

TEST(RelatorioGbak, SoAsLinhasDeErroDoProprioGbakContam)
{
    const struct {
        const char* relatorio;
        bool erro;
    } casos[] = {
        // Errors as gbak words them, in the cases its versions and the stand-in use.
        {"gbak:readied database x\ngbak: ERROR:Unable to complete network request to host \"x\".\n", true},
        {"gbak: ERROR:    Failed to establish a connection.\r\n", true},
        {"gbak:ERROR:could not open file /x/y.fdb\n", true},
        {"gbak: Error: I/O error during \"read\" operation\n", true},
        {"gbak: error: restore failed, database may be damaged\n", true},
        {"gbak:Exiting before completion due to errors\n", true},
        {"ERROR: unsuccessful metadata update\n", true},
        {"   gbak: ERROR : spaced\n", true},
        // Names of objects and files the verbose report lists are not errors.
        {"gbak:writing data for table ERROR_LOG\ngbak:   3 records written\n", false},
        {"gbak:restoring data for table ERRORS\ngbak:    writing index ERROR_IDX\n", false},
        {"gbak:opened file /srv/errors/BASE-ERROR.bkp\n", false},
        {"gbak:    restoring column ERROR\ngbak:finishing, closing, and going home\n", false},
        {"gbak:    restoring function ERRORCOUNT\n", false},
        {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RelatorioTemErro(c.relatorio), c.erro) << c.relatorio;
}

TEST(RelatorioGbak, FalhaDoGbakPelaSaida)
{
    EXPECT_FALSE(FalhaDoGbak(0).has_value());
    EXPECT_EQ(FalhaDoGbak(1).value_or(Falha{}).texto(), QStringLiteral("O gbak terminou com o código de erro 1."));
    EXPECT_EQ(FalhaDoGbak(ProcessoInterrompido).value_or(Falha{}).texto(), QStringLiteral("O gbak terminou de forma anormal."));
    EXPECT_EQ(FalhaDoGbak(ProcessoNaoIniciado).value_or(Falha{}).texto(), QStringLiteral("O gbak não pôde ser iniciado."));
}

// The reports and error output below are Firebird 3's gbak's own, as it writes
// them: without the service manager every line goes to the report (-y); with it
// the server writes the report and the client's error output gets the errors.
// The original is what gbak wrote, in one line; the sentence before it is the
// table's (test_motivos_firebird), or the exit code's when the table does not
// know the lines.
TEST(RelatorioGbak, MotivoDaFalhaEmUmaLinha)
{
    const QByteArray senhaErrada = "gbak: ERROR:Your user name and password are not defined. Ask your database "
                                   "administrator to set up a Firebird login.\ngbak:Exiting before completion due to errors\n";
    const QByteArray bancoAusente = "gbak: ERROR:I/O error during \"open\" operation for file \"/dados/NAO.FDB\"\n"
                                    "gbak: ERROR:    Error while trying to open file\n"
                                    "gbak: ERROR:    No such file or directory\n"
                                    "gbak:Exiting before completion due to errors\n";
    const QString fraseSenha = QStringLiteral("o servidor Firebird recusou o usuário SYSDBA ou a senha (SYSDBAPass)");
    const QString fraseBanco = QStringLiteral("o arquivo da base não existe nesse caminho do servidor");
    const QString codigo1 = QStringLiteral("o gbak terminou com o código de erro 1");
    const QString motivoSenha = QStringLiteral("gbak: Your user name and password are not defined. Ask your database "
                                               "administrator to set up a Firebird login.");
    const QString motivoBanco = QStringLiteral("gbak: I/O error during \"open\" operation for file \"/dados/NAO.FDB\" "
                                               "Error while trying to open file No such file or directory");
    const QString longa(400, QLatin1Char('x'));
    const struct {
        const char* caso;
        QByteArray relatorio;
        QByteArray erros;
        int saida;
        QString frase;
        QString original;
    } casos[] = {
        {"senha errada, no registro", senhaErrada, {}, 1, fraseSenha, motivoSenha},
        {"senha errada, na saída de erro", {}, senhaErrada, 1, fraseSenha, motivoSenha},
        {"banco ausente", bancoAusente, {}, 1, fraseBanco, motivoBanco},
        {"o mesmo nos dois, uma vez", bancoAusente, bancoAusente, 1, fraseBanco, motivoBanco},
        // The server could not create the backup: its report stops short, the
        // reason is on the client's error output, and gbak's closing line,
        // written twice, is dropped.
        {"pasta sem escrita",
         "gbak:readied database /dados/BASE.FDB for backup\ngbak:creating file /srv/ro/a.bkp\n",
         "gbak: ERROR:cannot open backup file /srv/ro/a.bkp\ngbak: ERROR:    Exiting before completion due to errors\n"
         "gbak:Exiting before completion due to errors\n",
         1, QStringLiteral("o arquivo de backup não pôde ser aberto (não existe, ou falta permissão ao usuário que o abre)"),
         QStringLiteral("gbak: cannot open backup file /srv/ro/a.bkp")},
        // A restore whose index did not fit the page: the report holds the error
        // among the verbose lines, and gbak ends with 0 through the server.
        {"índice que não cabe",
         "gbak:opened file /srv/b.bkp\ngbak:\t\tbackup file is compressed\ngbak:creating indexes\n"
         "gbak:cannot commit index T_NOME\ngbak: ERROR:unsuccessful metadata update\n"
         "gbak: ERROR:    key size exceeds implementation restriction for index \"T_NOME\"\n"
         "gbak:finishing, closing, and going home\n"
         "gbak:Database is not online due to failure to activate one or more indices.\n",
         {}, 0, QStringLiteral("o gbak falhou"),
         QStringLiteral("gbak: unsuccessful metadata update key size exceeds implementation restriction for index \"T_NOME\"")},
        {"só a linha de saída", "gbak:Exiting before completion due to errors", {}, 1, codigo1,
         QStringLiteral("gbak: Exiting before completion due to errors")},
        {"fim de linha do Windows", "gbak: ERROR:could not open file x\r\ngbak:Exiting before completion due to errors\r\n",
         {}, 1, codigo1, QStringLiteral("gbak: could not open file x")},
        // Without an error line, whatever gbak wrote to its error output, after
        // the exit code's sentence.
        {"saída de erro sem linha de erro", {}, "gbak:unknown switch \"QQ\"\n", 1, codigo1,
         QStringLiteral("gbak: unknown switch \"QQ\"")},
        {"saída de erro e código 0", {}, "  aviso qualquer  \n\n", 0, QStringLiteral("o gbak falhou"),
         QStringLiteral("gbak: aviso qualquer")},
        // Nothing written: the exit code alone; a clean run has no reason.
        {"nada, código 3", {}, {}, 3, QStringLiteral("O gbak terminou com o código de erro 3."), {}},
        {"nada, interrompido", {}, {}, ProcessoInterrompido, QStringLiteral("O gbak terminou de forma anormal."), {}},
        {"nada, não iniciado", {}, {}, ProcessoNaoIniciado, QStringLiteral("O gbak não pôde ser iniciado."), {}},
        {"relatório limpo", "gbak:writing data for table ERROR_LOG\ngbak:   3 records written\n", {}, 0, {}, {}},
        {"relatório limpo, código 2", "gbak:writing data for table ERROR_LOG\n", {}, 2,
         QStringLiteral("O gbak terminou com o código de erro 2."), {}},
        // Never raw control characters; blanks collapsed; long texts cut.
        {"controles", "gbak: ERROR:nome\x1b[31m com\x01 controle\t\v  e   brancos\x7f\n", {}, 1, codigo1,
         QStringLiteral("gbak: nome?[31m com? controle e brancos?")},
        {"longo", "gbak: ERROR:" + longa.toLatin1() + "\n", {}, 1, codigo1,
         QStringLiteral("gbak: ") + longa.first(TamanhoMotivo - 9) + QStringLiteral("...")},
        {"longo, na saída de erro", {}, longa.toLatin1() + "\n", 1, codigo1,
         (QStringLiteral("gbak: ") + longa).first(TamanhoMotivo - 3) + QStringLiteral("...")},
    };
    for (const auto& c : casos) {
        const Falha motivo = MotivoDaFalha(c.relatorio, c.erros, c.saida);
        EXPECT_EQ(motivo.frase, c.frase) << c.caso;
        EXPECT_EQ(motivo.original, c.original) << c.caso;
        EXPECT_LE(motivo.original.size(), TamanhoMotivo) << c.caso;
    }

    // A character outside the 16-bit range is never cut in half (where the
    // locale's character set holds it).
    const QString y(TamanhoMotivo - 10, QLatin1Char('y'));
    const QString emoji = QStringLiteral("\U0001F600 fim");
    if (DeTextoLocal(ParaTextoLocal(emoji)) == emoji) {
        EXPECT_EQ(MotivoDaFalha("gbak: ERROR:" + ParaTextoLocal(y + emoji), {}, 1).original,
                  QStringLiteral("gbak: ") + y + QStringLiteral("..."));
    }
}


// The end of a report for a person: the error lines always, then the last lines
// in the room left, in the report's order, "[...]" where lines were left out.
TEST(RelatorioGbak, TrechoGuardaAsLinhasDeErro)
{
    QByteArray longo;
    for (int i = 1; i <= 40; ++i)
        longo += "gbak:linha " + QByteArray::number(i) + "\r\n";
    const auto linhas = [](int de, int ate) {
        QList<QByteArray> l;
        for (int i = de; i <= ate; ++i)
            l << "gbak:linha " + QByteArray::number(i);
        return l;
    };
    const QByteArray erroNoInicio = "gbak:ERROR:cannot open\n" + longo;
    QByteArray muitosErros;
    for (int i = 1; i <= 6; ++i)
        muitosErros += "gbak: ERROR:e" + QByteArray::number(i) + "\ngbak:ok\n";
    const struct {
        const char* caso;
        QByteArray relatorio;
        qsizetype maximo;
        QList<QByteArray> trecho;
    } casos[] = {
        {"vazio", "", 30, {}},
        {"curto, inteiro e sem linhas em branco", "gbak:a\n\n  \ngbak:b\r\n", 30, {"gbak:a", "gbak:b"}},
        {"longo: as últimas", longo, 30, QList<QByteArray>{"[...]"} + linhas(11, 40)},
        {"erro no início fica", erroNoInicio, 30,
         QList<QByteArray>{"gbak:ERROR:cannot open", "[...]"} + linhas(12, 40)},
        {"erro no meio fica", longo.left(longo.indexOf("gbak:linha 5\r")) + "gbak: Error: I/O error\n"
             + longo.mid(longo.indexOf("gbak:linha 5\r")),
         5, {"[...]", "gbak: Error: I/O error", "[...]", "gbak:linha 37", "gbak:linha 38", "gbak:linha 39", "gbak:linha 40"}},
        {"mais erros que lugar: os últimos", muitosErros, 3,
         {"[...]", "gbak: ERROR:e4", "[...]", "gbak: ERROR:e5", "[...]", "gbak: ERROR:e6", "[...]"}},
        {"erros e a última linha", muitosErros, 7,
         {"gbak: ERROR:e1", "[...]", "gbak: ERROR:e2", "[...]", "gbak: ERROR:e3", "[...]", "gbak: ERROR:e4", "[...]",
          "gbak: ERROR:e5", "[...]", "gbak: ERROR:e6", "gbak:ok"}},
    };
    for (const auto& c : casos) {
        const QList<QByteArray> trecho = TrechoDoRelatorio(c.relatorio, c.maximo);
        EXPECT_EQ(trecho, c.trecho) << c.caso;
        EXPECT_LE(trecho.size() - trecho.count("[...]"), c.maximo) << c.caso;
    }
}

// A database someone left shut down is told from every other refusal by
// Firebird's own line for it, as gbak and isql print it; a name a verbose
// report lists, or another failure that mentions a shutdown, is no such line.
TEST(DesligamentoBase, SoALinhaDoFirebirdDizQueABaseEstaDesligada)
{
    const struct {
        const char* texto;
        bool desligada;
    } casos[] = {
        {"gbak: ERROR:database /dados/BASE.FDB shutdown\ngbak:Exiting before completion due to errors\n", true},
        {"Statement failed, SQLSTATE = HY000\ndatabase /dados/com espaço/BASE.FDB shutdown\n", true},
        {"gbak: ERROR:database localhost:/dados/BASE.FDB shutdown\r\n", true},
        {"gbak:readied database /dados/BASE.FDB for backup\ngbak:writing data for table DATABASE_SHUTDOWN\n", false},
        {"gbak:    writing column database shutdown reason\n", false},
        {"gbak: ERROR:Your user name and password are not defined. Ask your database administrator\n", false},
        {"gbak: ERROR:connection shutdown\n", false},
        {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(BaseDesligada(ParaTextoLocal(QString::fromUtf8(c.texto)), {}, {}), c.desligada) << c.texto;
    EXPECT_EQ(TextoBaseDesligada(QStringLiteral("localhost:/dados/BASE.FDB")),
              QStringLiteral("a base está desligada (shutdown); para religar: gfix -online localhost:/dados/BASE.FDB"));
}

}
