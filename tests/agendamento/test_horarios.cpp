// Horario's and Incremental's rules as the settings check them, the crontab
// lines a hand install is given (run through the shell the way cron runs them),
// the points' calendar as systemd counts it, and systemd-analyze's answer read
// back into a date.
#include "agendamento/Crontab.h"
#include "agendamento/Horarios.h"
#include "agendamento/IntervaloPontos.h"
#include "agendamento/ProximaExecucao.h"
#include "agendamento/UnidadesSystemd.h"
#include "apoio/Arquivos.h"
#include "apoio/Processos.h"
#include "apoio/Texto.h"
#include "core/Validacao.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// --- The rule: what --definir Horario and the window's save accept ---

TEST(Horario, RegraDaChave)
{
    const struct {
        const char* valor;
        const char* horarios;  // accepted: as the timers write them; nullptr: refused
        const char* trecho;    // refused: the part the sentence must name
    } casos[] = {
        {"02:30", "02:30", nullptr},
        {"2:30", "02:30", nullptr},
        {" 02:30 , 12:30 ", "02:30,12:30", nullptr},
        {"00:00,23:59", "00:00,23:59", nullptr},
        {"12:30,02:30", "12:30,02:30", nullptr},
        {"", nullptr, "informe ao menos um horário"},
        {"   ", nullptr, "informe ao menos um horário"},
        {"24:00", nullptr, "\"24:00\""},
        {"02:60", nullptr, "\"02:60\""},
        {"02:30,2:3", nullptr, "\"2:3\""},
        {"0230", nullptr, "\"0230\""},
        {"02:30:00", nullptr, "\"02:30:00\""},
        {"-1:30", nullptr, "\"-1:30\""},
        {"02h30", nullptr, "\"02h30\""},
        {"02:30;12:30", nullptr, "\"02:30;12:30\""},
        {"02:30,,12:30", nullptr, "vírgula sem horário"},
        {"02:30,", nullptr, "vírgula sem horário"},
        {"02:30,2:30", nullptr, "02:30 aparece mais de uma vez"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor);
        // Each row goes through both the parser and the settings check, so the two must agree on
        // every value they accept or refuse.
        const Resultado<QList<QTime>> lidos = LeHorarios(QString::fromUtf8(caso.valor));
        Configuracao c;
        c.Horario = QString::fromUtf8(caso.valor);
        const std::optional<FalhaValidacao> falha = ValidaChave(c, QLatin1StringView("Horario"));
        if (caso.horarios) {
            // The streamed text after a gtest assertion is built only when it fails, so
            // `lidos.falha()` is reached only when parsing failed.
            ASSERT_TRUE(lidos) << lidos.falha().texto().toStdString();
            // The accepted form is zero-padded and trimmed, with the given order kept: "2:30"
            // becomes "02:30", and "12:30,02:30" stays in that order.
            EXPECT_EQ(TextoDosHorarios(*lidos), QString::fromUtf8(caso.horarios));
            // The message is streamed only on failure, which is exactly when `falha` holds a
            // value, so the dereference is never reached on an empty optional.
            EXPECT_FALSE(falha.has_value()) << falha->mensagem.toStdString();
            continue;
        }
        // A refused value must be refused by the parser and by ValidaChave alike. Duplicates are
        // judged after padding, so "02:30,2:30" names 02:30.
        ASSERT_FALSE(lidos);
        ASSERT_TRUE(falha.has_value());
        EXPECT_STREQ(falha->chave, "Horario");
        EXPECT_EQ(falha->aba, AbaConfiguracao::Detalhes);
        // The sentence opens with the tab and the key's label, then names the offending piece. For
        // a malformed time that piece is the whole entry in quotes, e.g. "\"02:60\"".
        EXPECT_TRUE(falha->mensagem.startsWith(QStringLiteral("Detalhes: Horário: "))) << falha->mensagem.toStdString();
        EXPECT_TRUE(falha->mensagem.contains(QString::fromUtf8(caso.trecho))) << falha->mensagem.toStdString();
    }
}

// Every interval a calendar keeps, and nothing else: what --definir Incremental
// and the window's save accept. The refusal names the value and what is taken.
TEST(Incremental, RegraDaChave)
{
    // Each listed value below 60 divides 60, and each above is a whole number of hours that
    // divides 24. 0 switches the points off. Divisors of 60 below 5 are not listed, so they must
    // be refused.
    const QList<int> aceitos{0, 5, 6, 10, 12, 15, 20, 30, 60, 120, 180, 240, 360, 480, 720, 1440};
    // The sweep runs from -61 to 3000, so it covers negatives, every minute up to a day, and
    // values past 1440 that are multiples of accepted ones (e.g. 2880).
    for (int minutos = -61; minutos <= 3000; ++minutos) {
        SCOPED_TRACE(minutos);
        const Resultado<int> lido = LeIntervaloPontos(minutos);
        Configuracao c;
        c.Incremental = minutos;
        const std::optional<FalhaValidacao> falha = ValidaChave(c, QLatin1StringView("Incremental"));
        if (aceitos.contains(minutos)) {
            ASSERT_TRUE(lido) << lido.falha().texto().toStdString();
            EXPECT_EQ(*lido, minutos);
            EXPECT_FALSE(falha.has_value()) << falha->mensagem.toStdString();
            continue;
        }
        ASSERT_FALSE(lido);
        ASSERT_TRUE(falha.has_value());
        EXPECT_STREQ(falha->chave, "Incremental");
        EXPECT_EQ(falha->aba, AbaConfiguracao::Detalhes);
        // The whole refusal is compared word for word, with the refused value put in through
        // arg(), e.g. 7 gives "a cada 7 minutos".
        EXPECT_EQ(falha->mensagem, QStringLiteral("Detalhes: Pontos de recuperação a cada %1 minutos não cabem no relógio: "
                                                  "use 0 (desligado) ou 5, 6, 10, 12, 15, 20, 30, 60, 120, 180, 240, "
                                                  "360, 480, 720 ou 1440 minutos.")
                                       .arg(minutos));
    }
}

TEST(ManterPontos, NaoNegativo)
{
    for (const int horas : {-48, -1, 0, 1, 48, 100000}) {
        SCOPED_TRACE(horas);
        Configuracao c;
        c.ManterPontos = horas;
        const std::optional<FalhaValidacao> falha = ValidaChave(c, QLatin1StringView("ManterPontos"));
        // Only negative hours are refused. 0 and any large count pass.
        EXPECT_EQ(falha.has_value(), horas < 0);
        if (falha) {
            EXPECT_STREQ(falha->chave, "ManterPontos");
            EXPECT_TRUE(falha->mensagem.contains(QStringLiteral("não podem ser negativas; 0: manter todos")))
                << falha->mensagem.toStdString();
        }
    }
}

// --- The crontab lines ---

AgendaDoBanco Agenda(const char* banco, QList<QTime> horarios, int pontos = 0)
{
    const QString nome = QString::fromUtf8(banco);
    // The two optional slots are left empty, so the agenda carries no refusal of its own. `pontos`
    // defaults to 0, which makes no points line.
    return AgendaDoBanco{nome, InstanciaDoBanco(nome), std::move(horarios), std::nullopt, pontos, std::nullopt};
}

// What cron makes of a line's command: the text after the five time fields, a
// "\%" turned into '%', and the command ending at the first other '%'
// (crontab(5)); then it hands it to /bin/sh -c.
QString ComandoDoCron(const QString& linha)
{
    // Each section() call drops everything up to the first space. Five calls remove the five time
    // fields: "30 2 * * * 'x' --banco A" leaves "'x' --banco A". Runs of spaces would count as
    // empty fields, and the lines tested use single spaces.
    QString resto = linha;
    for (int campo = 0; campo < 5; ++campo)
        resto = resto.section(QLatin1Char(' '), 1);
    QString comando;
    // A backslash before '%' yields a literal '%' and skips both characters. A bare '%' ends the
    // command. Any other backslash is copied as it is. Example: "a\%b%c" gives "a%b".
    for (qsizetype i = 0; i < resto.size(); ++i) {
        if (resto[i] == QLatin1Char('\\') && i + 1 < resto.size() && resto[i + 1] == QLatin1Char('%')) {
            comando += QLatin1Char('%');
            ++i;
        } else if (resto[i] == QLatin1Char('%')) {
            break;
        } else {
            comando += resto[i];
        }
    }
    return comando;
}

TEST(Crontab, UmaLinhaPorBancoEHorario)
{
    // The unnamed database is written as "Sistema". Its lines come in the order of its times, then
    // FISCAL's. A minute is written without padding, so 12:05 becomes "5 12". The program path is
    // single-quoted.
    const LinhasCrontab r = LinhasDoCrontab({Agenda("", {QTime(2, 30), QTime(12, 5)}), Agenda("FISCAL", {QTime(0, 0)})},
                                            QStringLiteral("/opt/vaultrun/Vaultrun"));
    EXPECT_TRUE(r.falhas.isEmpty());
    EXPECT_EQ(r.linhas, (QStringList{QStringLiteral("30 2 * * * '/opt/vaultrun/Vaultrun' --sem-janela --banco Sistema"),
                                     QStringLiteral("5 12 * * * '/opt/vaultrun/Vaultrun' --sem-janela --banco Sistema"),
                                     QStringLiteral("0 0 * * * '/opt/vaultrun/Vaultrun' --sem-janela --banco FISCAL")}));
}

// A folder whose name the shell and cron would each misread unquoted: the line,
// run as cron runs it, starts that very program with the database's name.
TEST(Crontab, CaminhoComBrancosAspasEPorcentoChegaInteiro)
{
    QTemporaryDir dir;
    // The folder name mixes spaces, both quote kinds, '%', a `$` variable, a backslash, ';' and
    // backticks. These are things the shell or cron would act on if the path reached them
    // unquoted.
    const QString pasta = PastaTeste(dir, QStringLiteral("Vault run 'a' \"b\" 100% $HOME \\x ;`id`"));
    const QString programa = pasta + QStringLiteral("/Vaultrun");
    const QString registro = dir.filePath(QStringLiteral("argumentos"));
    ASSERT_TRUE(GravaArquivo(programa, "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"$REGISTRO\"\n"));
    ASSERT_TRUE(QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // A 15-minute interval adds a points line after the full-run line, so two lines are expected.
    const LinhasCrontab r = LinhasDoCrontab({Agenda("pdv-1", {QTime(23, 59)}, 15)}, programa);
    ASSERT_TRUE(r.falhas.isEmpty());
    ASSERT_EQ(r.linhas.size(), 2);
    EXPECT_TRUE(r.linhas[0].startsWith(QStringLiteral("59 23 * * * '"))) << r.linhas[0].toStdString();
    EXPECT_TRUE(r.linhas[1].startsWith(QStringLiteral("*/15 * * * * '"))) << r.linhas[1].toStdString();

    // REGISTRO is passed through the environment so the script knows where to write, without
    // touching the command line under test.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("REGISTRO"), registro);
    // The expected text starts with "\n" because the program's own path, printed from $0, is the
    // first line and is prepended in the comparison.
    const struct {
        const char* caso;
        QString argumentos;
    } casos[] = {
        {"the full run", QStringLiteral("\n--sem-janela\n--banco\npdv-1\n")},
        {"the recovery points", QStringLiteral("\n--sem-janela\n--incremental\n--banco\npdv-1\n")},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(casos[i].caso);
        QByteArray saida;
        // The command is extracted as cron would and run through /bin/sh -c. A zero exit shows the
        // quoted path found the program.
        ASSERT_EQ(Executa(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), ComandoDoCron(r.linhas[i])}, &saida, {}, ambiente), 0)
            << saida.constData();
        EXPECT_EQ(QString::fromUtf8(LeArquivo(registro)), programa + casos[i].argumentos);
    }
}

// Each database's points after every full run's line; a refused Incremental
// leaves that database's points out (its full runs stay) and is named.
TEST(Crontab, LinhasDosPontos)
{
    AgendaDoBanco recusada = Agenda("ERP", {QTime(1, 0)});
    // ERP refuses only its points. Its full run at 01:00 must still appear below.
    recusada.recusaPontos = Falha{QStringLiteral("Base ERP: Pontos de recuperação a cada 7 minutos ..."), {}, {}, TipoFalha::Comum};
    const LinhasCrontab r = LinhasDoCrontab({Agenda("", {QTime(2, 30)}, 60), recusada, Agenda("FISCAL", {QTime(3, 5)}, 120),
                                             Agenda("PDV", {QTime(4, 0)}, 0)},
                                            QStringLiteral("/x/Vaultrun"));
    // All full-run lines come first, in the order of the databases given, followed by the points
    // lines in that same order.
    EXPECT_EQ(r.linhas, (QStringList{QStringLiteral("30 2 * * * '/x/Vaultrun' --sem-janela --banco Sistema"),
                                     QStringLiteral("0 1 * * * '/x/Vaultrun' --sem-janela --banco ERP"),
                                     QStringLiteral("5 3 * * * '/x/Vaultrun' --sem-janela --banco FISCAL"),
                                     QStringLiteral("0 4 * * * '/x/Vaultrun' --sem-janela --banco PDV"),
                                     QStringLiteral("0 * * * * '/x/Vaultrun' --sem-janela --incremental --banco Sistema"),
                                     QStringLiteral("0 */2 * * * '/x/Vaultrun' --sem-janela --incremental --banco FISCAL")}));
    ASSERT_EQ(r.falhas.size(), 1);
    // The refusal is passed through unchanged, equal to the Falha that was set.
    EXPECT_EQ(r.falhas[0], *recusada.recusaPontos);
}

// The five time fields of every interval taken, as cron reads them: minutes
// stepped from 0 within each hour, or hours stepped from midnight at minute 0.
TEST(Crontab, CamposDosPontos)
{
    for (const int minutos : IntervalosDePontos()) {
        SCOPED_TRACE(minutos);
        const QStringList campos = CamposCronDosPontos(minutos).split(QLatin1Char(' '));
        ASSERT_EQ(campos.size(), 5);
        EXPECT_EQ(campos.mid(2), (QStringList{QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*")}));
        if (minutos < 60) {
            EXPECT_EQ(campos[0], QStringLiteral("*/%1").arg(minutos));
            EXPECT_EQ(campos[1], QStringLiteral("*"));
        } else {
            EXPECT_EQ(campos[0], QStringLiteral("0"));
            EXPECT_EQ(campos[1], minutos == 60 ? QStringLiteral("*")
                                 : minutos == 1440 ? QStringLiteral("0")
                                                   : QStringLiteral("*/%1").arg(minutos / 60));
        }
    }
    EXPECT_EQ(CamposCronDosPontos(15), QStringLiteral("*/15 * * * *"));
    EXPECT_EQ(CamposCronDosPontos(120), QStringLiteral("0 */2 * * *"));
}

TEST(Crontab, RecusasFicamDeFora)
{
    AgendaDoBanco recusada = Agenda("ERP", {});
    // A refused database, here with no times at all, yields no line. Its Falha is reported
    // instead.
    recusada.recusa = Falha{QStringLiteral("Base ERP: Horário: ..."), {}, {}, TipoFalha::Comum};
    const LinhasCrontab r = LinhasDoCrontab({recusada, Agenda("", {QTime(2, 30)})}, QStringLiteral("/x/Vaultrun"));
    EXPECT_EQ(r.linhas, QStringList{QStringLiteral("30 2 * * * '/x/Vaultrun' --sem-janela --banco Sistema")});
    ASSERT_EQ(r.falhas.size(), 1);
    EXPECT_EQ(r.falhas[0], *recusada.recusa);

    // A line end would split the line in two: nothing is made.
    const LinhasCrontab quebrado = LinhasDoCrontab({Agenda("", {QTime(2, 30)})}, QStringLiteral("/x\ny/Vaultrun"));
    // The line-end case produces no lines even for the database that would otherwise have one.
    EXPECT_TRUE(quebrado.linhas.isEmpty());
    ASSERT_EQ(quebrado.falhas.size(), 1);
    EXPECT_TRUE(quebrado.falhas[0].frase.contains(QStringLiteral("quebra de linha")));
}

// --- The next run ---

QByteArray Analisa(const QStringList& expressoes, const QString& fuso)
{
    PedidoProcesso pedido;
    pedido.programa = QStringLiteral("systemd-analyze");
    // One iteration is enough because only the next elapse is read. TZ sets the zone that
    // systemd-analyze prints in.
    pedido.argumentos = QStringList{QStringLiteral("calendar"), QStringLiteral("--iterations=1")} + expressoes;
    pedido.ambiente.insert(QStringLiteral("TZ"), fuso);
    pedido.leSaida = true;
    const ResultadoProcesso r = RodaProcesso(pedido);
    // EXPECT_EQ does not stop the test on a nonzero exit, so the output is still returned and the
    // parser's own assertions report what went wrong.
    EXPECT_EQ(r.codigo, 0);
    return r.saida;
}

class ProximaExecucaoTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP inside SetUp skips the test body, so every test of this fixture is skipped
        // where the tool is missing.
        if (QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty())
            GTEST_SKIP() << "systemd-analyze is not available here";
    }
};

// systemd-analyze's own answer in a zone that is not UTC (São Paulo, UTC-3
// all year) and in UTC: the same instant read from either form of the answer.
TEST_F(ProximaExecucaoTeste, LeAsDuasFormasDaResposta)
{
    for (const char* fuso : {"America/Sao_Paulo", "UTC"}) {
        SCOPED_TRACE(fuso);
        const QByteArray saida = Analisa({QStringLiteral("*-*-* 02:30:00")}, QString::fromLatin1(fuso));
        const Resultado<QDateTime> lida = LeProximaExecucao(saida);
        ASSERT_TRUE(lida) << saida.constData();
        EXPECT_EQ(lida->timeSpec(), Qt::UTC);
        // The result is always read as UTC. 02:30 in São Paulo (UTC-3) is 05:30 UTC, while in UTC
        // it stays 02:30.
        EXPECT_EQ(lida->time(), qstrcmp(fuso, "UTC") == 0 ? QTime(2, 30) : QTime(5, 30)) << saida.constData();
        const QDateTime agora = QDateTime::currentDateTimeUtc();
        EXPECT_GT(*lida, agora);
        // A daily time's next run falls within the coming 24 hours.
        EXPECT_LE(*lida, agora.addDays(1));
    }
}

// Several times: the earliest is the next run, whatever the order given.
TEST_F(ProximaExecucaoTeste, AMaisCedoDeVariosHorarios)
{
    const QDateTime agora = QDateTime::currentDateTime();
    // Both times are ahead of now, by 2 and 5 hours. They wrap past midnight with addSecs, but the
    // 2-hour one is still the earlier next run. Seconds are dropped when the QTime is built.
    const QTime logo = agora.time().addSecs(2 * 60 * 60);
    const QTime depois = agora.time().addSecs(5 * 60 * 60);
    const Resultado<QDateTime> proxima = ProximaExecucao({QTime(depois.hour(), depois.minute()),
                                                          QTime(logo.hour(), logo.minute())},
                                                         RodaProcesso);
    ASSERT_TRUE(proxima) << proxima.falha().texto().toStdString();
    EXPECT_EQ(proxima->toLocalTime().time(), QTime(logo.hour(), logo.minute()));
}

// Every interval taken, as systemd's calendar counts it: accepted, and its
// runs fall every `minutos` minutes, counted from midnight (so a day's points
// stand at the same minutes whatever the day).
TEST_F(ProximaExecucaoTeste, CalendarioDosPontos)
{
    for (const int minutos : IntervalosDePontos()) {
        const QString expressao = ExpressaoCalendarioPontos(minutos);
        SCOPED_TRACE(expressao.toStdString());
        PedidoProcesso pedido;
        pedido.programa = QStringLiteral("systemd-analyze");
        pedido.argumentos = {QStringLiteral("calendar"), QStringLiteral("--iterations=3"), expressao};
        pedido.ambiente.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        // The C locale keeps the "Next elapse" and "Iter. #n" labels in English so the regular
        // expression finds them. TZ=UTC keeps any daylight shift out of the gaps.
        pedido.ambiente.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        pedido.leSaida = true;
        pedido.leErros = true;
        const ResultadoProcesso r = RodaProcesso(pedido);
        ASSERT_EQ(r.codigo, 0) << r.erros.constData();
        QList<QDateTime> vezes;
        // The pattern skips the weekday and captures the date and time before the "UTC" label,
        // read back with the yyyy-MM-dd HH:mm:ss format.
        static const QRegularExpression forma(QStringLiteral("(?:Next elapse|Iter\\. #\\d+): \\S+ (\\S+ \\S+) UTC"));
        for (auto it = forma.globalMatch(QString::fromUtf8(r.saida)); it.hasNext();)
            vezes << QDateTime::fromString(it.next().captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ASSERT_EQ(vezes.size(), 3) << r.saida.constData();
        for (const QDateTime& vez : vezes) {
            EXPECT_EQ(vez.time().second(), 0);
            // Minutes since midnight must be a multiple of the interval. For 360, a run at 18:00
            // gives 1080, and 1080 % 360 = 0.
            EXPECT_EQ((vez.time().hour() * 60 + vez.time().minute()) % minutos, 0) << vez.toString().toStdString();
        }
        // Consecutive runs must be exactly one interval apart, e.g. 1440 minutes gives 86400
        // seconds.
        EXPECT_EQ(vezes[0].secsTo(vezes[1]), minutos * 60);
        EXPECT_EQ(vezes[1].secsTo(vezes[2]), minutos * 60);
    }
}

TEST(ProximaExecucao, RespostaSemDataEhFalha)
{
    // The three outputs are no output, a "never" elapse, and an elapse given only in a -03 zone.
    // Each must fail with the same sentence.
    for (const QByteArray& saida : {QByteArray(), QByteArray("Normalized form: *-*-* 02:30:00\n    Next elapse: never\n"),
                                    QByteArray("    Next elapse: Mon 2026-12-14 02:30:00 -03\n")}) {
        const Resultado<QDateTime> lida = LeProximaExecucao(saida);
        ASSERT_FALSE(lida) << saida.constData();
        EXPECT_EQ(lida.falha().frase, QStringLiteral("Não foi possível calcular a próxima execução com o systemd-analyze."));
    }
}

}  // namespace
