// One CONFIG.ini with several databases, run by the installed program: every
// database in turn in the file's order (each its own line, archive, JSON line,
// metrics file and figures), one failure never stopping the next, `--banco`
// running one alone, each database's own lock, and databases whose archives
// would collide refused. The backups are the real Firebird server's and gbak's,
// except where a run must be held in the middle: there the stand-in gbak waits
// for the test, as the lock tests of the single database do.
#include "apoio/DuracoesGuardadas.h"
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Instalacao.h"
#include "apoio/Zip.h"
#include "ini/Bancos.h"
#include "ini/IniFile.h"
#include "configuracao/ColisaoDeNomes.h"
#include "estado/ExecucaoEmAndamento.h"
#include "estado/FigurasGuardadas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// One database of a test's CONFIG.ini.
struct BancoDeTeste {
    QString nome;     // Configuracao::Banco: "" is [Sistema]
    QString pasta;    // the folder of its file, under the test's folder
    QString arquivo;  // its file name
    int linhas;       // rows of CLIENTES: tells its archive from the others'
};

QStringList LinhasJson(const QByteArray& saida)
{
    QStringList linhas;
    for (const QByteArray& l : saida.split('\n'))
        if (!l.isEmpty())
            linhas << QString::fromUtf8(l);
    return linhas;
}

QJsonObject Json(const QString& linha) { return QJsonDocument::fromJson(linha.toUtf8()).object(); }

// The section of a database in a CONFIG.ini: [Sistema] holds what every one shares.
QByteArray Secao(const QString& nome) { return "[" + SecaoDoBanco(nome) + "]\r\n"; }

class VariosBancos : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString metricas = PastaTeste(dir, QStringLiteral("metricas"));

    // Each database's folders (its file's, its destination) are named after `pasta`.
    QString Caminho(const BancoDeTeste& b) { return dir.path() + QLatin1Char('/') + b.pasta + QLatin1Char('/') + b.arquivo; }
    QString Destino(const BancoDeTeste& b)
    {
        const QString destino = PastaTeste(dir, QStringLiteral("destino-") + b.pasta) + QLatin1Char('/');
        AbreParaServidor(destino);
        return destino;
    }

    // A CONFIG.ini over the real gbak: each database with its own file and
    // destination, the test restore on, the metrics of all in one folder.
    QByteArray Config(const QList<BancoDeTeste>& bancos)
    {
        QByteArray config;
        for (const BancoDeTeste& b : bancos) {
            config += Secao(b.nome);
            if (b.nome.isEmpty())
                config += "GBAK=/usr/bin/gbak\r\nHost=localhost:\r\nRestaura=1\r\nServico=1\r\nAlerta=1\r\nMetricas="
                    + metricas.toLocal8Bit() + "\r\n";
            config += "Origem=" + Caminho(b).toLocal8Bit() + "\r\nDestino=" + Destino(b).toLocal8Bit() + "\r\n";
        }
        return config;
    }

    void CriaBancos(const QList<BancoDeTeste>& bancos)
    {
        for (const BancoDeTeste& b : bancos) {
            PastaTeste(dir, b.pasta);
            AbreParaServidor(dir.path() + QLatin1Char('/') + b.pasta);
            CriaBanco(Caminho(b), b.linhas);
        }
    }

    // The destination holds one archive, named from the database's file, and
    // it restores into that database's rows: no database's archive went to
    // another's folder, nor was made of another's file.
    void ConfereArquivoDoBanco(const BancoDeTeste& b)
    {
        const QStringList arquivos = ConteudoPasta(Destino(b));
        ASSERT_EQ(arquivos.size(), 1) << arquivos.join(QLatin1Char(' ')).toStdString();
        const QString base = QFileInfo(b.arquivo).completeBaseName();
        ASSERT_TRUE(arquivos.first().startsWith(base + QLatin1Char('-'))) << arquivos.first().toStdString();
        const ConteudoZip z = LeZip(Destino(b) + arquivos.first());
        ASSERT_TRUE(z.integro);
        const QString extraido = PastaTeste(dir, QStringLiteral("extraido-") + b.pasta);
        AbreParaServidor(extraido);
        const QString bkp = extraido + QStringLiteral("/copia.bkp");
        ASSERT_TRUE(GravaArquivo(bkp, z.primeiro));
        QFile::setPermissions(bkp, QFile::permissions(bkp) | QFileDevice::ReadOther);
        const QString restaurado = extraido + QStringLiteral("/R.FDB");
        ASSERT_TRUE(RestauraBackup(bkp, restaurado));
        EXPECT_EQ(ContaClientes(restaurado), b.linhas);
    }
};

// A run with no --banco backs every database up, in the file's order: one
// line each naming it (the first's as it always was), one JSON line each, each
// archive in its own folder of its own database. Two databases whose files
// share a name in different places keep their figures, durations and metrics
// apart, and the first's keep the names they had.
TEST_F(VariosBancos, TodosEmOrdemCadaUmNoSeuLugar)
{
    const struct {
        const char* caso;
        QList<BancoDeTeste> bancos;
    } casos[] = {
        {"dois bancos",
         {{QString(), QStringLiteral("dados2"), QStringLiteral("BASE.FDB"), 120},
          {QStringLiteral("FISCAL"), QStringLiteral("fiscal2"), QStringLiteral("FISCAL.FDB"), 240}}},
        {"três bancos, dois arquivos de mesmo nome",
         {{QString(), QStringLiteral("dados3"), QStringLiteral("BASE.FDB"), 130},
          {QStringLiteral("FILIAL"), QStringLiteral("filial3"), QStringLiteral("BASE.FDB"), 250},
          {QStringLiteral("RH"), QStringLiteral("rh3"), QStringLiteral("RH.FDB"), 370}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        CriaBancos(c.bancos);
        const Instalacao inst(PastaTeste(dir, QStringLiteral("inst-") + QString::number(c.bancos.size())));
        inst.GravaConfig(Config(c.bancos));
        const SaidasExecucao s = inst.ExecutaComArgumentos({QStringLiteral("--json")}, Instalacao::AmbienteSemDisplay());
        ASSERT_EQ(s.codigo, 0) << s.erros.constData();

        const QStringList linhas = inst.LinhasRegistro();
        const QStringList json = LinhasJson(s.padrao);
        ASSERT_EQ(linhas.size(), c.bancos.size()) << linhas.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(json.size(), c.bancos.size()) << s.padrao.constData();
        const QByteArray config = LeArquivo(inst.pasta + QStringLiteral("CONFIG.ini"));
        QList<qint64> tamanhos;
        for (qsizetype i = 0; i < c.bancos.size(); ++i) {
            const BancoDeTeste& b = c.bancos[i];
            SCOPED_TRACE(NomeExibidoDoBanco(b.nome).toStdString());
            EXPECT_TRUE(linhas[i].contains(QStringLiteral(" - Base ") + b.nome + QStringLiteral(" - OK - Executado com sucesso; ")))
                << linhas[i].toStdString();
            const QJsonObject o = Json(json[i]);
            EXPECT_EQ(o.value(QStringLiteral("veredito")).toString(), QStringLiteral("OK"));
            // The first database's line has no "banco": the very line it always was.
            EXPECT_EQ(o.contains(QStringLiteral("banco")), !b.nome.isEmpty()) << json[i].toStdString();
            EXPECT_EQ(o.value(QStringLiteral("banco")).toString(), b.nome);
            ConfereArquivoDoBanco(b);

            // Its own figures, durations and metrics file: the first's under the
            // names they always had.
            const QString chave = ChaveDeEstadoDoBanco(b.nome, Caminho(b));
            EXPECT_EQ(chave, b.nome.isEmpty() ? QFileInfo(b.arquivo).completeBaseName()
                                              : QFileInfo(b.arquivo).completeBaseName() + QLatin1Char('.') + b.nome);
            EXPECT_TRUE(DuracoesGuardadas(inst.pasta + QStringLiteral("CONFIG.ini"), chave).startsWith(QStringLiteral("Backup=")))
                << chave.toStdString();
            tamanhos << FigurasGuardadas(chave, inst.pasta + QStringLiteral("CONFIG.ini")).le().tamanhoArquivo;
            EXPECT_EQ(tamanhos.last(), QFileInfo(Destino(b) + ConteudoPasta(Destino(b)).value(0)).size());
            const QString prom = QString::fromUtf8(LeArquivo(metricas + QStringLiteral("/vaultrun_") + chave + QStringLiteral(".prom")));
            // The label is the metrics file's own name: unique among the file's databases.
            const QString rotulo = chave;
            EXPECT_TRUE(prom.contains(QStringLiteral("\nvaultrun_last_run_success{database=\"%1\"} 1\n").arg(rotulo)))
                << prom.toStdString();
            EXPECT_TRUE(prom.contains(QStringLiteral("\nvaultrun_archive_size_bytes{database=\"%1\"} %2\n").arg(rotulo).arg(tamanhos.last())))
                << prom.toStdString();
        }
        EXPECT_EQ(ConteudoPasta(metricas).size(), c.bancos.size()) << ConteudoPasta(metricas).join(QLatin1Char(' ')).toStdString();
        for (const QString& f : ConteudoPasta(metricas))
            QFile::remove(metricas + QLatin1Char('/') + f);
    }
}

// One database that fails, a section whose name is refused and a further
// database without an Origem of its own: each gets its FALHA line in its
// place, saying why, and the databases after them still run and succeed. The
// exit code is 1. The one without Origem never backs up Sistema's database
// under its name.
TEST_F(VariosBancos, FalhaDeUmNaoParaOsOutros)
{
    const BancoDeTeste sistema{QString(), QStringLiteral("dados"), QStringLiteral("BASE.FDB"), 120};
    const BancoDeTeste ausente{QStringLiteral("FISCAL"), QStringLiteral("fiscal"), QStringLiteral("NAOEXISTE.FDB"), 0};
    const BancoDeTeste rh{QStringLiteral("RH"), QStringLiteral("rh"), QStringLiteral("RH.FDB"), 360};
    CriaBancos({sistema, rh});
    PastaTeste(dir, ausente.pasta);
    const BancoDeTeste semOrigem{QStringLiteral("SEMORIGEM"), QStringLiteral("semorigem"), {}, 0};
    const Instalacao inst(PastaTeste(dir, QStringLiteral("inst")));
    inst.GravaConfig(Config({sistema, ausente}) + "[Banco:MEU BANCO]\r\nOrigem=/dados/OUTRO.FDB\r\n" + Secao(semOrigem.nome)
                     + "Destino=" + Destino(semOrigem).toLocal8Bit() + "\r\n" + Config({rh}));
    const SaidasExecucao s = inst.ExecutaComArgumentos(
        {QStringLiteral("--json")}, Instalacao::ComEsperasCurtas(Instalacao::AmbienteSemDisplay()));
    EXPECT_EQ(s.codigo, 1) << s.erros.constData();

    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 5) << linhas.join(QLatin1Char('\n')).toStdString();
    const QString esperadas[] = {
        QStringLiteral(" - Base  - OK - Executado com sucesso; "),
        QStringLiteral(" - Base FISCAL - FALHA - Backup NÃO FOI realizado! o arquivo da base não existe nesse caminho do servidor"),
        QStringLiteral(" - Base MEU_BANCO - FALHA - Seção [Banco:MEU BANCO] ignorada: O nome da base \"MEU BANCO\" só pode ter "
                       "letras sem acento, algarismos, \"_\" e \"-\"."),
        QStringLiteral(" - Base SEMORIGEM - FALHA - Necessário informar o banco de dados de origem na seção [Banco:SEMORIGEM] (Origem)."),
        QStringLiteral(" - Base RH - OK - Executado com sucesso; "),
    };
    for (qsizetype i = 0; i < linhas.size(); ++i)
        EXPECT_TRUE(linhas[i].contains(esperadas[i])) << linhas[i].toStdString();
    const QStringList json = LinhasJson(s.padrao);
    ASSERT_EQ(json.size(), 5) << s.padrao.constData();
    const int codigos[] = {0, 1, 1, 1, 0};
    const char* bancos[] = {"", "FISCAL", "MEU_BANCO", "SEMORIGEM", "RH"};
    for (qsizetype i = 0; i < json.size(); ++i) {
        EXPECT_EQ(Json(json[i]).value(QStringLiteral("codigoSaida")).toInt(), codigos[i]) << json[i].toStdString();
        EXPECT_EQ(Json(json[i]).value(QStringLiteral("banco")).toString(), QLatin1String(bancos[i])) << json[i].toStdString();
    }
    // Standard error's outcome lines name the further databases too.
    const QString erros = QString::fromLocal8Bit(s.erros);
    EXPECT_TRUE(erros.contains(QStringLiteral("\n- OK - Executado com sucesso; "))) << s.erros.constData();
    EXPECT_TRUE(erros.contains(QStringLiteral("\nBase RH - OK - Executado com sucesso; "))) << s.erros.constData();
    EXPECT_TRUE(erros.contains(QStringLiteral("\nBase SEMORIGEM - FALHA - "))) << s.erros.constData();
    ConfereArquivoDoBanco(sistema);
    ConfereArquivoDoBanco(rh);
    EXPECT_EQ(ConteudoPasta(Destino(ausente)), QStringList());
    EXPECT_EQ(ConteudoPasta(Destino(semOrigem)), QStringList());
}

// Two databases over the stand-in gbak, for what needs no real backup: --banco,
// the locks, the collisions.
class BancosFalsos : public ::testing::Test {
protected:
    QTemporaryDir dir;
    const Instalacao inst{PastaTeste(dir, QStringLiteral("inst"))};
    const QString args = dir.path() + QStringLiteral("/args");
    const QString sistema = PastaTeste(dir, QStringLiteral("destino-sistema")) + QLatin1Char('/');
    const QString fiscal = PastaTeste(dir, QStringLiteral("destino-fiscal")) + QLatin1Char('/');

    void SetUp() override
    {
        inst.GravaConfig(ConfigFalso(sistema, "Restaura=1\r\n")
                         + "[Banco:FISCAL]\r\nOrigem=/dados/FISCAL.FDB\r\nDestino=" + fiscal.toLocal8Bit() + "\r\n");
    }

    // The lines of database `banco` in the run log.
    QStringList LinhasDe(const QString& banco) const
    {
        return inst.LinhasRegistro().filter(QStringLiteral(" - Base ") + banco + QStringLiteral(" - "));
    }

    // Starts the runner with `argumentos`, held at its test restore until the
    // file `solta` appears: by then it holds its database's lock.
    void IniciaSegura(QProcess& execucao, const QStringList& argumentos, const QString& solta)
    {
        QFile::remove(args);
        QProcessEnvironment segura = Instalacao::AmbienteGbakFalso(QString(), args);
        segura.insert(QStringLiteral("GBAK_FALSO_SEGURA"), solta);
        execucao.setProcessEnvironment(segura);
        execucao.setWorkingDirectory(inst.pasta);
        execucao.setProcessChannelMode(QProcess::MergedChannels);
        execucao.start(inst.pasta + QStringLiteral("Vaultrun"), argumentos);
        ASSERT_TRUE(execucao.waitForStarted());
        // The restore is gbak's second call, after the backup's.
        for (int i = 0; i < 400 && QString::fromUtf8(LeArquivo(args)).count(QStringLiteral("ISC_USER=")) < 2; ++i)
            QThread::msleep(50);
        ASSERT_EQ(QString::fromUtf8(LeArquivo(args)).count(QStringLiteral("ISC_USER=")), 2);
        QFile::remove(args);
    }
};

// --banco runs that database alone, named as the file spells it or in any case
// ("Sistema" is the first); a name the file lacks is refused before any run,
// with the file's databases listed, and exit code 2.
TEST_F(BancosFalsos, OpcaoBancoExecutaSoEle)
{
    const struct {
        const char* nome;
        int codigo;
        QString linha;         // the one line written; empty: none
        QStringList arquivos;  // which destinations got an archive
    } casos[] = {
        {"FISCAL", 0, QStringLiteral(" - Base FISCAL - OK - "), {fiscal}},
        {"fiscal", 0, QStringLiteral(" - Base FISCAL - OK - "), {fiscal}},
        {"Sistema", 0, QStringLiteral(" - Base  - OK - "), {sistema}},
        {"sistema", 0, QStringLiteral(" - Base  - OK - "), {sistema}},
        {"RH", 2, QString(), {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(inst.pasta + QStringLiteral("registro.txt"));
        QFile::remove(args);
        for (const QString& pasta : {sistema, fiscal})
            for (const QString& f : ConteudoPasta(pasta))
                QFile::remove(pasta + f);
        const SaidasExecucao s = inst.ExecutaComArgumentos({QStringLiteral("--banco"), QString::fromUtf8(c.nome)},
                                                           Instalacao::AmbienteGbakFalso(QString(), args));
        EXPECT_EQ(s.codigo, c.codigo) << s.erros.constData();
        const QStringList linhas = inst.LinhasRegistro();
        if (c.linha.isEmpty()) {
            EXPECT_EQ(linhas, QStringList());
            EXPECT_FALSE(QFile::exists(args)) << "gbak ran";
            EXPECT_EQ(QString::fromUtf8(s.erros),
                      QStringLiteral("Vaultrun: o banco \"%1\" não está em %2CONFIG.ini; os bancos dele são: Sistema, FISCAL.\n")
                          .arg(QString::fromUtf8(c.nome), inst.pasta));
            continue;
        }
        ASSERT_EQ(linhas.size(), 1) << linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(linhas.first().contains(c.linha)) << linhas.first().toStdString();
        for (const QString& pasta : {sistema, fiscal})
            EXPECT_EQ(ConteudoPasta(pasta).size(), c.arquivos.contains(pasta) ? 1 : 0) << pasta.toStdString();
    }
}

// Each database has its own lock. While a run of FISCAL holds its lock, the
// first database runs and succeeds, and a second run of FISCAL (alone or in a
// run of all) is refused with FISCAL's line; the settings tool can ask about
// each. The first database's lock keeps the name an older settings tool probes.
TEST_F(BancosFalsos, CadaBancoTemSuaTrava)
{
    const QString solta = dir.path() + QStringLiteral("/solta");
    QProcess fiscalSegura;
    IniciaSegura(fiscalSegura, {QStringLiteral("--banco"), QStringLiteral("FISCAL")}, solta);
    EXPECT_TRUE(ExecucaoEmAndamento(inst.pasta, QStringLiteral("FISCAL")));
    EXPECT_FALSE(ExecucaoEmAndamento(inst.pasta));
    EXPECT_TRUE(QFile::exists(inst.pasta + QStringLiteral(".Vaultrun.FISCAL.lock")));

    const QProcessEnvironment livre = Instalacao::AmbienteGbakFalso(QString(), args);
    SaidasExecucao s = inst.ExecutaComArgumentos({QStringLiteral("--banco"), QStringLiteral("Sistema")}, livre);
    EXPECT_EQ(s.codigo, 0) << s.erros.constData();
    s = inst.ExecutaComArgumentos({QStringLiteral("--banco"), QStringLiteral("FISCAL")}, livre);
    EXPECT_EQ(s.codigo, 1) << s.erros.constData();
    s = inst.ExecutaComArgumentos({}, livre);
    EXPECT_EQ(s.codigo, 1) << s.erros.constData();
    EXPECT_EQ(fiscalSegura.state(), QProcess::Running) << "the held run was held until now";
    ASSERT_TRUE(GravaArquivo(solta, {}));
    ASSERT_TRUE(fiscalSegura.waitForFinished(60000));
    EXPECT_EQ(fiscalSegura.exitCode(), 0) << fiscalSegura.readAll().constData();

    const QStringList doSistema = LinhasDe(QString());
    const QStringList doFiscal = LinhasDe(QStringLiteral("FISCAL"));
    ASSERT_EQ(doSistema.size(), 2) << inst.LinhasRegistro().join(QLatin1Char('\n')).toStdString();
    for (const QString& l : doSistema)
        EXPECT_TRUE(l.contains(QStringLiteral(" - OK - Executado com sucesso"))) << l.toStdString();
    ASSERT_EQ(doFiscal.size(), 3) << inst.LinhasRegistro().join(QLatin1Char('\n')).toStdString();
    ConfereLinha(doFiscal[0], QStringLiteral("FISCAL - FALHA - Outra execução do backup está em andamento."));
    ConfereLinha(doFiscal[1], QStringLiteral("FISCAL - FALHA - Outra execução do backup está em andamento."));
    EXPECT_TRUE(doFiscal[2].contains(QStringLiteral(" - OK - Executado com sucesso"))) << doFiscal[2].toStdString();
    EXPECT_EQ(ConteudoPasta(fiscal).size(), 1);

    // A run of all held at the first database: that holds the lock by the name
    // it always had, and FISCAL alone runs meanwhile.
    QFile::remove(solta);
    QProcess todosSegura;
    IniciaSegura(todosSegura, {}, solta);
    EXPECT_TRUE(QFile::exists(inst.pasta + QStringLiteral(".Vaultrun.lock")));
    EXPECT_TRUE(ExecucaoEmAndamento(inst.pasta));
    EXPECT_FALSE(ExecucaoEmAndamento(inst.pasta, QStringLiteral("FISCAL")));
    s = inst.ExecutaComArgumentos({QStringLiteral("--banco"), QStringLiteral("FISCAL")}, livre);
    EXPECT_EQ(s.codigo, 0) << s.erros.constData();
    ASSERT_TRUE(GravaArquivo(solta, {}));
    ASSERT_TRUE(todosSegura.waitForFinished(60000));
    EXPECT_EQ(todosSegura.exitCode(), 0) << todosSegura.readAll().constData();
    EXPECT_EQ(LinhasDe(QStringLiteral("FISCAL")).size(), 5);
    EXPECT_FALSE(QFile::exists(inst.pasta + QStringLiteral(".Vaultrun.lock")));
    EXPECT_FALSE(QFile::exists(inst.pasta + QStringLiteral(".Vaultrun.FISCAL.lock")));
}

// Two databases whose archives would share names in one folder: the run
// refuses each at its check stage with the sentence that says why, and gbak is
// never called.
TEST_F(BancosFalsos, ColisaoDeNomesRecusadaPelaExecucao)
{
    inst.GravaConfig(ConfigFalso(sistema, "Restaura=1\r\n")
                     + "[Banco:FISCAL]\r\nOrigem=/outros/BASE.FDB\r\nDestino=" + fiscal.toLocal8Bit() + "\r\n"
                     + "[Banco:FILIAL]\r\nOrigem=/filial/BASE.FDB\r\n");
    const QString config = inst.pasta + QStringLiteral("CONFIG.ini");
    const std::optional<Falha> colisao = ColisaoDoBanco(config, QStringLiteral("FILIAL"), inst.pasta);
    ASSERT_TRUE(colisao.has_value());
    ASSERT_EQ(ColisaoDoBanco(config, QString(), inst.pasta), colisao);

    const SaidasExecucao s = inst.ExecutaComArgumentos({}, Instalacao::AmbienteGbakFalso(QString(), args));
    EXPECT_EQ(s.codigo, 1) << s.erros.constData();
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 3) << linhas.join(QLatin1Char('\n')).toStdString();
    ConfereLinha(linhas[0], QStringLiteral(" - FALHA - ") + colisao->texto());
    EXPECT_TRUE(linhas[1].contains(QStringLiteral(" - Base FISCAL - OK - "))) << linhas[1].toStdString();
    ConfereLinha(linhas[2], QStringLiteral("FILIAL - FALHA - ") + colisao->texto());
    EXPECT_EQ(ConteudoPasta(sistema), QStringList());
    // FISCAL's file has the same name, in a folder of its own: it ran alone.
    EXPECT_EQ(QString::fromUtf8(LeArquivo(args)).count(QStringLiteral("ISC_USER=")), 2);
}

// The second database's Destino a symbolic link to the first's folder, both
// files named BASE: one folder, whatever the text says. Each run is refused
// with the sentence that names both databases and both spellings of the
// folder, and gbak is never called.
TEST_F(BancosFalsos, ColisaoPorLinkSimbolicoRecusadaPelaExecucao)
{
    const QString atalho = dir.path() + QStringLiteral("/atalho-para-sistema");
    ASSERT_TRUE(QFile::link(sistema, atalho));
    inst.GravaConfig(ConfigFalso(sistema, "Restaura=1\r\n") + "[Banco:FISCAL]\r\nOrigem=/outros/BASE.FDB\r\nDestino="
                     + atalho.toLocal8Bit() + "/\r\n");
    const QString config = inst.pasta + QStringLiteral("CONFIG.ini");
    const std::optional<Falha> colisao = ColisaoDoBanco(config, QStringLiteral("FISCAL"), inst.pasta);
    ASSERT_TRUE(colisao.has_value());
    for (const QString& nome : {QStringLiteral("principal"), QStringLiteral("\"FISCAL\""), sistema, atalho + QLatin1Char('/')})
        EXPECT_TRUE(colisao->frase.contains(nome)) << colisao->frase.toStdString();

    QFile::remove(args);
    const SaidasExecucao s = inst.ExecutaComArgumentos({}, Instalacao::AmbienteGbakFalso(QString(), args));
    EXPECT_EQ(s.codigo, 1) << s.erros.constData();
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 2) << linhas.join(QLatin1Char('\n')).toStdString();
    ConfereLinha(linhas[0], QStringLiteral(" - FALHA - ") + colisao->texto());
    ConfereLinha(linhas[1], QStringLiteral("FISCAL - FALHA - ") + colisao->texto());
    EXPECT_FALSE(QFile::exists(args)) << "gbak ran";
    EXPECT_EQ(ConteudoPasta(sistema), QStringList());
}

}
