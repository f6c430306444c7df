// The runner program itself, installed in a scratch folder with its CONFIG.ini and
// started without a display, as a scheduler starts it.
#include "apoio/DuracoesGuardadas.h"
#include "apoio/Arquivos.h"
#include "apoio/Instalacao.h"
#include "apoio/Processos.h"
#include "apoio/Soquetes.h"
#include "apoio/Texto.h"
#include "apoio/Zip.h"
#include "plataforma/DataHora.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QThread>
#include <QRegularExpression>
#include <QStandardPaths>
#include <csignal>
#include <locale.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// Each check before the backup, with the line it leaves; none of them starts gbak.
TEST(Vaultrun, VerificacoesAntesDoBackup)
{
    QTemporaryDir dir;
    const QString gbak = PastaGbakFalso() + QStringLiteral("/gbak");
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    const QByteArray cabecalho = "[Sistema]\r\nGBAK=" + gbak.toLocal8Bit() + "\r\n";
    const QByteArray comDestino = cabecalho + "Destino=" + destino.toLocal8Bit() + "\r\n";
    const struct {
        const char* nome;
        std::optional<QByteArray> config;  // nullopt: no CONFIG.ini at all
        QString mensagem;
    } casos[] = {
        {"sem arquivo", std::nullopt, QStringLiteral("Ferramenta para backup não localizada (GBAK).")},
        {"arquivo vazio", QByteArray(), QStringLiteral("Ferramenta para backup não localizada (GBAK).")},
        {"binário", QByteArray("\x00\xff\xfe[Sis\x00tema]\n\x01=\x02\r\r\n\xc3", 17), QStringLiteral("Ferramenta para backup não localizada (GBAK).")},
        {"truncado", QByteArray("[Sistema\nGBAK\n===\n[Sistema]\nGBAK"), QStringLiteral("Ferramenta para backup não localizada (GBAK).")},
        {"gbak inexistente", QByteArray("[Sistema]\r\nGBAK=/nao/existe/gbak\r\n"), QStringLiteral("Ferramenta para backup não localizada (GBAK).")},
        {"gbak é pasta", "[Sistema]\r\nGBAK=" + dir.path().toLocal8Bit() + "\r\n", QStringLiteral("Ferramenta para backup não localizada (GBAK).")},
        {"sem destino", cabecalho, QStringLiteral("Necessário informar pasta de destino (Destino).")},
        {"destino inexistente", cabecalho + "Destino=" + dir.path().toLocal8Bit() + "/nada/\r\n",
         QStringLiteral("Pasta destino não acessível (Destino).")},
        {"log sem rede", comDestino + "Log=/srv/bk/\r\n", QStringLiteral("Informações incompletas para backup em rede (Rede).")},
        {"rede sem log", comDestino + "Rede=" + destino.toLocal8Bit() + "\r\n",
         QStringLiteral("Informações incompletas para backup em rede (Log).")},
        {"rede inacessível", comDestino + "Log=/srv/bk/\r\nRede=" + dir.path().toLocal8Bit() + "/nada/\r\n",
         QStringLiteral("Pasta da rede não está acessível (Rede).")},
    };
    for (const auto& c : casos) {
        const Instalacao inst(PastaTeste(dir, QString::fromUtf8(c.nome)));
        if (c.config)
            inst.GravaConfig(*c.config);
        QByteArray saida;
        EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString(), dir.path() + QStringLiteral("/args")), &saida), 1)
            << c.nome << saida.constData();
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1) << c.nome;
        ConfereLinha(linhas.first(), QStringLiteral(" - FALHA - ") + c.mensagem);
        EXPECT_TRUE(saida.contains(c.mensagem.toLocal8Bit())) << saida.constData();
    }
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/args"))) << "no check may start gbak";
    EXPECT_EQ(ConteudoPasta(destino), QStringList());
}

// A count of the recovery points edited by hand into no count: the full run
// and the points' run (--incremental, of every database or of this one) each
// stop at their check with FALHA naming the key, exit 1, and start no tool;
// neither says the points are off.
TEST(Vaultrun, ContagensRecusadasParamAExecucao)
{
    QTemporaryDir dir;
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    const QString args = dir.path() + QStringLiteral("/args");
    const struct {
        QByteArray valor;
        QString frase;  // after "<key>: "
    } valores[] = {
        {"abc", QStringLiteral("\"abc\" não é um número inteiro.")},
        {"", QStringLiteral("o valor está vazio; dê um número inteiro, 0 ou mais.")},
        {"99999999999", QStringLiteral("\"99999999999\" é grande demais para um número inteiro.")},
        {"0x3c", QStringLiteral("\"0x3c\" está em hexadecimal; escreva o número só com os algarismos de 0 a 9.")},
        {"-5", QStringLiteral("\"-5\" é negativo; use 0 ou mais.")},
    };
    int n = 0;
    for (const char* nome : {"Incremental", "ManterPontos"})
        for (const auto& v : valores) {
            const QByteArray chave(nome);
            SCOPED_TRACE((chave + "=" + v.valor).constData());
            const Instalacao inst(PastaTeste(dir, QStringLiteral("inst%1").arg(++n)));
            // The other count sound, and points asked for where it is ManterPontos that is broken.
            const QByteArray outra = chave == "Incremental" ? "ManterPontos=48" : "Incremental=15";
            inst.GravaConfig(ConfigFalso(destino, chave + "=" + v.valor + "\r\n" + outra + "\r\n"));
            const QString mensagem = QString::fromLatin1(chave) + QStringLiteral(": ") + v.frase;
            const QList<QStringList> pedidos{{}, {QStringLiteral("--incremental")},
                                             {QStringLiteral("--incremental"), QStringLiteral("--banco"), QStringLiteral("Sistema")}};
            for (const QStringList& argumentos : pedidos) {
                SCOPED_TRACE(argumentos.join(QLatin1Char(' ')).toStdString());
                QFile::remove(inst.pasta + QStringLiteral("registro.txt"));
                const SaidasExecucao s = inst.ExecutaComArgumentos(argumentos, Instalacao::AmbienteGbakFalso(QString(), args));
                EXPECT_EQ(s.codigo, 1) << s.erros.constData();
                EXPECT_FALSE(s.erros.contains("desligados")) << s.erros.constData();
                const QStringList linhas = inst.LinhasRegistro();
                ASSERT_EQ(linhas.size(), 1) << s.erros.constData();
                EXPECT_TRUE(linhas.first().contains(QStringLiteral(" - FALHA - ")));
                EXPECT_TRUE(linhas.first().endsWith(mensagem)) << linhas.first().toStdString();
            }
        }
    EXPECT_FALSE(QFile::exists(args)) << "no refused run may start gbak";
    EXPECT_EQ(ConteudoPasta(destino), QStringList());
}

TEST(Vaultrun, RegistroAcrescentaUmaLinhaPorExecucao)
{
    QTemporaryDir dir;
    const Instalacao inst(dir.path());
    GravaArquivo(inst.pasta + QStringLiteral("registro.txt"), "linha anterior\r\n");
    inst.Executa();
    inst.Executa();
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0], QStringLiteral("linha anterior"));
    ConfereLinha(linhas[2], QStringLiteral(" - FALHA - Ferramenta para backup não localizada (GBAK)."));
}

// A whole run with the stand-in: the archive in a folder whose path holds blanks,
// quotes and shell characters, the success line, the measured durations stored.
TEST(Vaultrun, ExecucaoCompletaComCaminhosDificeis)
{
    QTemporaryDir dir;
    const Instalacao inst(PastaTeste(dir, QStringLiteral("instalação")));
    const QString destino = PastaTeste(dir, QStringLiteral("cópias 'x' ; $(touch PWNED) & `id`")) + QLatin1Char('/');
    const QString args = dir.path() + QStringLiteral("/args");
    inst.GravaConfig(ConfigFalso(destino, "Copias=2\r\nRestaura=1\r\nServico=1\r\nAlerta=1\r\n",
                                 "/dados/minha base/BASE.FDB"));
    const QDateTime antes = QDateTime::currentDateTime();
    QByteArray saida;
    ASSERT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString(), args), &saida), 0) << saida.constData();

    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 1);
    const QString iniciado = linhas.first().mid(linhas.first().indexOf(QStringLiteral("; iniciado ")) + 11);
    ConfereLinha(linhas.first(), QStringLiteral(" - OK - Executado com sucesso; iniciado ") + iniciado);
    EXPECT_LE(qAbs(QLocale::system().toDateTime(iniciado, FormatoDataCurta() + QLatin1Char(' ') + FormatoHoraLonga()).secsTo(antes)), 60);

    const QStringList arquivos = ConteudoPasta(destino);
    ASSERT_EQ(arquivos.size(), 1) << arquivos.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(arquivos.first().startsWith(QStringLiteral("BASE-")));
    EXPECT_TRUE(arquivos.first().endsWith(QStringLiteral(".bkp.zip")));
    EXPECT_TRUE(LeZip(destino + arquivos.first()).integro);
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + QStringLiteral("/PWNED")));
    EXPECT_FALSE(QFile::exists(inst.pasta + QStringLiteral("PWNED")));

    // Both gbak calls got the paths whole.
    const QString chamadas = QString::fromUtf8(LeArquivo(args));
    EXPECT_TRUE(chamadas.contains(QStringLiteral("\n/dados/minha base/BASE.FDB\n"))) << chamadas.toStdString();
    EXPECT_EQ(chamadas.count(destino + arquivos.first().chopped(4) + QLatin1Char('\n')), 2) << chamadas.toStdString();

    EXPECT_EQ(DuracoesGuardadas(inst.pasta + QStringLiteral("CONFIG.ini"), QStringLiteral("BASE")), QStringLiteral("Backup=0 Restauracao=0"));
}

// A runner installed in a scratch folder, with a destination folder beside it.
class ExecucaoFalsa : public ::testing::Test {
protected:
    QTemporaryDir dir;
    const Instalacao inst{dir.path()};
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');

    QByteArray Config() const { return LeArquivo(inst.pasta + QStringLiteral("CONFIG.ini")); }
};

// A slow backup and test restore are measured; the next run counts down from
// those durations, and stores its own, in estado.ini: CONFIG.ini stays byte for
// byte as the operator saved it. (The seconds on the countdown are the
// job runner's, tested on a clock of its own; here they are real, so the slow
// gbak takes one.)
TEST_F(ExecucaoFalsa, DuracaoMedidaViraContagemRegressiva)
{
    inst.GravaConfig(ConfigFalso(destino, "Restaura=1\r\n"));
    const QByteArray antes = Config();
    const QString arquivoConfig = inst.pasta + QStringLiteral("CONFIG.ini");
    QByteArray primeira, segunda;
    ASSERT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QStringLiteral("lento=1")), &primeira), 0) << primeira.constData();
    EXPECT_TRUE(primeira.contains("Cópia segurança - Medindo: 00S")) << primeira.constData();
    EXPECT_TRUE(primeira.contains("Análise cópia - Medindo: 00S")) << primeira.constData();
    EXPECT_EQ(DuracoesGuardadas(arquivoConfig, QStringLiteral("BASE")), QStringLiteral("Backup=1 Restauracao=1"));
    EXPECT_EQ(Config(), antes);

    ASSERT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &segunda), 0) << segunda.constData();
    EXPECT_TRUE(segunda.contains("Cópia segurança - Restando: 01S")) << segunda.constData();
    EXPECT_TRUE(segunda.contains("Análise cópia - Restando: 01S")) << segunda.constData();
    EXPECT_EQ(DuracoesGuardadas(arquivoConfig, QStringLiteral("BASE")), QStringLiteral("Backup=0 Restauracao=0"));
    EXPECT_EQ(Config(), antes);
}

// With the test restore off nothing is restored and no restore duration stored.
TEST_F(ExecucaoFalsa, SemTesteDeRestauracao)
{
    const QString args = dir.path() + QStringLiteral("/args");
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n"));
    ASSERT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString(), args)), 0);
    EXPECT_FALSE(LeArquivo(args).contains("-r\n"));
    EXPECT_EQ(DuracoesGuardadas(inst.pasta + QStringLiteral("CONFIG.ini"), QStringLiteral("BASE")), QStringLiteral("Backup=0"));
}

// A failed backup: the failure line, exit code 1, no archive, gbak's report
// kept for inspection and the run's backup removed.
TEST_F(ExecucaoFalsa, FalhaDoGbakNoRegistro)
{
    inst.GravaConfig(ConfigFalso(destino, "Alerta=1\r\n"));
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QStringLiteral("erro_log"))), 1);
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 1);
    ConfereLinha(linhas.first(), QStringLiteral(" - FALHA - Detectado erro no registro da cópia. erro de leitura do disco [gbak: "
                                                "I/O error during \"read\" operation]"));
    const QStringList restam = ConteudoPasta(destino);
    ASSERT_EQ(restam.size(), 1);
    EXPECT_TRUE(restam[0].endsWith(QStringLiteral(".log")));
}

// Leftovers of earlier runs of this database in Destino: a failed run keeps its
// report, removes its own backup and nothing else; a run killed during the test restore
// leaves its backup and the archive still under its hidden name (a scratch
// database a power cut leaves is among those planted); the next good run
// removes all of those and the ones planted from days
// before, and keeps its own archive, the archives of earlier runs, other
// databases' files, a user's own backup and a file newer than its start.
TEST_F(ExecucaoFalsa, ExecucaoBoaApagaSobrasDasAnteriores)
{
    const QString args = dir.path() + QStringLiteral("/args");
    const QStringList sobras{QStringLiteral("BASE-01-03-2024-2300.bkp"), QStringLiteral("BASE-01-03-2024-2300.log"),
                             QStringLiteral("BASE-02-03-2024-2300.bkp"), QStringLiteral("BASE-02-03-2024-2300.bkp.tst"),
                             QStringLiteral(".BASE-02-03-2024-2300.bkp.zip.1z141z3"),
                             QStringLiteral(".BASE-03-03-2024-2300.bkp.zip.5x1k.a0z9q1"),
                             QStringLiteral("BASE-03-03-2024-2300.bkp.zip.QwErTy")};
    QStringList alheios{QStringLiteral("BASE-28-02-2024-2300.bkp.zip"), QStringLiteral("BASE.bkp"),
                        QStringLiteral("OUTRA-01-03-2024-2300.bkp"), QStringLiteral("OUTRA-01-03-2024-2300.log"),
                        QStringLiteral("BASE2-01-03-2024-2300.bkp"), QStringLiteral(".BASE2-01-03-2024-2300.bkp.zip.5x1k"),
                        QStringLiteral("BASE-01-03-2024-2300.bkp.old")};
    const auto planta = [&](const QString& nome, const QDateTime& quando) {
        ASSERT_TRUE(GravaArquivo(destino + nome, "leftover"));
        QFile f(destino + nome);
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_TRUE(f.setFileTime(quando, QFileDevice::FileModificationTime));
    };
    for (const QString& nome : sobras + alheios)
        planta(nome, QDateTime::currentDateTime().addDays(-1));
    // Looks like a leftover but is newer than any run here: one that started later.
    planta(QStringLiteral("BASE-04-03-2024-2300.log"), QDateTime::currentDateTime().addSecs(3600));
    alheios << QStringLiteral("BASE-04-03-2024-2300.log");
    const QStringList antes = ConteudoPasta(destino);

    inst.GravaConfig(ConfigFalso(destino, "Restaura=1\r\n"));
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QStringLiteral("erro_log"))), 1);
    QStringList depoisDaFalha = ConteudoPasta(destino);
    for (const QString& nome : antes)
        EXPECT_TRUE(depoisDaFalha.removeOne(nome)) << nome.toStdString() << " removed by a failed run";
    ASSERT_EQ(depoisDaFalha.size(), 1) << depoisDaFalha.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(depoisDaFalha[0].endsWith(QStringLiteral(".log")));

    // Killed once the archive is built beside the backup the restore reads (the
    // restore held until then).
    QProcess morta;
    QProcessEnvironment segura = Instalacao::AmbienteGbakFalso(QString(), args);
    segura.insert(QStringLiteral("GBAK_FALSO_SEGURA"), dir.path() + QStringLiteral("/nunca"));
    morta.setProcessEnvironment(segura);
    morta.setWorkingDirectory(inst.pasta);
    morta.setProcessChannelMode(QProcess::MergedChannels);
    morta.start(inst.pasta + QStringLiteral("Vaultrun"), {});
    ASSERT_TRUE(morta.waitForStarted());
    const auto ocultos = [&] {
        return ConteudoPasta(destino).filter(QRegularExpression(QStringLiteral("^\\.BASE-.*\\.bkp\\.zip\\.")));
    };
    const qsizetype ocultosAntes = ocultos().size();
    for (int i = 0; i < 600 && !(LeArquivo(args).contains("\n-r\n") && ocultos().size() > ocultosAntes); ++i)
        QThread::msleep(50);
    morta.kill();
    morta.waitForFinished();
    ASSERT_GT(ocultos().size(), ocultosAntes) << ConteudoPasta(destino).join(QLatin1Char(' ')).toStdString();
    // gbak dies with the runner (it was held back before it wrote anything):
    // no scratch database of this run is written after it.
    const auto novos = [&] {
        QStringList lista = ConteudoPasta(destino);
        for (const QString& nome : antes)
            lista.removeOne(nome);
        return lista;
    };
    const QStringList depoisDaMorte = novos();
    EXPECT_TRUE(depoisDaMorte.filter(QStringLiteral(".bkp.tst")).isEmpty()) << depoisDaMorte.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(depoisDaMorte.filter(QRegularExpression(QStringLiteral("^[^.].*\\.zip$"))).isEmpty())
        << "the killed run made no archive: " << depoisDaMorte.join(QLatin1Char(' ')).toStdString();

    QByteArray saida;
    ASSERT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 0) << saida.constData();
    QStringList restam = ConteudoPasta(destino);
    for (const QString& nome : alheios)
        EXPECT_TRUE(restam.removeOne(nome)) << nome.toStdString() << " removed";
    ASSERT_EQ(restam.size(), 1) << restam.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^BASE-\\d\\d-\\d\\d-\\d{4}-\\d{4}\\.bkp\\.zip$")).match(restam.first()).hasMatch())
        << restam.first().toStdString();
    EXPECT_TRUE(LeZip(destino + restam.first()).integro);
}

// A test restore that gbak called a success but that does not hold the data the
// backup wrote fails the run: the line names what differs, nothing is archived
// and the run's backup does not stay behind.
TEST_F(ExecucaoFalsa, RestauracaoQueNaoConfereComACopiaFalha)
{
    const struct {
        const char* modos;
        QString mensagem;
    } casos[] = {
        {"contagem_divergente",
         QStringLiteral("Restauração de teste divergente na tabela CLIENTES: 25003 registros na cópia, 24999 restaurados.")},
        {"tabela_ausente", QStringLiteral("Tabela PEDIDOS ausente na restauração de teste: 40 registros na cópia, 0 restaurados.")},
        {"indices_inativos",
         QStringLiteral("Restauração de teste não ativou índices (IDX_CLIENTES_NOME); a base restaurada ficou fora de linha.")},
    };
    for (const auto& c : casos) {
        const Instalacao caso(PastaTeste(dir, QString::fromUtf8(c.modos)));
        const QString pasta = PastaTeste(dir, QString::fromUtf8(c.modos) + QStringLiteral("-destino")) + QLatin1Char('/');
        caso.GravaConfig(ConfigFalso(pasta, "Restaura=1\r\nAlerta=1\r\n"));
        QByteArray saida;
        EXPECT_EQ(caso.Executa(Instalacao::AmbienteGbakFalso(QString::fromUtf8(c.modos)), &saida), 1) << c.modos << saida.constData();
        const QStringList linhas = caso.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1) << c.modos;
        ConfereLinha(linhas.first(), QStringLiteral(" - FALHA - ") + c.mensagem);
        EXPECT_EQ(ConteudoPasta(pasta), QStringList()) << c.modos;
    }
}

// The same reports agreeing: the run passes.
TEST_F(ExecucaoFalsa, RestauracaoQueConfereComACopiaPassa)
{
    inst.GravaConfig(ConfigFalso(destino, "Restaura=1\r\n"));
    QByteArray saida;
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QStringLiteral("tabelas")), &saida), 0) << saida.constData();
    const QStringList arquivos = ConteudoPasta(destino);
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_TRUE(arquivos.first().endsWith(QStringLiteral(".bkp.zip")));
}

// A DISPLAY left over from a session that is gone, or naming something that
// accepts the connection but is no X server: the run takes the path it takes
// without any display (no alert, stage texts on standard error) and ends with
// its line and its usual code.
TEST_F(ExecucaoFalsa, DisplayInalcancavelSegueSemDisplay)
{
    const auto naoX = OuvinteFalso::X11Tcp(760);
    ASSERT_TRUE(naoX->ok());
    const int livre = DisplayLivre(780);
    ASSERT_GE(livre, 0);
    const QString displays[] = {QStringLiteral(":%1").arg(livre), QStringLiteral(":%1.0").arg(livre),
                                QStringLiteral("localhost:%1").arg(naoX->numero())};
    for (const QString& display : displays) {
        QFile::remove(inst.pasta + QStringLiteral("registro.txt"));
        for (const QString& f : ConteudoPasta(destino))
            QFile::remove(destino + f);
        inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\nAlerta=1\r\n"));
        QProcessEnvironment amb = Instalacao::AmbienteGbakFalso(QString());
        amb.insert(QStringLiteral("DISPLAY"), display);
        QByteArray saida;
        EXPECT_EQ(inst.Executa(amb, &saida), 0) << display.toStdString() << saida.constData();
        EXPECT_TRUE(saida.contains("Compactando arquivo...")) << saida.constData();
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1) << display.toStdString();
        EXPECT_TRUE(linhas.first().contains(QStringLiteral(" - OK - Executado com sucesso; iniciado "))) << linhas.first().toStdString();
        EXPECT_EQ(ConteudoPasta(destino).filter(QStringLiteral(".bkp.zip")).size(), 1) << display.toStdString();
    }
    // A failed run behind a stale display still ends by itself, with its code.
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\nAlerta=1\r\n"));
    QProcessEnvironment amb = Instalacao::AmbienteGbakFalso(QStringLiteral("erro_log"));
    amb.insert(QStringLiteral("DISPLAY"), displays[0]);
    EXPECT_EQ(inst.Executa(amb), 1);
    ConfereLinha(inst.LinhasRegistro().last(), QStringLiteral(" - FALHA - Detectado erro no registro da cópia. erro de "
                                                              "leitura do disco [gbak: I/O error during \"read\" operation]"));
}

// In a locale whose character set is ISO-8859-1, CONFIG.ini is read and written
// and registro.txt is written in that set (and the stage texts on standard error
// follow it): an accented database name reaches the archive's name and its
// duration keys whole, the failure line's accents are single Latin-1 bytes.
TEST_F(ExecucaoFalsa, LocaleLatin1)
{
    const QByteArray localeLatin1 = "pt_BR.ISO-8859-1";
    const locale_t existe = newlocale(LC_CTYPE_MASK, localeLatin1.constData(), locale_t(nullptr));
    ASSERT_NE(existe, locale_t(nullptr)) << "locale pt_BR.ISO-8859-1 missing: scripts/setup-debian.sh generates it";
    freelocale(existe);
    QProcessEnvironment amb = Instalacao::AmbienteGbakFalso(QString());
    amb.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(localeLatin1));

    // "PRODUÇÃO" in ISO-8859-1.
    inst.GravaConfig(ConfigFalso(destino, "Restaura=1\r\n", "/dados/PRODU\xc7\xc3O.FDB"));
    QByteArray saida;
    ASSERT_EQ(inst.Executa(amb, &saida), 0) << saida.constData();
    EXPECT_TRUE(saida.contains("C\xf3pia seguran\xe7" "a - ")) << saida.constData();
    const QStringList arquivos = ConteudoPasta(destino);
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_TRUE(arquivos.first().startsWith(QStringLiteral("PRODUÇÃO-"))) << arquivos.first().toStdString();
    const QByteArray config = LeArquivo(inst.pasta + QStringLiteral("CONFIG.ini"));
    EXPECT_EQ(DuracoesGuardadas(inst.pasta + QStringLiteral("CONFIG.ini"), QStringLiteral("PRODUÇÃO")),
              QStringLiteral("Backup=0 Restauracao=0"));
    EXPECT_TRUE(config.contains("Origem=/dados/PRODU\xc7\xc3O.FDB\r\n")) << config.constData();

    inst.GravaConfig("[Sistema]\r\nGBAK=" + GbakFalso().toLocal8Bit() + "\r\n");
    EXPECT_EQ(inst.Executa(amb), 1);
    const QList<QByteArray> linhas = LeArquivo(inst.pasta + QStringLiteral("registro.txt")).split('\n');
    ASSERT_EQ(linhas.size(), 3);  // two lines, each ended by CR LF
    // The pt_BR date and time, then the failure in ISO-8859-1.
    const QRegularExpression formato(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d - Base  - "));
    EXPECT_TRUE(formato.match(QString::fromLatin1(linhas[1])).hasMatch()) << linhas[1].constData();
    EXPECT_TRUE(linhas[1].endsWith(" - FALHA - Necess\xe1rio informar pasta de destino (Destino).\r")) << linhas[1].constData();
}

// The destination fills up during the compression: the run log says why, the
// earlier archives stay, and neither a partial archive nor the run's backup is
// left to keep the disk full.
TEST(Vaultrun, DiscoCheioNaCompactacao)
{
    QTemporaryDir dir;
    const Instalacao inst(PastaTeste(dir, QStringLiteral("inst")));
    const QString destino = dir.path() + QStringLiteral("/destino/");
    DiscoPequeno disco(destino, QStringLiteral("768k"));
    if (!disco.ok())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    ASSERT_TRUE(GravaArquivo(destino + QStringLiteral("BASE-anterior.bkp.zip"), "good old archive"));
    inst.GravaConfig(ConfigFalso(destino, "Copias=1\r\nRestaura=0\r\n"));
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QStringLiteral("tamanho=500000"))), 1);
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas.first().contains(QStringLiteral(" - FALHA - Falha ao compactar "))) << linhas.first().toStdString();
    EXPECT_TRUE(linhas.first().contains(QStringLiteral("No space left on device"))) << linhas.first().toStdString();
    EXPECT_EQ(ConteudoPasta(destino), QStringList{QStringLiteral("BASE-anterior.bkp.zip")});
    EXPECT_EQ(LeArquivo(destino + QStringLiteral("BASE-anterior.bkp.zip")), QByteArray("good old archive"));
}

// A run log that cannot be written (a folder in its place) does not undo a
// backup that went well, nor does it silence the run: the outcome still reaches
// standard error with why the line is missing, the archive is made, and the exit
// code says failure, since the run's record is lost.
TEST(Vaultrun, RegistroImpossivelDeGravarVaiAoRelatorioDeFalha)
{
    QTemporaryDir dir;
    const Instalacao inst(PastaTeste(dir, QStringLiteral("inst")));
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n"));
    ASSERT_TRUE(QDir().mkdir(inst.pasta + QStringLiteral("registro.txt")));
    QByteArray saida;
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 1) << saida.constData();
    EXPECT_TRUE(saida.contains("- OK - Executado com sucesso; iniciado ")) << saida.constData();
    EXPECT_TRUE(saida.contains("Falha ao notificar: ")) << saida.constData();
    EXPECT_TRUE(saida.contains("registro.txt")) << saida.constData();
    EXPECT_FALSE(saida.contains("Erro inesperado")) << saida.constData();
    const QStringList arquivos = ConteudoPasta(destino);
    ASSERT_EQ(arquivos.size(), 1) << arquivos.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(LeZip(destino + arquivos.first()).integro);
}

// Folder settings written by hand without their final separator, or relative:
// the archive lands inside the folder meant, relative folders count from the
// program's folder (never from wherever the scheduler started it), and pruning
// counts only this database's archives there.
TEST(Vaultrun, PastasSemSeparadorERelativas)
{
    QTemporaryDir dir;
    const struct {
        const char* nome;
        QByteArray destino;  // as written in CONFIG.ini; %I is the install folder
        QString pasta;       // where the archive must land, relative to dir
    } casos[] = {
        {"absoluta sem separador", "%D/copias", QStringLiteral("copias")},
        {"relativa", "copias", QStringLiteral("inst/copias")},
        {"relativa com ponto", "./copias", QStringLiteral("inst/copias")},
        {"ponto", ".", QStringLiteral("inst")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir caso;
        Instalacao inst(PastaTeste(caso, QStringLiteral("inst")));
        inst.pastaAtual = PastaTeste(caso, QStringLiteral("outra"));  // the scheduler's folder
        const QString alvo = PastaTeste(caso, c.pasta) + QLatin1Char('/');
        // An older archive of this database, one of another, and a user's own.
        for (const char* nome : {"BASE-01-01-2020-0100.bkp.zip", "OUTRA-01-01-2020-0100.bkp.zip", "fotos.zip"})
            ASSERT_TRUE(GravaArquivo(alvo + QLatin1String(nome), "antigo"));
        ASSERT_TRUE(GravaArquivo(inst.pastaAtual + QStringLiteral("/notas.zip"), "do usuario"));
        QByteArray destino = c.destino;
        destino.replace("%D", caso.path().toLocal8Bit());
        inst.GravaConfig(ConfigFalso(QString(), "Copias=1\r\nRestaura=0\r\nServico=0\r\n").replace(
            "Destino=\r\n", "Destino=" + destino + "\r\n"));
        QByteArray saida;
        ASSERT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 0) << saida.constData();
        QStringList zips = ConteudoPasta(alvo).filter(QStringLiteral(".zip"));
        ASSERT_EQ(zips.size(), 3) << zips.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(zips.contains(QStringLiteral("OUTRA-01-01-2020-0100.bkp.zip")));
        EXPECT_TRUE(zips.contains(QStringLiteral("fotos.zip")));
        EXPECT_FALSE(zips.contains(QStringLiteral("BASE-01-01-2020-0100.bkp.zip")));
        EXPECT_EQ(ConteudoPasta(inst.pastaAtual), QStringList{QStringLiteral("notas.zip")});
        EXPECT_EQ(ConteudoPasta(caso.path()).filter(QStringLiteral(".zip")), QStringList());
    }
}

// Starts the runner and waits until its first gbak call has started: by then it
// holds the run lock.
void IniciaAteOGbak(QProcess& execucao, const Instalacao& inst, const QProcessEnvironment& ambiente, const QString& args)
{
    execucao.setProcessEnvironment(ambiente);
    execucao.setWorkingDirectory(inst.pasta);
    execucao.setProcessChannelMode(QProcess::MergedChannels);
    // A group of its own, so that MataGrupo takes its gbak down with it, as a
    // power cut would.
    execucao.setChildProcessModifier([] { ::setsid(); });
    execucao.start(inst.pasta + QStringLiteral("Vaultrun"), {});
    ASSERT_TRUE(execucao.waitForStarted());
    for (int i = 0; i < 200 && !QFile::exists(args); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(args));
}

void MataGrupo(QProcess& execucao)
{
    ::kill(-pid_t(execucao.processId()), SIGKILL);
    execucao.waitForFinished();
}

// A run that starts while another is in progress touches no file and says why;
// the first run, held at its test restore meanwhile, is not disturbed.
TEST(Vaultrun, DuasExecucoesAoMesmoTempo)
{
    QTemporaryDir dir;
    const Instalacao inst(PastaTeste(dir, QStringLiteral("inst")));
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    const QString args = dir.path() + QStringLiteral("/args");
    const QString solta = dir.path() + QStringLiteral("/solta");
    inst.GravaConfig(ConfigFalso(destino, "Restaura=1\r\n"));

    QProcess primeira;
    QProcessEnvironment segura = Instalacao::AmbienteGbakFalso(QString(), args);
    segura.insert(QStringLiteral("GBAK_FALSO_SEGURA"), solta);
    IniciaAteOGbak(primeira, inst, segura, args);

    QByteArray saida;
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString(), args), &saida), 1) << saida.constData();
    EXPECT_EQ(primeira.state(), QProcess::Running) << "the first run was held until now";
    ASSERT_TRUE(GravaArquivo(solta, {}));
    ASSERT_TRUE(primeira.waitForFinished(60000));
    EXPECT_EQ(primeira.exitCode(), 0) << primeira.readAll().constData();

    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 2);
    ConfereLinha(linhas[0], QStringLiteral(" - FALHA - Outra execução do backup está em andamento."));
    EXPECT_TRUE(linhas[1].contains(QStringLiteral(" - OK - Executado com sucesso"))) << linhas[1].toStdString();
    // Only the first run's two gbak calls happened.
    EXPECT_EQ(QString::fromUtf8(LeArquivo(args)).count(QStringLiteral("ISC_USER=")), 2);
    const QStringList arquivos = ConteudoPasta(destino);
    ASSERT_EQ(arquivos.size(), 1) << arquivos.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(LeZip(destino + arquivos.first()).integro);
}

// The lock of a run that crashed (its process is gone) does not stop the next.
TEST(Vaultrun, TravaDeExecucaoQueMorreuNaoImpede)
{
    QTemporaryDir dir;
    const Instalacao inst(PastaTeste(dir, QStringLiteral("inst")));
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n"));
    ASSERT_TRUE(inst.GravaTravaMorta());
    QByteArray saida;
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 0) << saida.constData();
    ASSERT_EQ(inst.LinhasRegistro().size(), 1);
    EXPECT_TRUE(inst.LinhasRegistro().first().contains(QStringLiteral(" - OK - "))) << inst.LinhasRegistro().first().toStdString();
}

}

// A run killed in the middle (power cut, OOM killer) writes nothing itself; the
// next run writes a FALHA line for it, with its start, before its own line.
TEST(Vaultrun, ExecucaoMortaGanhaLinhaNaProxima)
{
    QTemporaryDir dir;
    const Instalacao inst(PastaTeste(dir, QStringLiteral("inst")));
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    const QString args = dir.path() + QStringLiteral("/args");
    inst.GravaConfig(ConfigFalso(destino, "Restaura=1\r\n"));

    QProcess morta;
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    IniciaAteOGbak(morta, inst, Instalacao::AmbienteGbakFalso(QStringLiteral("lento=30"), args), args);
    MataGrupo(morta);
    EXPECT_TRUE(inst.LinhasRegistro().isEmpty());

    QByteArray saida;
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 0) << saida.constData();
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 2) << linhas.join(QLatin1Char('|')).toStdString();
    const QString marca = QStringLiteral(" - Base  - FALHA - Execução interrompida; iniciada ");
    const qsizetype i = linhas[0].indexOf(marca);
    ASSERT_GE(i, 0) << linhas[0].toStdString();
    ConfereLinha(linhas[0], linhas[0].mid(i + 8));
    const QDateTime iniciada = QLocale::system().toDateTime(linhas[0].mid(i + marca.size()),
                                                            FormatoDataCurta() + QLatin1Char(' ') + FormatoHoraLonga());
    ASSERT_TRUE(iniciada.isValid()) << linhas[0].toStdString();
    EXPECT_LE(qAbs(iniciada.secsTo(antes)), 5) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].contains(QStringLiteral(" - OK - Executado com sucesso"))) << linhas[1].toStdString();

    // Reported once: a third run has nothing to add.
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 0) << saida.constData();
    ASSERT_EQ(inst.LinhasRegistro().size(), 3);
    EXPECT_TRUE(inst.LinhasRegistro()[2].contains(QStringLiteral(" - OK - "))) << inst.LinhasRegistro()[2].toStdString();
}
