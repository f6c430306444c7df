// The history: the run log read back as the runner writes it (its lines made by
// the runner's own code), the last success and its 26-hour rule, the latest run
// when it failed, the database's archives picked out of a backups' folder with
// their sudden drops in size, and the window that shows them.
#include "Desfecho.h"
#include "Execucao.h"
#include "TravaExecucao.h"
#include "Un_Historico.h"
#include "Un_Principal.h"
#include "apoio/Arquivos.h"
#include "apoio/Formatos.h"
#include "apoio/Processos.h"
#include "core/Historico.h"
#include "janelas/TFilenameEdit.h"
#include "plataforma/DataHora.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <memory>
#include <optional>

namespace {

const QDateTime Dia(int dia, int hora, int minuto = 0, int segundo = 0, int mes = 12)
{
    return QDateTime(QDate(2026, mes, dia), QTime(hora, minuto, segundo));
}

// The run log line the runner writes for an outcome, with its CR LF.
QByteArray Linha(const QDateTime& momento, const Desfecho& d)
{
    return LinhaDoRegistro(momento, QString(), TextoResultado(d)).toUtf8() + "\r\n";
}

Desfecho Sucesso(const QDateTime& inicio)
{
    Desfecho d;
    d.inicio = inicio;
    return d;
}

Desfecho Falha(const QString& mensagem)
{
    Desfecho d;
    d.falhaEm(TipoDesfecho::Backup, ::Falha{mensagem});
    return d;
}

using HistoricoLinha = ComFormatos;

// Each shape of line the runner writes, read back; then lines it never writes.
TEST_F(HistoricoLinha, LeAsLinhasDoRunner)
{
    Desfecho interrompida;
    interrompida.inicio = Dia(12, 23, 59);
    interrompida.falhaEm(TipoDesfecho::Interrompida, ::Falha{TextoExecucaoInterrompida(interrompida.inicio)});
    Desfecho copiaFalhou = Sucesso(Dia(12, 1));
    copiaFalhou.copias = {CopiaRecusada(QStringLiteral("FTP"), ::Falha{QStringLiteral("550 sem\r\nespaço")})};
    Desfecho comCopias = Sucesso(Dia(12, 1, 30));
    comCopias.copias = {{QStringLiteral("FTP"), std::nullopt, QStringLiteral("FTP OK")}};
    comCopias.avisos = {{TipoAviso::Monitor, ::Falha{QStringLiteral("OK")}}};

    const struct {
        QDateTime momento;
        Desfecho desfecho;
        ResultadoRegistro resultado;
        QString texto;
    } casos[] = {
        {Dia(12, 2, 0, 5), comCopias, ResultadoRegistro::Ok,
         QStringLiteral("Executado com sucesso; FTP OK; iniciado 12/12/2026 01:30:00; Monitor: OK")},
        {Dia(13, 0), Sucesso(Dia(12, 23)), ResultadoRegistro::Ok,  // midnight: the date alone
         QStringLiteral("Executado com sucesso; iniciado 12/12/2026 23:00:00")},
        {Dia(13, 2), Falha(QStringLiteral("Necessário informar pasta de destino.")), ResultadoRegistro::Falha,
         QStringLiteral("Necessário informar pasta de destino.")},
        {Dia(14, 2, 0, 1), interrompida, ResultadoRegistro::Falha,
         QStringLiteral("Execução interrompida; iniciada 12/12/2026 23:59:00")},
        // Control characters stay as the visible escapes the runner wrote.
        {Dia(15, 2), copiaFalhou, ResultadoRegistro::Falha, QStringLiteral("Local OK; FTP: 550 sem\\x0D\\x0Aespaço")},
    };
    for (const auto& c : casos) {
        const QString linha = QString::fromUtf8(Linha(c.momento, c.desfecho).chopped(2));
        const EntradaRegistro e = LeLinhaRegistro(linha);
        EXPECT_EQ(e.resultado, c.resultado) << linha.toStdString();
        EXPECT_EQ(e.momento, c.momento) << linha.toStdString();
        EXPECT_EQ(e.texto, c.texto) << linha.toStdString();
    }

    const QString alheias[] = {
        QStringLiteral("linha anterior"),
        QStringLiteral("99/99/2026 02:00:00 - Base  - OK - Executado com sucesso"),
        QStringLiteral("12/12/2026 02:00:00 - Base  - TALVEZ - nada"),
        QStringLiteral("12/12/2026 02:00:00 - Base  - OKAY"),
        QStringLiteral(" - Base  - OK - sem data"),
        QStringLiteral("\\x00\\x01 lixo - Base - FALHA"),
    };
    for (const QString& linha : alheias) {
        const EntradaRegistro e = LeLinhaRegistro(linha);
        EXPECT_EQ(e.resultado, ResultadoRegistro::Ilegivel) << linha.toStdString();
        EXPECT_FALSE(e.momento.isValid()) << linha.toStdString();
        EXPECT_EQ(e.texto, linha) << "an unreadable line is shown whole";
    }
}

// The reader takes the date only as the writer writes it on this machine, with
// its formats of the moment: a line in any other date format is shown whole,
// not guessed at. Table of (machine formats, line date, read).
TEST(HistoricoFormatos, SoODaMaquina)
{
    const struct {
        const char* data;  // the machine's short date and long time formats
        const char* hora;
        const char* linha;
        bool lida;
    } casos[] = {
        {"yyyy-MM-dd", "HH:mm:ss", "2026-12-12 02:00:00 - Base  - OK - x", true},
        {"yyyy-MM-dd", "HH:mm:ss", "2026-12-12 - Base  - OK - x", true},  // midnight: the date alone
        {"yyyy-MM-dd", "HH:mm:ss", "12/12/2026 02:00:00 - Base  - OK - x", false},
        {"yyyy-MM-dd", "HH:mm:ss", "12/12/2026 - Base  - OK - x", false},
        {"dd/MM/yyyy", "HH:mm:ss", "2026-12-12 02:00:00 - Base  - OK - x", false},
        {"dd/MM/yyyy", "HH:mm:ss", "12/12/2026 02:00 - Base  - OK - x", false},
        {"dd/MM/yyyy", "HH:mm", "12/12/2026 02:00 - Base  - OK - x", true},
    };
    for (const auto& c : casos) {
        DefineFormatosData(QString::fromUtf8(c.data), QString::fromUtf8(c.hora));
        const QString linha = QString::fromUtf8(c.linha);
        const EntradaRegistro e = LeLinhaRegistro(linha);
        EXPECT_EQ(e.resultado, c.lida ? ResultadoRegistro::Ok : ResultadoRegistro::Ilegivel) << c.data << ": " << c.linha;
        EXPECT_EQ(e.momento.isValid(), c.lida) << c.data << ": " << c.linha;
        EXPECT_EQ(e.texto, c.lida ? QStringLiteral("x") : linha) << c.data << ": " << c.linha;
        // What the writer writes with these formats reads back.
        const QDateTime momento(QDate(2026, 12, 12), QTime(2, 0));
        EXPECT_EQ(LeLinhaRegistro(LinhaDoRegistro(momento, QString(), QStringLiteral(" - FALHA - y"))).momento, momento) << c.data;
    }
    DefineFormatosData({}, {});
}

class HistoricoRegistro : public ComFormatos {
protected:
    QTemporaryDir dir;
    QString arquivo = dir.filePath(QStringLiteral("registro.txt"));
};

// A log as years of runs leave it: lines of earlier versions, LF-only and CR LF
// endings, blank lines, a last line without its end. Newest first, every
// non-blank line kept, the last OK line the last success.
TEST_F(HistoricoRegistro, ArquivoNovosPrimeiro)
{
    const QByteArray conteudo = "linha anterior\n\r\n" + Linha(Dia(10, 2), Sucesso(Dia(10, 1)))
        + Linha(Dia(11, 2), Sucesso(Dia(11, 1))).replace("\r\n", "\n") + "\n"
        + Linha(Dia(12, 2), Falha(QStringLiteral("Pasta destino não acessível.")))
        + Linha(Dia(13, 2), Falha(QStringLiteral("sem fim"))).chopped(2);
    ASSERT_TRUE(GravaArquivo(arquivo, conteudo));

    const RegistroExecucoes r = LeRegistroExecucoes(arquivo);
    EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    EXPECT_EQ(r.linhas, 5);
    ASSERT_EQ(r.entradas.size(), 5);
    EXPECT_EQ(r.entradas[0].momento, Dia(13, 2));
    EXPECT_EQ(r.entradas[0].texto, QStringLiteral("sem fim"));
    EXPECT_EQ(r.entradas[1].resultado, ResultadoRegistro::Falha);
    EXPECT_EQ(r.entradas[1].texto, QStringLiteral("Pasta destino não acessível."));
    EXPECT_EQ(r.entradas[2].momento, Dia(11, 2));
    EXPECT_EQ(r.entradas[2].resultado, ResultadoRegistro::Ok);
    EXPECT_EQ(r.entradas[3].momento, Dia(10, 2));
    EXPECT_EQ(r.entradas[4].resultado, ResultadoRegistro::Ilegivel);
    EXPECT_EQ(r.entradas[4].texto, QStringLiteral("linha anterior"));
    ASSERT_TRUE(r.ultimoSucesso.has_value());
    EXPECT_EQ(*r.ultimoSucesso, Dia(11, 2));
}

// One log, the runs of three databases: each database's history holds its own
// runs alone (Sistema's lines name none), its own last success and latest run;
// a line that is no run's is kept for every database. Read whole, the log is
// every line.
TEST_F(HistoricoRegistro, SoAsExecucoesDaBase)
{
    const auto LinhaDe = [](const QDateTime& momento, const QString& banco, const Desfecho& d) {
        return LinhaDoRegistro(momento, banco, TextoResultado(d)).toUtf8() + "\r\n";
    };
    const QString fiscal = QStringLiteral("FISCAL"), rh = QStringLiteral("RH");
    ASSERT_TRUE(GravaArquivo(arquivo, LinhaDe(Dia(10, 2), {}, Sucesso(Dia(10, 1))) + LinhaDe(Dia(10, 3), fiscal, Sucesso(Dia(10, 2)))
                                          + "lixo\r\n" + LinhaDe(Dia(11, 2), {}, Falha(QStringLiteral("falhou a base")))
                                          + LinhaDe(Dia(11, 3), fiscal, Falha(QStringLiteral("falhou o fiscal")))
                                          + LinhaDe(Dia(12, 3), rh, Sucesso(Dia(12, 2)))));
    struct Caso {
        std::optional<QString> banco;
        QList<QDateTime> momentos;  // newest first
        std::optional<QDateTime> ultimoSucesso;
        QString ultimaExecucao;
    };
    const Caso casos[] = {
        {std::nullopt, {Dia(12, 3), Dia(11, 3), Dia(11, 2), {}, Dia(10, 3), Dia(10, 2)}, Dia(12, 3), QStringLiteral("Executado com sucesso")},
        {QString(), {Dia(11, 2), {}, Dia(10, 2)}, Dia(10, 2), QStringLiteral("falhou a base")},
        {fiscal, {Dia(11, 3), {}, Dia(10, 3)}, Dia(10, 3), QStringLiteral("falhou o fiscal")},
        {rh, {Dia(12, 3), {}}, Dia(12, 3), QStringLiteral("Executado com sucesso")},
        {QStringLiteral("OUTRA"), {QDateTime()}, std::nullopt, QString()},
    };
    for (const Caso& c : casos) {
        const std::string nome = c.banco ? "[" + c.banco->toStdString() + "]" : "all";
        const RegistroExecucoes r = LeRegistroExecucoes(arquivo, LimiteEntradas, c.banco);
        QList<QDateTime> momentos;
        for (const EntradaRegistro& e : r.entradas) {
            momentos << e.momento;
            if (c.banco && e.resultado != ResultadoRegistro::Ilegivel) {
                EXPECT_EQ(e.banco, *c.banco) << nome;
            }
        }
        EXPECT_EQ(momentos, c.momentos) << nome;
        EXPECT_EQ(r.linhas, c.momentos.size()) << nome;
        EXPECT_EQ(r.ultimoSucesso, c.ultimoSucesso) << nome;
        EXPECT_EQ(r.ultimaExecucao.has_value(), !c.ultimaExecucao.isEmpty()) << nome;
        if (r.ultimaExecucao && !c.ultimaExecucao.isEmpty()) {
            EXPECT_TRUE(r.ultimaExecucao->texto.contains(c.ultimaExecucao)) << nome << ": " << r.ultimaExecucao->texto.toStdString();
        }
    }
}

// No file yet, an empty one, a folder where the file should be: no entries and
// no success; only what cannot be read is an error.
TEST_F(HistoricoRegistro, SemLinhas)
{
    EXPECT_TRUE(LeRegistroExecucoes(arquivo).erro.isEmpty()) << "no run yet is no error";
    ASSERT_TRUE(GravaArquivo(arquivo, "\r\n\r\n"));
    for (const RegistroExecucoes& r : {LeRegistroExecucoes(arquivo), LeRegistroExecucoes(dir.filePath(QStringLiteral("nada.txt")))}) {
        EXPECT_TRUE(r.entradas.isEmpty());
        EXPECT_EQ(r.linhas, 0);
        EXPECT_FALSE(r.ultimoSucesso.has_value());
        EXPECT_TRUE(r.erro.isEmpty());
    }
    const QString pasta = dir.filePath(QStringLiteral("pasta"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    const RegistroExecucoes r = LeRegistroExecucoes(pasta);
    EXPECT_TRUE(r.entradas.isEmpty());
    EXPECT_FALSE(r.erro.isEmpty());
}

// A log bigger than one read block, with lines across the block borders: all
// counted, only the newest kept, the last success found far behind them.
TEST_F(HistoricoRegistro, ArquivoGrandeGuardaOsMaisNovos)
{
    QByteArray conteudo = Linha(Dia(1, 2, 0, 0, 1), Sucesso(Dia(1, 1, 0, 0, 1)));
    const QDateTime inicio = Dia(2, 2, 0, 0, 1);
    constexpr int Falhas = 40000;
    for (int i = 0; i < Falhas; ++i)
        conteudo += Linha(inicio.addSecs(i * 60), Falha(QStringLiteral("falha número %1").arg(i)));
    ASSERT_GT(conteudo.size(), 2 << 20);
    ASSERT_TRUE(GravaArquivo(arquivo, conteudo));

    const RegistroExecucoes r = LeRegistroExecucoes(arquivo, 100);
    EXPECT_EQ(r.linhas, Falhas + 1);
    ASSERT_EQ(r.entradas.size(), 100);
    for (qsizetype i = 0; i < r.entradas.size(); ++i) {
        ASSERT_EQ(r.entradas[i].resultado, ResultadoRegistro::Falha) << i;
        ASSERT_EQ(r.entradas[i].texto, QStringLiteral("falha número %1").arg(Falhas - 1 - i));
        ASSERT_EQ(r.entradas[i].momento, inicio.addSecs((Falhas - 1 - i) * 60));
    }
    ASSERT_TRUE(r.ultimoSucesso.has_value());
    EXPECT_EQ(*r.ultimoSucesso, Dia(1, 2, 0, 0, 1));
}

// A file with no line end for megabytes (not a log, or a damaged one): read in
// pieces shown as they stand, and the lines after it still read.
TEST_F(HistoricoRegistro, LinhaSemFim)
{
    const QByteArray lixo(3 << 20, 'x');
    ASSERT_TRUE(GravaArquivo(arquivo, lixo + "\r\n" + Linha(Dia(12, 2), Sucesso(Dia(12, 1)))));
    const RegistroExecucoes r = LeRegistroExecucoes(arquivo);
    ASSERT_GE(r.entradas.size(), 2);
    EXPECT_EQ(r.entradas[0].resultado, ResultadoRegistro::Ok);
    EXPECT_EQ(r.entradas[0].momento, Dia(12, 2));
    qsizetype lidos = 0;
    for (qsizetype i = 1; i < r.entradas.size(); ++i) {
        EXPECT_EQ(r.entradas[i].resultado, ResultadoRegistro::Ilegivel);
        lidos += r.entradas[i].texto.size();
    }
    EXPECT_EQ(lidos, lixo.size()) << "nothing of it is lost";
    EXPECT_EQ(r.linhas, r.entradas.size());
}

// In a Latin-1 locale the log's accents are single bytes, read as such.
TEST_F(HistoricoRegistro, TextoEmOitoBits)
{
    const char* local = "pt_BR.ISO-8859-1";
    const locale_t existe = newlocale(LC_CTYPE_MASK, local, locale_t(nullptr));
    if (existe == locale_t(nullptr))
        GTEST_SKIP() << "locale pt_BR.ISO-8859-1 missing: scripts/setup-debian.sh generates it";
    freelocale(existe);
    std::optional<Variavel> latin1(std::in_place, "LC_ALL", local);
    ASSERT_TRUE(GravaArquivo(arquivo, "12/12/2026 02:00:00 - Base  - FALHA - Necess\xe1rio informar pasta de destino.\r\n"
                                      "13/12/2026 02:00:00 - Base  - OK - Execu\xe7\xe3o\r\n"));
    const RegistroExecucoes r = LeRegistroExecucoes(arquivo);
    latin1.reset();
    ASSERT_EQ(r.entradas.size(), 2);
    EXPECT_EQ(r.entradas[0].texto, QStringLiteral("Execução"));
    EXPECT_EQ(r.entradas[1].texto, QStringLiteral("Necessário informar pasta de destino."));
}

// The last success and the 26-hour rule at its edges.
TEST_F(HistoricoLinha, ResumoDoUltimoSucesso)
{
    const QDateTime ultimo = Dia(12, 2);
    const struct {
        qint64 segundosDepois;
        QString idade;
        bool alerta;
    } casos[] = {
        {0, QStringLiteral("há menos de 1 hora"), false},
        {3599, QStringLiteral("há menos de 1 hora"), false},
        {3600, QStringLiteral("há 1 hora"), false},
        {5 * 3600 + 59, QStringLiteral("há 5 horas"), false},
        {26 * 3600, QStringLiteral("há 26 horas"), false},
        {26 * 3600 + 1, QStringLiteral("há 26 horas"), true},
        {27 * 3600, QStringLiteral("há 27 horas"), true},
        {400 * 3600, QStringLiteral("há 400 horas"), true},
        {-60, QStringLiteral("posterior ao relógio deste computador"), false},
    };
    for (const auto& c : casos) {
        const ResumoHistorico r = ResumoUltimoSucesso(ultimo, ultimo.addSecs(c.segundosDepois));
        EXPECT_EQ(r.texto, QStringLiteral("Último backup bem-sucedido: 12/12/2026 02:00:00 (") + c.idade + QLatin1Char(')'))
            << c.segundosDepois;
        EXPECT_EQ(r.alerta, c.alerta) << c.segundosDepois;
    }
    const ResumoHistorico nenhum = ResumoUltimoSucesso(std::nullopt, ultimo);
    EXPECT_EQ(nenhum.texto, QStringLiteral("Último backup bem-sucedido: nenhum"));
    EXPECT_TRUE(nenhum.alerta);
}

// The whole header, from run logs the runner's own code wrote: a latest run
// that failed comes first, with its date and sentence, and flags the header even
// when the last success is recent; a failure followed by a success is history.
TEST_F(HistoricoRegistro, CabecalhoDizQueAUltimaFalhou)
{
    const QString sucesso = QStringLiteral("Último backup bem-sucedido: ");
    const QString longa = QStringLiteral("gbak: ") + QString(400, QLatin1Char('x'));
    Desfecho interrompida;
    interrompida.inicio = Dia(13, 1, 30);
    interrompida.falhaEm(TipoDesfecho::Interrompida, ::Falha{TextoExecucaoInterrompida(interrompida.inicio)});
    const struct {
        const char* caso;
        QByteArray registro;
        QString texto;
        bool alerta;
    } casos[] = {
        {"duas falhas depois de um sucesso",
         Linha(Dia(13, 2), Sucesso(Dia(13, 1))) + Linha(Dia(13, 2, 20), Falha(QStringLiteral("Detectado erro no registro da cópia.")))
             + Linha(Dia(13, 2, 40), Falha(QStringLiteral("Pasta destino não acessível."))),
         QStringLiteral("Último backup FALHOU em 13/12/2026 02:40:00: Pasta destino não acessível.\n") + sucesso
             + QStringLiteral("13/12/2026 02:00:00 (há menos de 1 hora)"),
         true},
        {"falha e depois sucesso",
         Linha(Dia(13, 2), Falha(QStringLiteral("Pasta destino não acessível."))) + Linha(Dia(13, 2, 30), Sucesso(Dia(13, 2, 10))),
         sucesso + QStringLiteral("13/12/2026 02:30:00 (há menos de 1 hora)"), false},
        {"só uma execução interrompida", Linha(Dia(13, 2), interrompida),
         QStringLiteral("Último backup FALHOU em 13/12/2026 02:00:00: Execução interrompida; iniciada 13/12/2026 01:30:00\n")
             + sucesso + QStringLiteral("nenhum"),
         true},
        // A line that is no run's after the failure does not hide it.
        {"falha seguida de linha alheia",
         Linha(Dia(12, 2), Sucesso(Dia(12, 1))) + Linha(Dia(13, 2), Falha(QStringLiteral("sem espaço"))) + "linha alheia\r\n",
         QStringLiteral("Último backup FALHOU em 13/12/2026 02:00:00: sem espaço\n") + sucesso
             + QStringLiteral("12/12/2026 02:00:00 (há 24 horas)"),
         true},
        {"frase longa cortada", Linha(Dia(13, 2), Falha(longa)),
         QStringLiteral("Último backup FALHOU em 13/12/2026 02:00:00: ") + longa.left(LimiteFraseFalha) + QChar(0x2026)
             + QStringLiteral("\n") + sucesso + QStringLiteral("nenhum"),
         true},
        {"registro vazio", QByteArray(), sucesso + QStringLiteral("nenhum"), true},
    };
    for (const auto& c : casos) {
        ASSERT_TRUE(GravaArquivo(arquivo, c.registro));
        const ResumoHistorico r = ResumoDoRegistro(LeRegistroExecucoes(arquivo), Dia(13, 2, 50));
        EXPECT_EQ(r.texto, c.texto) << c.caso;
        EXPECT_EQ(r.alerta, c.alerta) << c.caso;
    }
}

// The rule of a sudden drop: less than half of the archive before it.
TEST(HistoricoQueda, MenosDaMetadeDoAnterior)
{
    constexpr qint64 Maior = std::numeric_limits<qint64>::max();
    const struct {
        qint64 anterior, bytes;
        bool queda;
    } casos[] = {
        {100, 49, true},
        {100, 50, false},  // exactly half is not below it
        {100, 51, false},
        {100, 0, true},
        {50 << 20, 1 << 20, true},
        {100, 100, false},
        {10, 100, false},  // growth
        {0, 0, false},
        {0, 10, false},
        {Maior, Maior / 2, true},  // no overflow at the top
        {Maior, Maior / 2 + 1, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(QuedaBrusca(c.anterior, c.bytes), c.queda) << c.anterior << " -> " << c.bytes;
}

class HistoricoArquivos : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pasta = PastaTeste(dir, QStringLiteral("destino"));

    void Cria(const QString& nome, int bytes = 10) const
    {
        ASSERT_TRUE(GravaArquivo(pasta + QLatin1Char('/') + nome, QByteArray(bytes, 'z'))) << nome.toStdString();
    }
};

// Only this database's archives with a real date in their name; ordered by that
// date (not by name, not by the file's own time), with their sizes.
TEST_F(HistoricoArquivos, SoOsDoBancoEmOrdemDeData)
{
    Cria(QStringLiteral("BASE-01-01-2027-0200.bkp.zip"), 300);
    Cria(QStringLiteral("BASE-31-12-2026-0200.bkp.zip"), 200);
    // Another case is another database where the file system tells case apart.
    for (const char* alheio : {"base-30-12-2026-2330.BKP.ZIP", "OUTRA-30-12-2026-0200.bkp.zip", "BASE2-30-12-2026-0200.bkp.zip", "XBASE-30-12-2026-0200.bkp.zip",
                               "BASE-31-02-2026-0200.bkp.zip", "BASE-30-12-2026-2500.bkp.zip", "BASE-30-12-2026-0200.bkp",
                               "BASE-30-12-2026-0200.bkp.zip.tmp", "BASE-30-12-26-0200.bkp.zip", ".BASE-29-12-2026-0200.bkp.zip",
                               "BASE.zip", "BASE-ab-12-2026-0200.bkp.zip"})
        Cria(QString::fromLatin1(alheio));
    ASSERT_TRUE(QDir(pasta).mkdir(QStringLiteral("BASE-28-12-2026-0200.bkp.zip")));

    const QList<ArquivoBackup> lista = ArquivosDoBanco(pasta + QLatin1Char('/'), QStringLiteral("/dados/BASE.FDB"));
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].nome, QStringLiteral("BASE-31-12-2026-0200.bkp.zip"));
    EXPECT_EQ(lista[0].momento, QDateTime(QDate(2026, 12, 31), QTime(2, 0)));
    EXPECT_EQ(lista[0].bytes, 200);
    EXPECT_EQ(lista[1].momento, QDateTime(QDate(2027, 1, 1), QTime(2, 0)));
    EXPECT_EQ(lista[1].bytes, 300);
}

// More than thirty: the newest thirty, oldest of them first.
TEST_F(HistoricoArquivos, OsTrintaMaisNovos)
{
    const QDateTime primeiro(QDate(2026, 11, 1), QTime(2, 0));
    for (int i = 0; i < 35; ++i)
        Cria(QStringLiteral("BASE") + primeiro.addDays(i).toString(QStringLiteral("-dd-MM-yyyy-HHmm")) + QStringLiteral(".bkp.zip"), i);
    const QList<ArquivoBackup> lista = ArquivosDoBanco(pasta, QStringLiteral("C:\\Dados\\BASE.FDB"));
    ASSERT_EQ(lista.size(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(lista[i].momento, primeiro.addDays(i + 5)) << i;
        EXPECT_EQ(lista[i].bytes, i + 5) << i;
    }
}

// Each archive is marked against the one before it in the folder: the drops
// and only those, the oldest one shown included when its predecessor is cut off.
TEST_F(HistoricoArquivos, QuedasMarcadas)
{
    const QDateTime primeiro(QDate(2026, 11, 1), QTime(2, 0));
    const int tamanhos[] = {100, 40, 45, 10, 100, 60};
    for (int i = 0; i < 6; ++i)
        Cria(QStringLiteral("BASE") + primeiro.addDays(i).toString(QStringLiteral("-dd-MM-yyyy-HHmm")) + QStringLiteral(".bkp.zip"),
             tamanhos[i]);
    const struct {
        qsizetype limite;
        QList<bool> quedas;
    } casos[] = {
        {30, {false, true, false, true, false, false}},
        {5, {true, false, true, false, false}},
        {3, {true, false, false}},
    };
    for (const auto& c : casos) {
        const QList<ArquivoBackup> lista = ArquivosDoBanco(pasta, QStringLiteral("/dados/BASE.FDB"), c.limite);
        QList<bool> quedas;
        for (const ArquivoBackup& a : lista)
            quedas << a.queda;
        EXPECT_EQ(quedas, c.quedas) << c.limite;
    }
}

// What the next run's pruning does with each archive shown, as the core tells
// it: the next run's archive takes the first place; the newest archives decide
// alone, so the thirty shown are marked as the whole folder would be.
TEST_F(HistoricoArquivos, RetencaoDaProximaExecucao)
{
    for (int dia = 27; dia <= 32; ++dia)
        Cria(QStringLiteral("BASE") + Dia(1, 2, 0, 0, 11).addDays(dia - 1).toString(QStringLiteral("-dd-MM-yyyy-HHmm"))
             + QStringLiteral(".bkp.zip"));
    // 27-11 to 02-12; the next run on 03-12.
    const auto Marcas = [](const QList<ArquivoBackup>& lista) {
        QStringList r;
        for (const ArquivoBackup& a : lista)
            r << a.momento.toString(QStringLiteral("dd-MM ")) + (a.retencao.ultimos ? QStringLiteral("U") : QString())
                    + (a.retencao.mensal ? QStringLiteral("M") : QString()) + (a.retencao.mantido() ? QString() : QStringLiteral("-"));
        return r;
    };
    const struct {
        qsizetype limite;
        QStringList marcas;
    } casos[] = {
        {30, {QStringLiteral("27-11 -"), QStringLiteral("28-11 -"), QStringLiteral("29-11 -"), QStringLiteral("30-11 M"),
              QStringLiteral("01-12 -"), QStringLiteral("02-12 U")}},
        {3, {QStringLiteral("30-11 M"), QStringLiteral("01-12 -"), QStringLiteral("02-12 U")}},
    };
    for (const auto& c : casos) {
        QList<ArquivoBackup> lista = ArquivosDoBanco(pasta, QStringLiteral("/dados/BASE.FDB"), c.limite);
        MarcaRetencao(lista, {.ultimos = 2, .mensais = 2}, Dia(3, 2));
        EXPECT_EQ(Marcas(lista), c.marcas) << c.limite;
        // The count alone, 0: nothing goes.
        MarcaRetencao(lista, {}, Dia(3, 2));
        for (const ArquivoBackup& a : lista)
            EXPECT_TRUE(a.retencao.mantido() && a.retencao.semPoda) << a.nome.toStdString();
    }
}

// No folder, or one that is not there: nothing, and never the current folder's.
TEST_F(HistoricoArquivos, SemPasta)
{
    Cria(QStringLiteral("BASE-01-12-2026-0200.bkp.zip"));
    const QString antes = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pasta));
    const QList<ArquivoBackup> vazia = ArquivosDoBanco(QString(), QStringLiteral("/dados/BASE.FDB"));
    QDir::setCurrent(antes);
    EXPECT_TRUE(vazia.isEmpty());
    EXPECT_TRUE(ArquivosDoBanco(dir.filePath(QStringLiteral("nao-existe")), QStringLiteral("/dados/BASE.FDB")).isEmpty());
}

// The window over a program folder and a backups' folder of its own.
class HistoricoJanela : public ComFormatos {
protected:
    QTemporaryDir dir;
    QString programa = PastaTeste(dir, QStringLiteral("programa")) + QLatin1Char('/');
    QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    Configuracao valores;
    QDateTime agora = Dia(14, 9);

    void SetUp() override
    {
        ComFormatos::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        valores.Destino = destino;
        valores.Origem = QStringLiteral("/dados/BASE.FDB");
        ASSERT_TRUE(GravaArquivo(programa + QStringLiteral("registro.txt"),
                                 Linha(Dia(12, 2), Sucesso(Dia(12, 1))) + "lixo\r\n"
                                     + Linha(Dia(13, 2), Falha(QStringLiteral("Pasta destino não acessível.")))));
        for (int dia = 1; dia <= 4; ++dia)
            CriaArquivo(Dia(dia, 2), dia == 4 ? 1 << 20 : 50 << 20);
    }

    void CriaArquivo(const QDateTime& momento, qint64 bytes) const
    {
        QFile f(destino + QStringLiteral("BASE") + momento.toString(QStringLiteral("-dd-MM-yyyy-HHmm")) + QStringLiteral(".bkp.zip"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(bytes));  // sparse: the size is what is shown
    }

    std::unique_ptr<TFm_Historico> Abre()
    {
        auto j = std::make_unique<TFm_Historico>([this] { return valores; }, programa);
        j->Agora = [this] { return agora; };
        j->show();
        return j;
    }

    static QColor CorDoResumo(const TFm_Historico& j) { return j.LbResumo->palette().color(QPalette::WindowText); }
};

TEST_F(HistoricoJanela, MostraRegistroResumoEGrafico)
{
    const auto j = Abre();
    EXPECT_TRUE(j->windowTitle().contains(QStringLiteral("Histórico")));
    const QAbstractItemModel* m = j->GrRegistro->model();
    ASSERT_EQ(m->rowCount(), 3);
    ASSERT_EQ(m->columnCount(), 3);
    const auto celula = [m](int linha, int coluna, int papel = Qt::DisplayRole) { return m->index(linha, coluna).data(papel); };
    EXPECT_EQ(celula(0, 0).toString(), QStringLiteral("13/12/2026 02:00:00"));
    EXPECT_EQ(celula(0, 1).toString(), QStringLiteral("FALHA"));
    EXPECT_EQ(celula(0, 2).toString(), QStringLiteral("Pasta destino não acessível."));
    EXPECT_EQ(celula(1, 0).toString(), QString());
    EXPECT_EQ(celula(1, 2).toString(), QStringLiteral("lixo"));
    EXPECT_EQ(celula(2, 1).toString(), QStringLiteral("OK"));
    // FALHA rows are red in every column; the others keep the view's colour.
    for (int coluna = 0; coluna < 3; ++coluna) {
        EXPECT_EQ(celula(0, coluna, Qt::ForegroundRole).value<QColor>(), CorAlerta()) << coluna;
        EXPECT_FALSE(celula(1, coluna, Qt::ForegroundRole).isValid()) << coluna;
        EXPECT_FALSE(celula(2, coluna, Qt::ForegroundRole).isValid()) << coluna;
    }

    // The latest run failed; the last success was 55 hours before "now".
    EXPECT_EQ(j->LbResumo->text(), QStringLiteral("Último backup FALHOU em 13/12/2026 02:00:00: Pasta destino não acessível.\n"
                                                  "Último backup bem-sucedido: 12/12/2026 02:00:00 (há 55 horas)"));
    EXPECT_EQ(CorDoResumo(*j), CorAlerta());

    // Four archives, the last one a fiftieth of the others: a red point of its
    // own, explained in the title.
    ASSERT_EQ(j->SerieArquivos->count(), 4);
    EXPECT_DOUBLE_EQ(j->SerieArquivos->at(0).y(), 50.0);
    EXPECT_DOUBLE_EQ(j->SerieArquivos->at(3).y(), 1.0);
    EXPECT_EQ(j->SerieArquivos->at(3).x(), double(Dia(4, 2).toMSecsSinceEpoch()));
    ASSERT_EQ(j->SerieQuedas->count(), 1);
    EXPECT_EQ(j->SerieQuedas->at(0), j->SerieArquivos->at(3));
    EXPECT_EQ(j->SerieQuedas->color(), CorAlerta());
    EXPECT_EQ(j->ChArquivos->chart()->title(),
              QStringLiteral("Últimos 30 backups de BASE (em vermelho: menos da metade do tamanho do anterior)"));
}

// After two failed runs within the hour of a success, the header does not read
// as all is well: the latest failure first, in red.
TEST_F(HistoricoJanela, FalhasRecentesNoTopoEmVermelho)
{
    ASSERT_TRUE(GravaArquivo(programa + QStringLiteral("registro.txt"),
                             Linha(Dia(14, 8, 20), Sucesso(Dia(14, 8))) + Linha(Dia(14, 8, 40), Falha(QStringLiteral("sem espaço")))
                                 + Linha(Dia(14, 8, 50), Falha(QStringLiteral("Pasta destino não acessível.")))));
    const auto j = Abre();
    EXPECT_EQ(j->LbResumo->text(), QStringLiteral("Último backup FALHOU em 14/12/2026 08:50:00: Pasta destino não acessível.\n"
                                                  "Último backup bem-sucedido: 14/12/2026 08:20:00 (há menos de 1 hora)"));
    EXPECT_EQ(CorDoResumo(*j), CorAlerta());
}

// "Atualizar" and each reopening read the log, the clock and the settings again.
TEST_F(HistoricoJanela, AtualizaLeDeNovo)
{
    const auto j = Abre();
    ASSERT_EQ(CorDoResumo(*j), CorAlerta());
    QFile registro(programa + QStringLiteral("registro.txt"));
    ASSERT_TRUE(registro.open(QIODevice::Append));
    registro.write(Linha(Dia(14, 2), Sucesso(Dia(14, 1))));
    registro.close();
    CriaArquivo(Dia(5, 2), 2 << 20);

    j->BtAtualizar->click();
    ASSERT_EQ(j->GrRegistro->model()->rowCount(), 4);
    EXPECT_EQ(j->GrRegistro->model()->index(0, 1).data().toString(), QStringLiteral("OK"));
    EXPECT_EQ(j->LbResumo->text(), QStringLiteral("Último backup bem-sucedido: 14/12/2026 02:00:00 (há 7 horas)"));
    EXPECT_NE(CorDoResumo(*j), CorAlerta());
    EXPECT_EQ(j->SerieArquivos->count(), 5);
    EXPECT_EQ(j->SerieQuedas->count(), 1) << "2 MB after 1 MB is no drop";

    // Another database in the settings: none of these archives are its.
    j->hide();
    valores.Origem = QStringLiteral("/dados/OUTRA.FDB");
    agora = Dia(16, 9);
    j->show();
    EXPECT_EQ(j->SerieArquivos->count(), 0);
    EXPECT_EQ(j->SerieQuedas->count(), 0);
    EXPECT_EQ(j->ChArquivos->chart()->title(), QStringLiteral("Últimos 30 backups de OUTRA"));
    EXPECT_EQ(CorDoResumo(*j), CorAlerta()) << "55 hours again";
}

// The chart marks what the next run's pruning does, as the settings say it
// (Copias and the calendar): the archives only the calendar keeps in their
// colour, those that go hollow, each named in the legend. With nothing pruned
// there are no marks and no legend.
TEST_F(HistoricoJanela, MarcaOQueOCalendarioMantem)
{
    const auto j = Abre();
    EXPECT_EQ(j->SerieCalendario->count(), 0);
    EXPECT_EQ(j->SeriePodados->count(), 0);
    EXPECT_FALSE(j->ChArquivos->chart()->legend()->isVisible());

    // The next run, on Monday 14-12, keeps its own archive; 04-12 is the newest
    // of the week 01-12 to 06-12; 01-12 to 03-12 go.
    valores.Copias = 1;
    valores.ManterSemanais = 2;
    j->BtAtualizar->click();
    ASSERT_EQ(j->SerieArquivos->count(), 4);
    ASSERT_EQ(j->SerieCalendario->count(), 1);
    EXPECT_EQ(j->SerieCalendario->at(0), j->SerieArquivos->at(3));
    EXPECT_EQ(j->SerieCalendario->color(), CorCalendario());
    ASSERT_EQ(j->SeriePodados->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(j->SeriePodados->at(i), j->SerieArquivos->at(i)) << i;
    QLegend* legenda = j->ChArquivos->chart()->legend();
    EXPECT_TRUE(legenda->isVisible());
    QStringList nomes;
    for (QLegendMarker* m : legenda->markers())
        if (m->isVisible())
            nomes << m->label();
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("Mantido pelo calendário"), QStringLiteral("Apagado na próxima execução")}));
    // The title still speaks of the drops alone.
    EXPECT_EQ(j->ChArquivos->chart()->title(),
              QStringLiteral("Últimos 30 backups de BASE (em vermelho: menos da metade do tamanho do anterior)"));

    // Kept by the count alone: no mark of the calendar, and only the pruned named.
    valores.ManterSemanais = 0;
    valores.Copias = 3;
    j->BtAtualizar->click();
    EXPECT_EQ(j->SerieCalendario->count(), 0);
    ASSERT_EQ(j->SeriePodados->count(), 2);
    nomes.clear();
    for (QLegendMarker* m : legenda->markers())
        if (m->isVisible())
            nomes << m->label();
    EXPECT_EQ(nomes, QStringList{QStringLiteral("Apagado na próxima execução")});
}

// Neither the log nor the folder: the summary says none, in red, and the window
// says why; nothing breaks.
TEST_F(HistoricoJanela, SemRegistroNemPasta)
{
    QFile::remove(programa + QStringLiteral("registro.txt"));
    valores.Destino = dir.filePath(QStringLiteral("sumiu"));
    const auto j = Abre();
    EXPECT_EQ(j->GrRegistro->model()->rowCount(), 0);
    EXPECT_EQ(j->LbResumo->text(), QStringLiteral("Último backup bem-sucedido: nenhum"));
    EXPECT_EQ(CorDoResumo(*j), CorAlerta());
    EXPECT_EQ(j->SerieArquivos->count(), 0);
    EXPECT_FALSE(j->LbAviso->isHidden());
    EXPECT_TRUE(j->LbAviso->text().contains(QStringLiteral("Pasta destino não acessível")));
}

// The main window's button opens it, not modal, over the folder its box holds now.
TEST_F(HistoricoJanela, BotaoDaJanelaPrincipal)
{
    TFm_Principal principal(programa + QStringLiteral("CONFIG.ini"), programa);
    principal.show();
    ASSERT_NE(principal.BtHistorico, nullptr);
    EXPECT_EQ(principal.BtHistorico->text(), QStringLiteral("&Histórico"));
    qobject_cast<QLineEdit*>(principal.Campo(QLatin1StringView("Destino")))->setText(destino);
    qobject_cast<TFilenameEdit*>(principal.Campo(QLatin1StringView("Origem")))->setText(valores.Origem);
    principal.BtHistorico->click();
    TFm_Historico* h = principal.Fm_Historico;
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(h->isWindow());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(principal.isEnabled());
    EXPECT_EQ(h->GrRegistro->model()->rowCount(), 3);
    EXPECT_EQ(h->SerieArquivos->count(), 4);
    // Pressed again while open: what the boxes hold now.
    qobject_cast<TFilenameEdit*>(principal.Campo(QLatin1StringView("Origem")))->setText(QStringLiteral("/dados/OUTRA.FDB"));
    principal.BtHistorico->click();
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->SerieArquivos->count(), 0);
    principal.close();
    EXPECT_FALSE(h->isVisible()) << "closing the settings window closes the history too";
}

// The settings window's history follows the database chosen in its list: that
// database's runs and archives (its file, in the folder it inherits), under its
// name.
TEST_F(HistoricoJanela, DaBaseEscolhidaNaJanelaPrincipal)
{
    const QString arquivo = programa + QStringLiteral("CONFIG.ini");
    ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\nOrigem=" + valores.Origem.toLocal8Bit() + "\r\nDestino=" + destino.toLocal8Bit()
                                          + "\r\n[Banco:FISCAL]\r\nOrigem=/dados/FISCAL.FDB\r\n"));
    const QByteArray fiscal = LinhaDoRegistro(Dia(13, 3), QStringLiteral("FISCAL"), TextoResultado(Sucesso(Dia(13, 1)))).toUtf8();
    ASSERT_TRUE(GravaArquivo(programa + QStringLiteral("registro.txt"), LeArquivo(programa + QStringLiteral("registro.txt")) + fiscal + "\r\n"));
    QFile f(destino + QStringLiteral("FISCAL-13-12-2026-0300.bkp.zip"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    TFm_Principal principal(arquivo, programa);
    principal.show();
    principal.BtHistorico->click();
    TFm_Historico* h = principal.Fm_Historico;
    EXPECT_EQ(h->GrRegistro->model()->rowCount(), 3) << "Sistema's two runs and the line that is no run's";
    EXPECT_EQ(h->SerieArquivos->count(), 4);
    EXPECT_EQ(h->windowTitle(), QStringLiteral("Histórico de backups - Sistema"));

    ASSERT_TRUE(principal.EscolheBanco(QStringLiteral("FISCAL")));
    principal.BtHistorico->click();
    ASSERT_EQ(h->GrRegistro->model()->rowCount(), 2);
    EXPECT_EQ(h->GrRegistro->model()->index(0, 0).data().toString(), FormatoC(Dia(13, 3)));
    EXPECT_EQ(h->GrRegistro->model()->index(1, 2).data().toString(), QStringLiteral("lixo"));
    EXPECT_EQ(h->SerieArquivos->count(), 1);
    EXPECT_EQ(h->windowTitle(), QStringLiteral("Histórico de backups - FISCAL"));
    EXPECT_TRUE(h->LbResumo->text().startsWith(QStringLiteral("Último backup bem-sucedido: ") + FormatoC(Dia(13, 3))))
        << h->LbResumo->text().toStdString();
    principal.close();
}

}
