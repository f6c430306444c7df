// Each database's timers on systemd's side (the drop-ins of its full runs and of
// its recovery points read back by systemd-analyze, the commands the plan runs,
// a removed database's timers and points turned off undone) and Zozedad --agendar on a hand install and on a package-like one, in
// a real install made by cmake --install into a folder whose name needs
// quoting everywhere.
#include "agendamento/Agendamento.h"
#include "agendamento/ProximaExecucao.h"
#include "agendamento/UnidadesSystemd.h"
#include "apoio/Arquivos.h"
#include "apoio/Instalacao.h"
#include "apoio/Processos.h"
#include "apoio/Texto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The programs and units installed as a hand install has them (units beside
// the programs), once for the whole file.
class Agendar : public ::testing::Test {
protected:
    static inline std::unique_ptr<QTemporaryDir> instalado;
    static inline QString programas;  // the install folder, no trailing separator

    static void SetUpTestSuite()
    {
        instalado = std::make_unique<QTemporaryDir>();
        programas = PastaTeste(*instalado, QStringLiteral("Vault run 'a' 100%"));
        QByteArray saida;
        const int codigo = Executa(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(VAULTRUN_BUILD_DIR),
                                                             QStringLiteral("--prefix"), programas},
                                   &saida);
        if (codigo != 0)
            programas.clear();
    }
    static void TearDownTestSuite() { instalado.reset(); }

    QTemporaryDir dir;
    QString unidades;  // the units folder the drop-ins go to: a scratch /etc/systemd/system
    QString arquivo;   // CONFIG.ini

    void SetUp() override
    {
        ASSERT_FALSE(programas.isEmpty()) << "cmake --install failed";
        unidades = PastaTeste(dir, QStringLiteral("system"));
        arquivo = programas + QStringLiteral("/CONFIG.ini");
    }
    void TearDown() override { QFile::remove(arquivo); }

    void Config(const QByteArray& conteudo) const { ASSERT_TRUE(GravaArquivo(arquivo, conteudo)); }

    // The template units copied into the scratch units folder, as the package
    // puts them into /lib/systemd/system.
    void PoeModelos() const
    {
        for (const char* nome : {"vaultrun@.service", "vaultrun@.timer", "vaultrun-ponto@.service", "vaultrun-ponto@.timer"})
            ASSERT_TRUE(QFile::copy(programas + QLatin1Char('/') + QLatin1String(nome),
                                    unidades + QLatin1Char('/') + QLatin1String(nome)));
    }

    ResultadoSystemd Aplica(bool systemdAtivo = false, const ExecutorDeProcessos& executor = RodaProcesso) const
    {
        return AplicaPlanoSystemd(PlanejaSystemd(AgendasDoArquivo(arquivo), unidades), systemdAtivo, executor);
    }
};

// Three databases: Sistema's own times, one database's own, one that
// inherits Sistema's.
const QByteArray TresBancos = "[Sistema]\r\nOrigem=/dados/BASE.FDB\r\nHorario= 2:30 , 12:30\r\n"
                              "[Banco:FISCAL]\r\nOrigem=/dados/FISCAL.FDB\r\nHorario=03:05\r\n"
                              "[Banco:PDV]\r\nOrigem=/dados/PDV.FDB\r\n";

// Points every 15 minutes for Sistema and RH (which inherits it), every two
// hours for FISCAL, none for PDV (its own 0 over Sistema's 15).
const QByteArray ComPontos = "[Sistema]\r\nOrigem=/dados/BASE.FDB\r\nHorario=02:30\r\nIncremental=15\r\n"
                             "[Banco:FISCAL]\r\nOrigem=/dados/FISCAL.FDB\r\nIncremental=120\r\n"
                             "[Banco:PDV]\r\nOrigem=/dados/PDV.FDB\r\nIncremental=0\r\n"
                             "[Banco:RH]\r\nOrigem=/dados/RH.FDB\r\n";

// The values OnCalendar takes after the drop-in's reset.
QStringList ValoresOnCalendar(const QByteArray& dropIn)
{
    QStringList valores;
    bool zerado = false;
    for (const QByteArray& linha : dropIn.split('\n')) {
        if (linha == "OnCalendar=")
            zerado = true;
        else if (linha.startsWith("OnCalendar="))
            valores << QString::fromUtf8(linha.mid(11));
    }
    EXPECT_TRUE(zerado) << "the template's own time would stay: " << dropIn.constData();
    return valores;
}

// A plan's commands as systemctl gets them, each given as "daemon-reload" or as
// its verb and unit ("enable vaultrun@Sistema.timer"), which run --now.
QList<QStringList> Comandos(std::initializer_list<const char*> linhas)
{
    QList<QStringList> comandos;
    for (const char* linha : linhas) {
        const QStringList partes = QString::fromLatin1(linha).split(QLatin1Char(' '));
        comandos << (partes.size() == 1 ? partes : QStringList{partes[0], QStringLiteral("--now"), partes[1]});
    }
    return comandos;
}

TEST_F(Agendar, DropInsLidosPeloSystemd)
{
    if (QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty())
        GTEST_SKIP() << "systemd-analyze is not available here";
    Config(TresBancos);
    PoeModelos();
    const ResultadoSystemd r = Aplica();
    EXPECT_TRUE(r.falhas.isEmpty());
    ASSERT_EQ(r.gravados.size(), 3);

    // Of 02:30 and 12:30, the one to come first from now.
    const QTime agora = QTime::currentTime();
    const QTime primeira = agora >= QTime(2, 30) && agora < QTime(12, 30) ? QTime(12, 30) : QTime(2, 30);
    const struct {
        const char* instancia;
        QStringList normalizadas;
        QTime proxima;
    } casos[] = {
        {"Sistema", {QStringLiteral("*-*-* 02:30:00"), QStringLiteral("*-*-* 12:30:00")}, primeira},
        {"FISCAL", {QStringLiteral("*-*-* 03:05:00")}, QTime(3, 5)},
        {"PDV", {QStringLiteral("*-*-* 02:30:00"), QStringLiteral("*-*-* 12:30:00")}, primeira},
    };
    for (const auto& caso : casos) {
        const QString instancia = QString::fromLatin1(caso.instancia);
        SCOPED_TRACE(caso.instancia);
        const QString dropIn = CaminhoDropIn(unidades, instancia);
        EXPECT_TRUE(r.gravados.contains(dropIn));
        EXPECT_EQ(QFileInfo(dropIn).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::ReadOther);
        const QStringList valores = ValoresOnCalendar(LeArquivo(dropIn));

        // As systemd reads them: each one normalised, none refused.
        QByteArray saida;
        ASSERT_EQ(Executa(QStringLiteral("systemd-analyze"),
                          QStringList{QStringLiteral("calendar"), QStringLiteral("--iterations=1")} + valores, &saida),
                  0)
            << saida.constData();
        QStringList normalizadas;
        static const QRegularExpression forma(QStringLiteral("Normalized form: (.*)\n"));
        for (auto it = forma.globalMatch(QString::fromUtf8(saida)); it.hasNext();)
            normalizadas << it.next().captured(1);
        EXPECT_EQ(normalizadas, caso.normalizadas);

        // The next run: the first of its times to come, in the machine's zone.
        const Resultado<QDateTime> proxima = LeProximaExecucao(saida);
        ASSERT_TRUE(proxima) << saida.constData();
        const QDateTime local = proxima->toLocalTime();
        EXPECT_EQ(local.time(), caso.proxima);
        EXPECT_LE(local, QDateTime::currentDateTime().addDays(1));

        // The instance as systemd would load it, template and drop-in together.
        EXPECT_EQ(Executa(QStringLiteral("systemd-analyze"),
                          {QStringLiteral("verify"), unidades + QLatin1Char('/') + TimerDaInstancia(instancia)}, &saida),
                  0)
            << saida.constData();
    }
    // The window's figure is the same as the timer's: PDV inherits Sistema's.
    const Resultado<QDateTime> sistema = ProximaExecucaoDoBanco({arquivo, QString()}, RodaProcesso);
    const Resultado<QDateTime> pdv = ProximaExecucaoDoBanco({arquivo, QStringLiteral("PDV")}, RodaProcesso);
    ASSERT_TRUE(sistema && pdv);
    EXPECT_EQ(*sistema, *pdv);
}

// verify reads the drop-in: a time systemd refuses fails it (so the check above
// proves something).
TEST_F(Agendar, VerifyRecusaDropInErrado)
{
    if (QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty())
        GTEST_SKIP() << "systemd-analyze is not available here";
    PoeModelos();
    ASSERT_TRUE(QDir().mkpath(unidades + QStringLiteral("/vaultrun@X.timer.d")));
    ASSERT_TRUE(GravaArquivo(CaminhoDropIn(unidades, QStringLiteral("X")), "[Timer]\nOnCalendar=\nOnCalendar=*-*-* 25:00:00\n"));
    QByteArray saida;
    EXPECT_NE(Executa(QStringLiteral("systemd-analyze"), {QStringLiteral("verify"), unidades + QStringLiteral("/vaultrun@X.timer")},
                      &saida),
              0);
}

// A first plan: every database's full runs' timer enabled, then the points'
// (one per database whose Incremental is above 0), the old single timer
// disabled last; nothing to remove, nothing refused.
TEST_F(Agendar, ComandosDoPlano)
{
    const struct {
        const char* caso;
        QByteArray arquivo;
        QList<QStringList> comandos;
    } casos[] = {
        {"three databases", TresBancos,
         Comandos({"daemon-reload", "enable vaultrun@Sistema.timer", "enable vaultrun@FISCAL.timer",
                   "enable vaultrun@PDV.timer", "disable vaultrun.timer"})},
        {"points, after every full run's timer", ComPontos,
         Comandos({"daemon-reload", "enable vaultrun@Sistema.timer", "enable vaultrun@FISCAL.timer",
                   "enable vaultrun@PDV.timer", "enable vaultrun@RH.timer", "enable vaultrun-ponto@Sistema.timer",
                   "enable vaultrun-ponto@FISCAL.timer", "enable vaultrun-ponto@RH.timer", "disable vaultrun.timer"})},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Config(c.arquivo);
        const PlanoSystemd plano = PlanejaSystemd(AgendasDoArquivo(arquivo), unidades);
        EXPECT_EQ(plano.comandos, c.comandos);
        EXPECT_TRUE(plano.remover.isEmpty());
        EXPECT_TRUE(plano.falhas.isEmpty());
    }
}

// A database gone from the file: its drop-in goes and its timer is disabled;
// the administrator's own files stay, and so does every drop-in folder this
// program did not write.
TEST_F(Agendar, BancoRemovidoPerdeOTimer)
{
    Config(TresBancos);
    ASSERT_EQ(Aplica().gravados.size(), 3);
    const QString fiscal = CaminhoDropIn(unidades, QStringLiteral("FISCAL"));
    const QString pdv = CaminhoDropIn(unidades, QStringLiteral("PDV"));
    const QString doAdministrador = QFileInfo(pdv).absolutePath() + QStringLiteral("/limite.conf");
    ASSERT_TRUE(GravaArquivo(doAdministrador, "[Timer]\nAccuracySec=1min\n"));
    const QString alheia = unidades + QStringLiteral("/vaultrun@OUTRO.timer.d/outro.conf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(alheia).absolutePath()));
    ASSERT_TRUE(GravaArquivo(alheia, "[Timer]\n"));

    Config("[Sistema]\r\nOrigem=/dados/BASE.FDB\r\n");
    const PlanoSystemd plano = PlanejaSystemd(AgendasDoArquivo(arquivo), unidades);
    EXPECT_EQ(plano.remover, (QStringList{fiscal, pdv}));
    EXPECT_EQ(plano.comandos, Comandos({"daemon-reload", "enable vaultrun@Sistema.timer", "disable vaultrun@FISCAL.timer",
                                        "disable vaultrun@PDV.timer", "disable vaultrun.timer"}));

    const ResultadoSystemd r = AplicaPlanoSystemd(plano, false, RodaProcesso);
    EXPECT_TRUE(r.falhas.isEmpty());
    EXPECT_EQ(r.removidos, (QStringList{fiscal, pdv}));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(fiscal).absolutePath()));
    EXPECT_FALSE(QFileInfo::exists(pdv));
    EXPECT_TRUE(QFileInfo::exists(doAdministrador));
    EXPECT_TRUE(QFileInfo::exists(alheia));
    EXPECT_EQ(ValoresOnCalendar(LeArquivo(CaminhoDropIn(unidades, QStringLiteral("Sistema")))),
              QStringList{QStringLiteral("*-*-* 02:30:00")});
}

// A Horario an editor broke: that database's timer stays as it was (drop-in
// untouched, not enabled again), the others go on, the old single timer is not
// disabled (it may be all that runs that database), and the failure names it.
TEST_F(Agendar, HorarioRecusadoMantemOTimerAnterior)
{
    Config(TresBancos);
    ASSERT_EQ(Aplica().gravados.size(), 3);
    const QString fiscal = CaminhoDropIn(unidades, QStringLiteral("FISCAL"));
    const QByteArray antes = LeArquivo(fiscal);

    QByteArray quebrado = TresBancos;
    quebrado.replace("Horario=03:05", "Horario=03:65");
    Config(quebrado);
    const PlanoSystemd plano = PlanejaSystemd(AgendasDoArquivo(arquivo), unidades);
    for (const QStringList& c : plano.comandos) {
        EXPECT_FALSE(c.contains(QStringLiteral("vaultrun@FISCAL.timer"))) << c.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(c.contains(QStringLiteral("vaultrun.timer"))) << c.join(QLatin1Char(' ')).toStdString();
    }
    ASSERT_EQ(plano.falhas.size(), 1);
    EXPECT_TRUE(plano.falhas[0].frase.startsWith(QStringLiteral("Base FISCAL: Horário: \"03:65\""))) << plano.falhas[0].frase.toStdString();
    const ResultadoSystemd r = AplicaPlanoSystemd(plano, false, RodaProcesso);
    EXPECT_EQ(r.gravados.size(), 2);
    EXPECT_EQ(LeArquivo(fiscal), antes);
}

// This machine runs no systemd: the files are written all the same, nothing is
// started, and every command is left for the administrator.
TEST_F(Agendar, SemSystemdGravaEDeixaOsComandos)
{
    if (SystemdEmExecucao())
        GTEST_SKIP() << "systemd runs this machine";
    Config(TresBancos);
    int chamados = 0;
    const PlanoSystemd plano = PlanejaSystemd(AgendasDoArquivo(arquivo), unidades);
    const ResultadoSystemd r = AplicaPlanoSystemd(plano, SystemdEmExecucao(), [&](const PedidoProcesso&) {
        ++chamados;
        return ResultadoProcesso{};
    });
    EXPECT_FALSE(r.systemdAtivo);
    EXPECT_EQ(chamados, 0);
    EXPECT_EQ(r.pendentes, plano.comandos);
    EXPECT_TRUE(r.executados.isEmpty());
    EXPECT_TRUE(r.falhas.isEmpty());
    EXPECT_EQ(r.gravados.size(), 3);
}

// Where systemd runs, each command goes to systemctl in the plan's order; one
// that fails is a Falha with systemctl's words, and the rest still run.
// (systemctl itself cannot run here: the executor stands in for it.)
TEST_F(Agendar, ComandoQueFalhaNaoParaOsOutros)
{
    Config(TresBancos);
    QList<QStringList> vistos;
    const ResultadoSystemd r = Aplica(true, [&](const PedidoProcesso& p) {
        EXPECT_EQ(p.programa, QStringLiteral("systemctl"));
        vistos << p.argumentos;
        ResultadoProcesso feito;
        feito.codigo = p.argumentos.contains(QStringLiteral("vaultrun@FISCAL.timer")) ? 1 : 0;
        if (feito.codigo)
            feito.erros = "Failed to enable unit: Access denied\n";
        return feito;
    });
    EXPECT_EQ(vistos.size(), 5);
    EXPECT_EQ(r.executados.size(), 4);
    EXPECT_EQ(r.pendentes, (QList<QStringList>{{QStringLiteral("enable"), QStringLiteral("--now"),
                                                QStringLiteral("vaultrun@FISCAL.timer")}}));
    ASSERT_EQ(r.falhas.size(), 1);
    EXPECT_EQ(r.falhas[0].frase, QStringLiteral("systemctl enable --now vaultrun@FISCAL.timer terminou com o código 1."));
    EXPECT_EQ(r.falhas[0].original, QStringLiteral("Failed to enable unit: Access denied"));
}

// Which side applies: the template service in a units folder that runs this
// copy of the program (a file or, after `systemctl link`, a link to it), and
// nothing else, makes it systemd's.
TEST_F(Agendar, LadoDaInstalacao)
{
    const QString servico = unidades + QStringLiteral("/vaultrun@.service");
    const QByteArray doPacote = LeArquivo(programas + QStringLiteral("/vaultrun@.service"));
    ASSERT_FALSE(doPacote.isEmpty());
    QByteArray deOutraCopia = doPacote;
    deOutraCopia.replace(programas.toUtf8().replace("%", "%%"), "/opt/vaultrun");
    ASSERT_NE(deOutraCopia, doPacote);

    EXPECT_EQ(LadoDaInstalacao(programas, {unidades}), LadoAgendamento::Crontab) << "no template at all";
    ASSERT_TRUE(GravaArquivo(servico, deOutraCopia));
    EXPECT_EQ(LadoDaInstalacao(programas, {unidades}), LadoAgendamento::Crontab) << "another copy's template";
    ASSERT_TRUE(GravaArquivo(servico, doPacote));
    EXPECT_EQ(LadoDaInstalacao(programas, {unidades}), LadoAgendamento::Systemd);
    EXPECT_EQ(LadoDaInstalacao(programas + QLatin1Char('/'), {QStringLiteral("/nada"), unidades}), LadoAgendamento::Systemd);
    ASSERT_TRUE(QFile::remove(servico));
    ASSERT_TRUE(QFile::link(programas + QStringLiteral("/vaultrun@.service"), servico));
    EXPECT_EQ(LadoDaInstalacao(programas, {unidades}), LadoAgendamento::Systemd) << "systemctl link";
}

// The points' timers: one per database whose Incremental is above 0 (their
// commands: ComandosDoPlano), its drop-in read by systemd as the interval
// asked; none for a database whose points are off.
TEST_F(Agendar, TimersDosPontos)
{
    Config(ComPontos);
    PoeModelos();
    const PlanoSystemd plano = PlanejaSystemd(AgendasDoArquivo(arquivo), unidades);
    EXPECT_TRUE(plano.falhas.isEmpty());
    const ResultadoSystemd r = AplicaPlanoSystemd(plano, false, RodaProcesso);
    EXPECT_TRUE(r.falhas.isEmpty());
    EXPECT_EQ(r.gravados.size(), 7);
    EXPECT_FALSE(QFileInfo::exists(CaminhoDropInPontos(unidades, QStringLiteral("PDV"))));

    const bool temAnalyze = !QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty();
    const struct {
        const char* instancia;
        const char* normalizada;
    } casos[] = {
        {"Sistema", "*-*-* *:00/15:00"},
        {"FISCAL", "*-*-* 00/2:00:00"},
        {"RH", "*-*-* *:00/15:00"},
    };
    for (const auto& caso : casos) {
        const QString instancia = QString::fromLatin1(caso.instancia);
        SCOPED_TRACE(caso.instancia);
        const QString dropIn = CaminhoDropInPontos(unidades, instancia);
        EXPECT_EQ(dropIn, unidades + QStringLiteral("/vaultrun-ponto@") + instancia + QStringLiteral(".timer.d/horario.conf"));
        EXPECT_TRUE(r.gravados.contains(dropIn));
        const QStringList valores = ValoresOnCalendar(LeArquivo(dropIn));
        EXPECT_EQ(valores, QStringList{QString::fromLatin1(caso.normalizada)});
        if (!temAnalyze)
            continue;
        QByteArray saida;
        ASSERT_EQ(Executa(QStringLiteral("systemd-analyze"), QStringList{QStringLiteral("calendar")} + valores, &saida), 0)
            << saida.constData();
        EXPECT_TRUE(saida.contains(QByteArray("Normalized form: ") + caso.normalizada)) << saida.constData();
        // The instance as systemd would load it: template, drop-in and the
        // service it starts, which runs this install's program.
        EXPECT_EQ(Executa(QStringLiteral("systemd-analyze"),
                          {QStringLiteral("verify"), unidades + QLatin1Char('/') + TimerDePontosDaInstancia(instancia)}, &saida),
                  0)
            << saida.constData();
    }
    const QByteArray servico = LeArquivo(unidades + QStringLiteral("/vaultrun-ponto@.service"));
    EXPECT_TRUE(servico.contains("\nExecStart=\"" + programas.toUtf8().replace("%", "%%") + "/Vaultrun\" --incremental --banco %i\n"))
        << servico.constData();
    EXPECT_TRUE(servico.contains("\nWorkingDirectory=" + programas.toUtf8().replace("%", "%%") + "\n")) << servico.constData();
}

// Points turned off (Incremental 0, or the database gone from the file): the
// drop-in goes and the timer is disabled, the administrator's own file in its
// folder stays. A refused Incremental (an editor's 7) leaves that database's
// points' timer as it was and names it; its full runs' timer and every other
// database's go on, and the old single timer is still disabled (it makes no
// point).
TEST_F(Agendar, PontosDesligadosOuRecusados)
{
    Config(ComPontos);
    ASSERT_TRUE(Aplica().falhas.isEmpty());
    const QString sistema = CaminhoDropInPontos(unidades, QStringLiteral("Sistema"));
    const QString fiscal = CaminhoDropInPontos(unidades, QStringLiteral("FISCAL"));
    const QString rh = CaminhoDropInPontos(unidades, QStringLiteral("RH"));
    const QString doAdministrador = QFileInfo(rh).absolutePath() + QStringLiteral("/limite.conf");
    ASSERT_TRUE(GravaArquivo(doAdministrador, "[Timer]\nAccuracySec=1min\n"));
    const QByteArray deFiscal = LeArquivo(fiscal);

    // Sistema's points off (and so RH's, which inherits them); PDV gone.
    QByteArray desligado = ComPontos;
    desligado.replace("Incremental=15", "Incremental=0");
    desligado.replace("[Banco:PDV]\r\nOrigem=/dados/PDV.FDB\r\nIncremental=0\r\n", "");
    Config(desligado);
    PlanoSystemd plano = PlanejaSystemd(AgendasDoArquivo(arquivo), unidades);
    EXPECT_TRUE(plano.falhas.isEmpty());
    EXPECT_EQ(plano.remover, (QStringList{CaminhoDropIn(unidades, QStringLiteral("PDV")), rh, sistema}));
    EXPECT_EQ(plano.comandos.mid(4), Comandos({"disable vaultrun@PDV.timer", "enable vaultrun-ponto@FISCAL.timer",
                                               "disable vaultrun-ponto@RH.timer", "disable vaultrun-ponto@Sistema.timer",
                                               "disable vaultrun.timer"}));
    ResultadoSystemd r = AplicaPlanoSystemd(plano, false, RodaProcesso);
    EXPECT_TRUE(r.falhas.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(sistema));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(sistema).absolutePath()));
    EXPECT_FALSE(QFileInfo::exists(rh));
    EXPECT_TRUE(QFileInfo::exists(doAdministrador));
    EXPECT_EQ(LeArquivo(fiscal), deFiscal);

    // Off everywhere already: nothing of the points left to undo.
    plano = PlanejaSystemd(AgendasDoArquivo(arquivo), unidades);
    for (const QStringList& c : plano.comandos) {
        if (c.size() == 3 && c[2].startsWith(QStringLiteral("vaultrun-ponto@"))) {
            EXPECT_EQ(c[2], QStringLiteral("vaultrun-ponto@FISCAL.timer")) << c.join(QLatin1Char(' ')).toStdString();
        }
    }

    // FISCAL's interval broken by hand.
    QByteArray quebrado = desligado;
    quebrado.replace("Incremental=120", "Incremental=7");
    Config(quebrado);
    plano = PlanejaSystemd(AgendasDoArquivo(arquivo), unidades);
    ASSERT_EQ(plano.falhas.size(), 1);
    EXPECT_TRUE(plano.falhas[0].frase.startsWith(QStringLiteral("Base FISCAL: Pontos de recuperação a cada 7 minutos")))
        << plano.falhas[0].frase.toStdString();
    EXPECT_TRUE(plano.remover.isEmpty());
    EXPECT_EQ(plano.comandos, Comandos({"daemon-reload", "enable vaultrun@Sistema.timer", "enable vaultrun@FISCAL.timer",
                                        "enable vaultrun@RH.timer", "disable vaultrun.timer"}));
    r = AplicaPlanoSystemd(plano, false, RodaProcesso);
    EXPECT_EQ(LeArquivo(fiscal), deFiscal);
    EXPECT_EQ(r.gravados.size(), 3);
}

// The installed Zozedad, with no display, in its folder.
struct Saidas {
    int codigo = -1;
    QString saida;
    QString erros;
};

Saidas Zozedad(const QString& pasta, const QStringList& argumentos, const QByteArray& entrada = {},
               const QString& unidades = {})
{
    QProcessEnvironment amb = Instalacao::AmbienteSemDisplay();
    amb.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (!unidades.isEmpty())
        amb.insert(QStringLiteral("VAULTRUN_PASTA_SYSTEMD"), unidades);
    QProcess p;
    p.setProcessEnvironment(amb);
    p.setWorkingDirectory(pasta);
    p.start(pasta + QStringLiteral("/Zozedad"), argumentos);
    Saidas s;
    if (!p.waitForStarted(-1))
        return s;
    p.write(entrada);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return s;
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.saida = QString::fromUtf8(p.readAllStandardOutput());
    s.erros = QString::fromUtf8(p.readAllStandardError());
    return s;
}

// The installed Vaultrun as a crontab line names it: quoted for the shell, its
// '%' escaped for cron.
QString VaultrunNoCrontab(const QString& programas)
{
    QString vaultrun =
        QStringLiteral("'") + QString(programas).replace(QStringLiteral("'"), QStringLiteral("'\\''")) + QStringLiteral("/Vaultrun'");
    return vaultrun.replace(QLatin1Char('%'), QStringLiteral("\\%"));
}

// A hand install: the lines for root's crontab, the program's path quoted, and
// each database's next run.
TEST_F(Agendar, ZozedadAgendarNaInstalacaoManual)
{
    Config(TresBancos);
    const Saidas s = Zozedad(programas, {QStringLiteral("--agendar")});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    const QString vaultrun = VaultrunNoCrontab(programas);
    QString esperado = QStringLiteral("Instalação manual: acrescente estas linhas ao crontab do root (crontab -e):\n");
    for (const char* linha : {"30 2 * * * %1 --sem-janela --banco Sistema", "30 12 * * * %1 --sem-janela --banco Sistema",
                              "5 3 * * * %1 --sem-janela --banco FISCAL", "30 2 * * * %1 --sem-janela --banco PDV",
                              "30 12 * * * %1 --sem-janela --banco PDV"})
        esperado += QStringLiteral("  ") + QString::fromLatin1(linha).arg(vaultrun) + QLatin1Char('\n');
    EXPECT_TRUE(s.saida.startsWith(esperado)) << s.saida.toStdString();
    EXPECT_TRUE(SegueMolde(s.saida, esperado + QStringLiteral("Base Sistema: próxima execução em *\n"
                                                              "Base FISCAL: próxima execução em * 03:05\n"
                                                              "Base PDV: próxima execução em *\n")))
        << s.saida.toStdString();
    // Nothing was written for systemd.
    EXPECT_FALSE(QFileInfo::exists(CaminhoDropIn(programas, QStringLiteral("Sistema"))));
}

// A package install (its template service in a units folder, running from
// this folder), on a machine without systemd: the drop-ins are written, the
// commands left to run are told, exit code 1.
TEST_F(Agendar, ZozedadAgendarNoPacoteSemSystemd)
{
    if (SystemdEmExecucao())
        GTEST_SKIP() << "systemd runs this machine";
    Config(TresBancos);
    PoeModelos();
    const Saidas s = Zozedad(programas, {QStringLiteral("--agendar")}, {}, unidades);
    EXPECT_EQ(s.codigo, 1) << s.saida.toStdString() << s.erros.toStdString();
    for (const char* instancia : {"Sistema", "FISCAL", "PDV"}) {
        const QString dropIn = CaminhoDropIn(unidades, QString::fromLatin1(instancia));
        EXPECT_TRUE(QFileInfo::exists(dropIn));
        EXPECT_TRUE(s.saida.contains(QStringLiteral("Gravado: ") + dropIn + QLatin1Char('\n'))) << s.saida.toStdString();
    }
    EXPECT_TRUE(s.saida.contains(QStringLiteral("O systemd não está em execução nesta máquina")));
    EXPECT_TRUE(s.saida.contains(QStringLiteral("\n  systemctl daemon-reload\n  systemctl enable --now vaultrun@Sistema.timer\n")))
        << s.saida.toStdString();
    EXPECT_TRUE(s.saida.contains(QStringLiteral("Base FISCAL: próxima execução em "))) << s.saida.toStdString();
    EXPECT_FALSE(s.saida.contains(QStringLiteral("crontab")));
}

// A hand install with points: their crontab lines after the full runs', and
// how often each database makes them.
TEST_F(Agendar, ZozedadAgendarPontosNaInstalacaoManual)
{
    Config(ComPontos);
    const Saidas s = Zozedad(programas, {QStringLiteral("--agendar")});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    const QString vaultrun = VaultrunNoCrontab(programas);
    QString esperado;
    for (const char* linha : {"30 2 * * * %1 --sem-janela --banco RH", "*/15 * * * * %1 --sem-janela --incremental --banco Sistema",
                              "0 */2 * * * %1 --sem-janela --incremental --banco FISCAL",
                              "*/15 * * * * %1 --sem-janela --incremental --banco RH"})
        esperado += QStringLiteral("  ") + QString::fromLatin1(linha).arg(vaultrun) + QLatin1Char('\n');
    EXPECT_TRUE(s.saida.contains(esperado)) << s.saida.toStdString();
    EXPECT_FALSE(s.saida.contains(QStringLiteral("--incremental --banco PDV"))) << s.saida.toStdString();
    EXPECT_TRUE(s.saida.endsWith(QStringLiteral("Base Sistema: pontos de recuperação a cada 15 minutos\n"
                                                "Base FISCAL: pontos de recuperação a cada 120 minutos\n"
                                                "Base RH: pontos de recuperação a cada 15 minutos\n")))
        << s.saida.toStdString();
}

// --definir refuses a value by its key's own rule, naming what is wrong; the
// file is left as it was.
TEST_F(Agendar, DefinirRecusaAgendaErrada)
{
    const struct {
        const char* chave;
        QByteArray valor;
        const char* frase;
    } casos[] = {
        {"Horario", "02:30,25:00\n", "Detalhes: Horário: \"25:00\" não é um horário entre 00:00 e 23:59"},
        {"Incremental", "7\n", "Detalhes: Pontos de recuperação a cada 7 minutos não cabem no relógio: use 0 (desligado) "
                               "ou 5, 6, 10, 12, 15, 20, 30, 60, 120, 180, 240, 360, 480, 720 ou 1440 minutos."},
        {"Incremental", "90\n", "Detalhes: Pontos de recuperação a cada 90 minutos"},
        {"ManterPontos", "-1\n", "ManterPontos: \"-1\" é negativo; use 0 ou mais."},
    };
    Config(TresBancos);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.chave);
        const Saidas s = Zozedad(programas, {QStringLiteral("--definir"), QString::fromLatin1(caso.chave)}, caso.valor);
        EXPECT_EQ(s.codigo, 1);
        EXPECT_TRUE(s.erros.contains(QString::fromUtf8(caso.frase))) << s.erros.toStdString();
        EXPECT_EQ(LeArquivo(arquivo), TresBancos);
    }
}

// The counts of the points edited into no count, or typed as one: --definir
// refuses each with the sentence naming its key and writes nothing; --mostrar
// shows the text the file holds; --verificar names it; --agendar leaves that database's points undone and says
// why (a hand install: its crontab lines lack that database's points line),
// never taking the text for 0, points off.
TEST_F(Agendar, ContagensRecusadasPorDefinirVerificarEAgendar)
{
    const struct {
        QByteArray valor;
        const char* frase;  // after "<key>: "
    } valores[] = {
        {"abc", "\"abc\" não é um número inteiro."},
        {"", "o valor está vazio; dê um número inteiro, 0 ou mais."},
        {"99999999999", "\"99999999999\" é grande demais para um número inteiro."},
        {"0x3c", "\"0x3c\" está em hexadecimal; escreva o número só com os algarismos de 0 a 9."},
        {"-5", "\"-5\" é negativo; use 0 ou mais."},
    };
    for (const char* nome : {"Incremental", "ManterPontos"})
        for (const auto& v : valores) {
            const QByteArray chave(nome);
            SCOPED_TRACE((chave + "=" + v.valor).constData());
            const QString frase = QString::fromUtf8(chave + ": " + v.frase);

            Config(ComPontos);
            const Saidas definir = Zozedad(programas, {QStringLiteral("--definir"), QString::fromLatin1(chave)}, v.valor + "\n");
            EXPECT_EQ(definir.codigo, 1) << definir.saida.toStdString();
            EXPECT_TRUE(definir.erros.startsWith(frase)) << definir.erros.toStdString();
            EXPECT_EQ(LeArquivo(arquivo), ComPontos);

            // The value edited by hand into Sistema (and so RH, which inherits it).
            QByteArray editado = ComPontos;
            editado.replace("Horario=02:30\r\n", "Horario=02:30\r\n" + chave + "=" + v.valor + "\r\n");
            if (chave == "Incremental")
                editado.replace("Incremental=15\r\n", "");
            Config(editado);
            // Shown as the file holds it, not as the default its field was left with.
            const Saidas mostrar = Zozedad(programas, {QStringLiteral("--mostrar")});
            EXPECT_TRUE(mostrar.saida.contains(QLatin1Char('\n') + QString::fromUtf8(chave + "=" + v.valor) + QLatin1Char('\n')))
                << mostrar.saida.toStdString();
            const Saidas verificar = Zozedad(programas, {QStringLiteral("--verificar")});
            EXPECT_EQ(verificar.codigo, 1);
            EXPECT_TRUE(verificar.saida.contains(QStringLiteral("Detalhes: ") + frase)) << verificar.saida.toStdString();

            const Saidas agendar = Zozedad(programas, {QStringLiteral("--agendar")});
            const QString tudo = agendar.saida + agendar.erros;
            if (chave == "Incremental") {
                EXPECT_EQ(agendar.codigo, 1) << tudo.toStdString();
                EXPECT_TRUE(tudo.contains(QStringLiteral("Base Sistema: ") + frase)) << tudo.toStdString();
                EXPECT_TRUE(tudo.contains(QStringLiteral("Base RH: ") + frase)) << tudo.toStdString();
                EXPECT_FALSE(tudo.contains(QStringLiteral("--incremental --banco Sistema"))) << tudo.toStdString();
                EXPECT_TRUE(tudo.contains(QStringLiteral("--incremental --banco FISCAL"))) << tudo.toStdString();
            } else {
                // The schedule does not read it; the run refuses it.
                EXPECT_EQ(agendar.codigo, 0) << tudo.toStdString();
            }
            EXPECT_EQ(LeArquivo(arquivo), editado) << "nothing written";
        }
}

}  // namespace
