// The runner's outcome: the run log line, the alert, the run's file names, the
// progress printers; in process, with the date formats fixed as on a Brazilian
// machine.
#include "apoio/Arquivos.h"
#include "apoio/Formatos.h"
#include "apoio/Texto.h"
#include "janelas/Confirma.h"
#include "nucleo/Versao.h"
#include "plataforma/DataHora.h"
#include "Desfecho.h"
#include "Execucao.h"
#include "ExecucaoBackup.h"
#include "Fm_Executa.h"
#include "ImpressoraErroPadrao.h"
#include "ImpressoraJanela.h"
#include "NotificaAlerta.h"
#include "NotificaEmail.h"
#include "NotificaMetricas.h"
#include "NotificaMonitor.h"
#include "Notificadores.h"
#include "Notificador.h"
#include "TravaExecucao.h"
#include "progresso/SaidaProgresso.h"
#include "configuracao/Configuracao.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QLabel>
#include <QProgressBar>
#include <QMessageBox>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <typeinfo>

namespace {

const QDateTime Inicio(QDate(2023, 12, 25), QTime(9, 30, 0));

using FormatosBrasileiros = ComFormatos;

StatusCopia Copia(const char* destino, const char* texto)
{
    const QString t = QString::fromUtf8(texto);
    const bool ok = t.endsWith(QStringLiteral(" OK"));
    return {QString::fromLatin1(destino), ok ? std::nullopt : std::optional<Falha>(Falha{t}), t};
}

// The outcome line is read off the run's outcome alone: the sentence, the copies
// as each destination answered, the start.
TEST_F(FormatosBrasileiros, TextoDoResultado)
{
    const struct {
        const char* mensagem;
        QList<StatusCopia> copias;
        const char* texto;
        bool falhou;
        QList<StatusProva> provas = {};
        QList<AlarmeAdulteracao> alarmes = {};
    } casos[] = {
        {"", {}, " - OK - Executado com sucesso; iniciado 25/12/2023 09:30:00", false},
        // On success the e-mail status comes first, on failure the FTP status.
        {"", {Copia("FTP", "FTP OK"), Copia("Email", "Email OK")},
         " - OK - Executado com sucesso; Email OK; FTP OK; iniciado 25/12/2023 09:30:00", false},
        {"Detectado erro no registro da cópia.", {}, " - FALHA - Detectado erro no registro da cópia.", true},
        {"", {Copia("FTP", "FTP sem conexão")}, " - FALHA - Local OK; FTP sem conexão", true},
        {"", {Copia("FTP", "FTP sem conexão"), Copia("Email", "Email OK")}, " - FALHA - Local OK; FTP sem conexão; Email OK", true},
        {"", {Copia("Email", "Email não enviado")}, " - FALHA - Local OK; Email não enviado", true},
        {"x", {Copia("FTP", "FTP OK"), Copia("Email", "Email OK")}, " - FALHA - x; FTP OK; Email OK", true},
        // The proofs of the copies follow them; a failed proof fails the run.
        {"", {Copia("FTP", "FTP OK"), Copia("Email", "Email OK")},
         " - OK - Executado com sucesso; Email OK; FTP OK; Prova remota FTP OK; iniciado 25/12/2023 09:30:00", false,
         {{QStringLiteral("FTP"), std::nullopt}}},
        {"", {Copia("FTP", "FTP OK")}, " - FALHA - Local OK; FTP OK; Prova remota FTP: CRC error", true,
         {{QStringLiteral("FTP"), Falha{QStringLiteral("CRC error")}}}},
        // What was found among a destination's versions fails a run whose copies
        // and proofs went well; it follows the copies.
        {"", {Copia("S3", "S3 OK"), Copia("Email", "Email OK")},
         " - FALHA - Local OK; S3 OK; Email OK; S3: 1 cópia oculta por uma marca de remoção; as versões originais continuam "
         "no servidor (Zozedad --listar); Prova remota S3 OK",
         true, {{QStringLiteral("S3"), std::nullopt}}, {{QStringLiteral("S3"), 1, 0, 0, false}}},
        // Copies sent to a place without versions, gone or changed there: named.
        {"", {Copia("FTP", "FTP OK")},
         " - FALHA - Local OK; FTP OK; FTP: 1 cópia enviada por este programa não está mais no servidor (BASE-01-12-2023-0200.bkp.zip)",
         true, {}, {{QStringLiteral("FTP"), 0, 0, 0, false, {QStringLiteral("BASE-01-12-2023-0200.bkp.zip")}}}},
        {"", {Copia("FTP", "FTP OK")},
         " - FALHA - Local OK; FTP OK; FTP: 2 cópias enviadas por este programa estão com outro tamanho no servidor (A.bkp.zip, B.bkp.zip)",
         true, {}, {{QStringLiteral("FTP"), 0, 0, 0, false, {}, {QStringLiteral("A.bkp.zip"), QStringLiteral("B.bkp.zip")}}}},
    };
    for (const auto& c : casos) {
        Desfecho d;
        d.inicio = Inicio;
        if (*c.mensagem)
            d.falhaEm(TipoDesfecho::Backup, Falha{QString::fromUtf8(c.mensagem)});
        d.copias = c.copias;
        d.provas = c.provas;
        d.alarmes = c.alarmes;
        EXPECT_EQ(TextoResultado(d), QString::fromUtf8(c.texto));
        // --json states the same verdict and text, without the line's " - ", and
        // the failure's sentence as it was given.
        EXPECT_EQ(QStringLiteral(" - ") + ResultadoDe(d).texto, QString::fromUtf8(c.texto));
        EXPECT_EQ(ResultadoDe(d).mensagem, QString::fromUtf8(c.mensagem)) << c.texto;
        EXPECT_EQ(ResultadoDe(d).ok, !d.falhou()) << c.texto;
        EXPECT_EQ(ResultadoDe(d).provas, c.provas) << c.texto;
        EXPECT_EQ(ResultadoDe(d).alarmes, c.alarmes) << c.texto;
        // The alert says what the line says after its verdict.
        if (c.falhou) {
            EXPECT_TRUE(TextoAlerta(d).endsWith(QString::fromUtf8(c.texto).section(QStringLiteral(" - FALHA - "), 1)))
                << TextoAlerta(d).toStdString();
        }
        EXPECT_EQ(d.falhou(), c.falhou) << c.texto;
        EXPECT_EQ(d.codigoSaida(), c.falhou ? 1 : 0) << c.texto;
    }
}

// A recovery point's line says its level and size where the full run's says
// "Executado com sucesso", and its failure names the level once one was
// chosen; a point the lock put off is no failure. The alert names the point.
TEST_F(FormatosBrasileiros, TextoDoPontoDeRecuperacao)
{
    const struct {
        const char* nome;
        std::optional<int> nivel;
        qint64 bytes;
        TipoDesfecho tipo;
        const char* mensagem;
        QList<StatusCopia> copias;
        const char* nota;
        const char* texto;
    } casos[] = {
        {"nivel 1 enviado", 1, 3400000, TipoDesfecho::Sucesso, "", {Copia("FTP", "FTP OK")}, "",
         " - OK - Ponto de recuperação nível 1 (3,4 MB) provado; FTP OK; iniciado 25/12/2023 09:30:00"},
        {"nivel 0 depois de uma copia interrompida", 0, 120000000, TipoDesfecho::Sucesso, "", {},
         "cópia física interrompida encontrada na base e encerrada (nbackup -N)",
         " - OK - Ponto de recuperação nível 0 (120,0 MB) provado; iniciado 25/12/2023 09:30:00; cópia física "
         "interrompida encontrada na base e encerrada (nbackup -N)"},
        {"prova falhou", 1, -1, TipoDesfecho::Ponto, "o nível 0 (BASE.nbk0) não restaura uma base íntegra", {}, "",
         " - FALHA - Ponto de recuperação nível 1: o nível 0 (BASE.nbk0) não restaura uma base íntegra"},
        {"envio falhou", 1, 5000, TipoDesfecho::Sucesso, "", {Copia("FTP", "FTP sem conexão")}, "",
         " - FALHA - Ponto de recuperação nível 1: Local OK; FTP sem conexão"},
        {"verificacao antes do nivel", std::nullopt, -1, TipoDesfecho::Verificacao, "Pasta destino não acessível (Destino).",
         {}, "", " - FALHA - Pasta destino não acessível (Destino)."},
        {"adiado", std::nullopt, -1, TipoDesfecho::PontoAdiado, "", {}, "",
         " - OK - Ponto de recuperação adiado: Outra execução do backup está em andamento."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Desfecho d;
        d.inicio = Inicio;
        d.ponto = PontoExecucao{c.nivel, c.bytes};
        d.tipo = c.tipo;
        if (*c.mensagem)
            d.falhaEm(c.tipo, Falha{QString::fromUtf8(c.mensagem)});
        d.copias = c.copias;
        if (*c.nota)
            d.notas << QString::fromUtf8(c.nota);
        EXPECT_EQ(TextoResultado(d), QString::fromUtf8(c.texto));
        const bool falhou = QString::fromUtf8(c.texto).startsWith(QStringLiteral(" - FALHA - "));
        EXPECT_EQ(d.falhou(), falhou);
        EXPECT_EQ(d.codigoSaida(), falhou ? 1 : 0);
        const ResultadoExecucao r = ResultadoDe(d);
        EXPECT_EQ(QStringLiteral(" - ") + r.texto, QString::fromUtf8(c.texto));
        EXPECT_EQ(r.ponto, (PontoExecucao{c.nivel, c.bytes}));
        if (falhou) {
            EXPECT_EQ(TextoAlerta(d), QStringLiteral("Erro no ponto de recuperação: ")
                                          + QString::fromUtf8(c.texto).section(QStringLiteral(" - FALHA - "), 1));
        }
    }
}

// A run's failures reach --json with the bytes stored files and other programs
// read: each status's "ok" from whether it has a failure,
// "motivo" the failure's text (its sentence with the original in brackets), and
// "texto" its part of the line. A copy with no network fails the run like any.
TEST_F(FormatosBrasileiros, JsonDasFalhasByteAByte)
{
    Desfecho d;
    d.inicio = Inicio;
    d.copias = {{QStringLiteral("FTP"), Falha{QStringLiteral("sem conexão"), {}, {}, TipoFalha::SemConexao},
                 QStringLiteral("FTP sem conexão")},
                CopiaRecusada(QStringLiteral("S3"), Falha{QStringLiteral("o servidor recusou a chave"), QStringLiteral("AccessDenied")}),
                {QStringLiteral("Email"), std::nullopt, QStringLiteral("Email OK")}};
    d.avisos = {{TipoAviso::Email, Falha{QStringLiteral("sem conexão"), {}, {}, TipoFalha::SemConexao}},
                {TipoAviso::Monitor, Falha{QStringLiteral("o monitor recusou o aviso"), QStringLiteral("HTTP 503")}},
                {TipoAviso::Metricas, std::nullopt}};
    d.provas = {{QStringLiteral("FTP"), Falha{QStringLiteral("BASE-12-12-2026-0200.bkp.zip: CRC error")}},
                {QStringLiteral("S3"), std::nullopt}};
    ASSERT_TRUE(d.falhou());
    const QByteArray linha = ResultadoEmJson(ResultadoDe(d));
    const QByteArray partes[] = {
        R"("copias":[{"destino":"FTP","ok":false,"texto":"FTP sem conexão"},)"
        R"({"destino":"S3","ok":false,"texto":"S3: o servidor recusou a chave [AccessDenied]"},)"
        R"({"destino":"Email","ok":true,"texto":"Email OK"}])",
        R"("avisos":[{"aviso":"email","motivo":"sem conexão","ok":false,"texto":"Aviso por email: sem conexão"},)"
        R"({"aviso":"monitor","motivo":"o monitor recusou o aviso [HTTP 503]","ok":false,)"
        R"("texto":"Monitor: o monitor recusou o aviso [HTTP 503]"},)"
        R"({"aviso":"metricas","motivo":"","ok":true,"texto":""}])",
        R"("provas":[{"destino":"FTP","motivo":"BASE-12-12-2026-0200.bkp.zip: CRC error","ok":false,)"
        R"("texto":"Prova remota FTP: BASE-12-12-2026-0200.bkp.zip: CRC error"},)"
        R"({"destino":"S3","motivo":"","ok":true,"texto":"Prova remota S3 OK"}])",
        R"("veredito":"FALHA")",
    };
    for (const QByteArray& parte : partes)
        EXPECT_TRUE(linha.contains(parte)) << parte.constData() << "\nin\n" << linha.constData();
    // What the settings tool reads back decides as the runner did.
    const std::optional<ResultadoExecucao> lido = ResultadoDeJson(linha);
    ASSERT_TRUE(lido.has_value());
    ASSERT_EQ(lido->avisos.size(), 3);
    EXPECT_FALSE(lido->avisos[1].ok());
    EXPECT_EQ(TextoAviso(lido->avisos[1]), QStringLiteral("Monitor: o monitor recusou o aviso [HTTP 503]"));
    EXPECT_TRUE(lido->avisos[2].ok());
    ASSERT_EQ(lido->provas.size(), 2);
    EXPECT_EQ(TextoProva(lido->provas[0]), TextoProva(d.provas[0]));
    EXPECT_TRUE(lido->provas[1].ok());
    // The run log line reads the same values.
    EXPECT_EQ(TextoResultado(d),
              QStringLiteral(" - FALHA - Local OK; FTP sem conexão; S3: o servidor recusou a chave [AccessDenied]; Email OK; "
                             "Prova remota FTP: BASE-12-12-2026-0200.bkp.zip: CRC error; Prova remota S3 OK; "
                             "Aviso por email: sem conexão; Monitor: o monitor recusou o aviso [HTTP 503]"));
}

// A server name or a setting echoed into the outcome must stay inside its one
// line and reach no terminal as a command: every control character is written as
// a visible escape, and the rest of the text (accents, Windows paths) as it is.
TEST_F(FormatosBrasileiros, RegistroEscreveControlesVisiveis)
{
    const QTemporaryDir dir;
    const QString registro = dir.filePath(QStringLiteral("registro-controles.txt"));
    const struct {
        QString resultado;
        QString escrito;
    } casos[] = {
        {QStringLiteral(" - FALHA - Local OK; FTP: servidor ou porta inválidos (srv\r25/12/2023 09:31:02 - Base  - OK)"),
         QStringLiteral(" - FALHA - Local OK; FTP: servidor ou porta inválidos (srv\\x0D25/12/2023 09:31:02 - Base  - OK)")},
        {QStringLiteral(" - FALHA - a\nb\tc"),
         QStringLiteral(" - FALHA - a\\x0Ab\\x09c")},
        {QStringLiteral(" - FALHA - ") + QChar(0x1B) + QStringLiteral("[2J") + QChar(0x9B) + QStringLiteral("2J") + QChar(0x7F)
             + QChar(0x2028),
         QStringLiteral(" - FALHA - \\x1B[2J\\u009B2J\\x7F\\u2028")},
        {QStringLiteral(" - FALHA - C:\\Dados\\ação.FDB"), QStringLiteral(" - FALHA - C:\\Dados\\ação.FDB")},
    };
    for (const auto& c : casos)
        ASSERT_TRUE(AcrescentaRegistro(registro, Inicio, QString(), c.resultado).ok());
    const QByteArray bytes = LeArquivo(registro);
    QFile::remove(registro);
    const QList<QByteArray> linhas = bytes.split('\n');
    ASSERT_EQ(linhas.size(), std::size(casos) + 1) << bytes.constData();
    for (size_t i = 0; i < std::size(casos); ++i) {
        EXPECT_EQ(QString::fromUtf8(linhas[int(i)]),
                  QStringLiteral("25/12/2023 09:30:00 - Base ") + casos[i].escrito + QLatin1Char('\r'));
        EXPECT_EQ(linhas[int(i)].count('\r'), 1);
    }
}

// A run log that cannot be written says which file and why, as the system said
// it, apart: the sentence names the file, the original is the system's reason.
TEST_F(FormatosBrasileiros, RegistroQueNaoGravaDizArquivoEMotivo)
{
    const QTemporaryDir dir;
    const QString pasta = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkdir(pasta + QStringLiteral("pasta-no-lugar.txt")));
    ASSERT_TRUE(GravaArquivo(pasta + QStringLiteral("arquivo-comum"), "x"));
    const struct {
        const char* caso;
        QString arquivo;
    } casos[] = {
        {"uma pasta no lugar do arquivo", pasta + QStringLiteral("pasta-no-lugar.txt")},
        {"a pasta não existe", pasta + QStringLiteral("sumiu/registro.txt")},
        {"um arquivo no lugar da pasta", pasta + QStringLiteral("arquivo-comum/registro.txt")},
    };
    for (const auto& c : casos) {
        const Resultado<> r = AcrescentaRegistro(c.arquivo, Inicio, QString(), QStringLiteral(" - OK - x"));
        ASSERT_FALSE(r.ok()) << c.caso;
        EXPECT_EQ(r.falha().frase, QStringLiteral("Impossível abrir arquivo ") + c.arquivo) << c.caso;
        EXPECT_FALSE(r.falha().original.isEmpty()) << c.caso;
        EXPECT_FALSE(r.falha().original.contains(c.arquivo)) << c.caso;
    }
    EXPECT_EQ(LeArquivo(pasta + QStringLiteral("arquivo-comum")), QByteArray("x"));
}

TEST_F(FormatosBrasileiros, FormatoCOmiteMeiaNoite)
{
    EXPECT_EQ(FormatoC(Inicio), QStringLiteral("25/12/2023 09:30:00"));
    EXPECT_EQ(FormatoC(QDateTime(QDate(2024, 1, 2), QTime(0, 0, 0))), QStringLiteral("02/01/2024"));
    EXPECT_EQ(FormatoC(QDateTime(QDate(2024, 1, 2), QTime(0, 0, 1))), QStringLiteral("02/01/2024 00:00:01"));
}

TEST(FormatosDaMaquina, AnoComQuatroDigitosEHoraSemFuso)
{
    EXPECT_TRUE(FormatoDataCurta().contains(QStringLiteral("yyyy")));
    EXPECT_FALSE(FormatoHoraLonga().contains(QLatin1Char('t')));
    EXPECT_TRUE(FormatoHoraLonga().contains(QLatin1Char('s')));
}

TEST(NomeBaseExecucao, BancoEHorario)
{
    const QDateTime t(QDate(2023, 12, 25), QTime(9, 30, 59));
    EXPECT_EQ(NomeBaseExecucao(QStringLiteral("C:\\Dados\\BASE.FDB"), t), QStringLiteral("BASE-25-12-2023-0930"));
    EXPECT_EQ(NomeBaseExecucao(QStringLiteral("/srv/dados/base.v2.fdb"), t), QStringLiteral("base-25-12-2023-0930"));
    EXPECT_EQ(NomeBaseExecucao(QStringLiteral("/srv/dados/BASE"), t), QStringLiteral("-25-12-2023-0930"));
    EXPECT_EQ(NomeBaseExecucao(QStringLiteral("x.fdb"), QDateTime(QDate(2024, 1, 2), QTime(23, 5))),
              QStringLiteral("x-02-01-2024-2305"));
}

// The notifiers of a run: the run log line, then the alert, only for a failure
// and only when the settings ask for it.
// The order the runner's notifiers are told in, within each phase: the failure
// notice first (its status is in the line and in the monitor's body), then the
// monitor's ping, the metrics file, the run log line, and last whatever the
// program's main adds for its road (standard error here), in its own order.
TEST(Notificadores, OrdemDaExecucao)
{
    std::vector<std::unique_ptr<Notificador>> finais;
    finais.push_back(std::make_unique<NotificaErroPadrao>());
    QObject janela;
    finais.push_back(std::make_unique<NotificaAlerta>(&janela, [](const QString&) {}));
    const auto lista = NotificadoresDaExecucao(QStringLiteral("/inst/"), QStringLiteral("/inst/CONFIG.ini"), std::move(finais));
    const std::type_info* esperada[] = {&typeid(NotificaEmail), &typeid(NotificaMonitor), &typeid(NotificaMetricas),
                                        &typeid(NotificaRegistro), &typeid(NotificaErroPadrao), &typeid(NotificaAlerta)};
    ASSERT_EQ(lista.size(), std::size(esperada));
    for (size_t i = 0; i < lista.size(); ++i) {
        ASSERT_NE(lista[i], nullptr) << i;
        const Notificador& notificador = *lista[i];
        EXPECT_EQ(typeid(notificador), *esperada[i]) << i << ": " << typeid(notificador).name();
    }
}

TEST_F(FormatosBrasileiros, NotificadoresDoDesfecho)
{
    QTemporaryDir dir;
    const QString registro = dir.path() + QStringLiteral("/registro.txt");
    QObject janela;
    QStringList alertas;
    NotificaRegistro linha(dir.path());
    NotificaAlerta alerta(&janela, [&alertas](const QString& texto) { alertas << texto; });
    EXPECT_FALSE(linha.esperaPessoa());
    EXPECT_TRUE(alerta.esperaPessoa());

    const struct {
        bool alerta;
        const char* mensagem;
        QList<StatusCopia> copias;
        const char* textoDoAlerta;  // none when null
        const char* fimDaLinha;
    } casos[] = {
        {true, "Backup NÃO FOI realizado!", {}, "Erro no backup diário: Backup NÃO FOI realizado!",
         " - Base  - FALHA - Backup NÃO FOI realizado!"},
        {true, "", {Copia("FTP", "FTP sem conexão")}, "Erro no backup diário: Local OK; FTP sem conexão",
         " - Base  - FALHA - Local OK; FTP sem conexão"},
        {false, "Backup NÃO FOI realizado!", {}, nullptr, " - Base  - FALHA - Backup NÃO FOI realizado!"},
        {true, "", {Copia("FTP", "FTP OK")}, nullptr, " - Base  - OK - Executado com sucesso; FTP OK; iniciado 25/12/2023 09:30:00"},
    };
    for (const auto& c : casos) {
        alertas.clear();
        QFile::remove(registro);
        Desfecho d;
        d.inicio = Inicio;
        d.alerta = c.alerta;
        if (*c.mensagem)
            d.falhaEm(TipoDesfecho::Backup, Falha{QString::fromUtf8(c.mensagem)});
        d.copias = c.copias;
        const QDateTime antes = QDateTime::currentDateTime();
        ASSERT_TRUE(linha.notifica(d).ok());
        ASSERT_TRUE(alerta.notifica(d).ok());
        const QByteArray bytes = LeArquivo(registro);
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        EXPECT_EQ(bytes.count('\n'), 1);
        const QString texto = QString::fromLocal8Bit(bytes.chopped(2));
        EXPECT_TRUE(texto.endsWith(QString::fromUtf8(c.fimDaLinha))) << texto.toStdString();
        const QDateTime quando = QDateTime::fromString(texto.left(19), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        EXPECT_LE(qAbs(quando.secsTo(antes)), 2) << texto.toStdString();
        EXPECT_EQ(alertas, c.textoDoAlerta ? QStringList{QString::fromUtf8(c.textoDoAlerta)} : QStringList()) << c.fimDaLinha;
    }
}

// The failure notice's text: the subject from the settings (or the database
// name), the run log line, the machine, the database, the newest archive of this
// database with its age, and the end of the report of the gbak call that failed.
TEST_F(FormatosBrasileiros, TextoDoAvisoDeFalha)
{
    QTemporaryDir dir;
    const QString vazio = PastaTeste(dir, QStringLiteral("vazio")) + QLatin1Char('/');
    const QString copias = PastaTeste(dir, QStringLiteral("copias")) + QLatin1Char('/');
    const auto planta = [&](const char* nome, const QDateTime& quando) {
        ASSERT_TRUE(GravaArquivo(copias + QLatin1String(nome), "zip"));
        QFile f(copias + QLatin1String(nome));
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_TRUE(f.setFileTime(quando, QFileDevice::FileModificationTime));
    };
    // The newest of this database is the one of the 23rd; others' files and a
    // user's own are newer still.
    planta("BASE-20-12-2023-2300.bkp.zip", QDateTime(QDate(2023, 12, 20), QTime(23, 0, 5)));
    planta("BASE-23-12-2023-2300.bkp.zip", QDateTime(QDate(2023, 12, 23), QTime(23, 0, 7)));
    planta("OUTRA-24-12-2023-2300.bkp.zip", QDateTime(QDate(2023, 12, 24), QTime(23, 0, 0)));
    planta("BASE.zip", QDateTime(QDate(2023, 12, 25), QTime(8, 0, 0)));
    const QDateTime agora(QDate(2023, 12, 25), QTime(9, 31, 0));

    QByteArray relatorioLongo = "gbak:ERROR:cannot attach\n";
    for (int i = 1; i <= 40; ++i)
        relatorioLongo += "gbak:linha " + QByteArray::number(i) + "\n";
    const struct {
        const char* caso;
        const char* assunto;     // EmailAssu
        QString destino;
        const char* mensagem;
        QByteArray backup, restauracao;
        const char* assuntoAviso;
        QStringList contem;
        QStringList naoContem;
        bool restauracaoFalhou = false;
        QByteArray errosRestauracao{};
    } casos[] = {
        {"verificação, sem cópia", "", vazio, "Pasta destino não acessível.", {}, {}, "FALHA - Backup BASE",
         {QStringLiteral("Nenhuma cópia boa deste banco em ") + vazio + QLatin1Char('.')},
         {QStringLiteral("relatório")}},
        {"gbak: as linhas de erro e o fim", "Cópias da loja", copias, "Detectado erro no registro da cópia.", relatorioLongo, {},
         "FALHA - Cópias da loja",
         {QStringLiteral("Última cópia boa deste banco em ") + copias
              + QStringLiteral(": BASE-23-12-2023-2300.bkp.zip, de 23/12/2023 23:00:07 (há 2 dias).\n"),
          QStringLiteral("Fim do relatório do gbak (backup):\ngbak:ERROR:cannot attach\n[...]\ngbak:linha 12\n"),
          QStringLiteral("gbak:linha 40\n")},
         {QStringLiteral("gbak:linha 11\n")}},
        {"teste de restauração", "", copias, "Falha na restauração.", "gbak:readied database\n",
         "gbak:opened file x\ngbak: error: restore failed\n", "FALHA - Backup BASE",
         {QStringLiteral("Fim do relatório do gbak (teste de restauração):\ngbak:opened file x\ngbak: error: restore failed\n")},
         {QStringLiteral("readied")}},
        // The restore failed without a report of its own: its error output, not
        // the backup's report.
        {"teste de restauração sem relatório", "", copias, "Análise NÃO FOI realizada!", "gbak:readied database\n", {},
         "FALHA - Backup BASE",
         {QStringLiteral("\n\nSaída de erros do gbak (teste de restauração):\ngbak: ERROR:cannot open status and error output file x\n")},
         {QStringLiteral("readied"), QStringLiteral("Fim do relatório")}, true,
         "gbak: ERROR:cannot open status and error output file x\n"},
        {"sem banco informado", "", {}, "Necessário informar pasta de destino.", {}, {}, "FALHA - Backup",
         {QStringLiteral("Nenhuma cópia boa deste banco: a pasta de destino não está informada.")}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Configuracao cfg;
        cfg.Host = QStringLiteral("servidor:");
        cfg.Origem = c.destino.isEmpty() ? QString() : QStringLiteral("/dados/BASE.FDB");
        cfg.Destino = c.destino;
        cfg.Email.EmailAssu = QString::fromUtf8(c.assunto);
        Desfecho d;
        d.tipo = TipoDesfecho::Backup;
        d.inicio = Inicio;
        d.falha = Falha{QString::fromUtf8(c.mensagem)};
        d.gbak.relatorioBackup = c.backup;
        d.gbak.relatorioRestauracao = c.restauracao;
        d.gbak.restauracaoFalhou = c.restauracaoFalhou;
        d.gbak.errosRestauracao = c.errosRestauracao;
        const MensagemAviso m = ComposicaoAviso(d, cfg, agora, QStringLiteral("caixa-01"));
        EXPECT_EQ(m.assunto, QString::fromUtf8(c.assuntoAviso));
        const QString cabeca = QStringLiteral("25/12/2023 09:31:00 - Base  - FALHA - ") + d.falha->texto() + QStringLiteral("\n\n")
            + QStringLiteral("Máquina: caixa-01\nBanco de dados: servidor:") + cfg.Origem + QStringLiteral("\n\n");
        EXPECT_TRUE(m.texto.startsWith(cabeca)) << m.texto.toStdString();
        for (const QString& t : c.contem)
            EXPECT_TRUE(m.texto.contains(t)) << t.toStdString() << "\n---\n" << m.texto.toStdString();
        for (const QString& t : c.naoContem)
            EXPECT_FALSE(m.texto.contains(t)) << t.toStdString() << "\n---\n" << m.texto.toStdString();
    }

    // A further database's notice names it in the subject, whoever wrote the
    // subject, and before the database's file; the first database's reads as above.
    for (const char* assunto : {"", "Loja"}) {
        SCOPED_TRACE(assunto);
        Configuracao cfg;
        cfg.Host = QStringLiteral("servidor:");
        cfg.Origem = QStringLiteral("/dados/BASE.FDB");
        cfg.Destino = copias;
        cfg.Email.EmailAssu = QString::fromUtf8(assunto);
        Desfecho d;
        d.banco = QStringLiteral("FISCAL");
        d.inicio = Inicio;
        d.falhaEm(TipoDesfecho::Backup, Falha{QStringLiteral("Backup NÃO FOI realizado!")});
        const MensagemAviso m = ComposicaoAviso(d, cfg, agora, QStringLiteral("caixa-01"));
        EXPECT_EQ(m.assunto, *assunto ? QStringLiteral("FALHA - Loja - Base FISCAL") : QStringLiteral("FALHA - Backup BASE - Base FISCAL"));
        EXPECT_TRUE(m.texto.startsWith(QStringLiteral("25/12/2023 09:31:00 - Base FISCAL - FALHA - Backup NÃO FOI realizado!\n\n"
                                                      "Máquina: caixa-01\nBase: FISCAL\nBanco de dados: servidor:/dados/BASE.FDB\n\n")))
            << m.texto.toStdString();
    }

    // The notifiers' own statuses close the line, after the copies.
    Desfecho d;
    d.inicio = Inicio;
    d.copias = {Copia("FTP", "FTP: recusado")};
    d.avisos = {{TipoAviso::Email, std::nullopt}};
    EXPECT_EQ(TextoResultado(d), QStringLiteral(" - FALHA - Local OK; FTP: recusado; Aviso por email enviado"));
    // Each notifier's status as the line words it; a ping or a metrics file
    // that went says nothing there.
    const struct {
        StatusAviso status;
        QString texto;
    } avisos[] = {
        {{TipoAviso::Email, std::nullopt}, QStringLiteral("Aviso por email enviado")},
        {{TipoAviso::Email, Falha{QStringLiteral("sem conexão")}}, QStringLiteral("Aviso por email: sem conexão")},
        {{TipoAviso::Monitor, Falha{QStringLiteral("HTTP 503")}}, QStringLiteral("Monitor: HTTP 503")},
        {{TipoAviso::Monitor, std::nullopt}, QString()},
        {{TipoAviso::Metricas, Falha{QStringLiteral("sem espaço")}}, QStringLiteral("Métricas: sem espaço")},
        {{TipoAviso::Metricas, std::nullopt}, QString()},
    };
    for (const auto& c : avisos) {
        EXPECT_EQ(TextoAviso(c.status), c.texto) << c.texto.toStdString();
        d.avisos = {c.status};
        EXPECT_EQ(TextoResultado(d), QStringLiteral(" - FALHA - Local OK; FTP: recusado")
                                         + (c.texto.isEmpty() ? QString() : QStringLiteral("; ") + c.texto))
            << c.texto.toStdString();
    }
}

// A notifier that fails keeps none of the others from being told: the run log
// that cannot be written (a folder in its place) does not stop the next one, and
// the outcome then asks for a failing exit code.
TEST_F(FormatosBrasileiros, NotificadorQueFalhaNaoCalaOsOutros)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + QLatin1Char('/');
    const QString outra = PastaTeste(dir, QStringLiteral("outra")) + QLatin1Char('/');
    ASSERT_TRUE(GravaArquivo(pasta + QStringLiteral("CONFIG.ini"), "[Sistema]\r\nAlerta=0\r\n"));
    ASSERT_TRUE(QDir().mkdir(pasta + QStringLiteral("registro.txt")));
    NotificaRegistro quebrado(pasta);
    NotificaRegistro bom(outra);
    SemProgresso progresso;
    const Desfecho d = ExecutaBackup({pasta, pasta + QStringLiteral("CONFIG.ini"), progresso, {&quebrado, &bom}});
    EXPECT_TRUE(d.notificacaoFalhou);
    EXPECT_EQ(d.codigoSaida(), 1);
    ASSERT_TRUE(d.falha.has_value());
    EXPECT_EQ(d.falha->etapa, QStringLiteral("Verificação"));
    const QString texto = QString::fromLocal8Bit(LeArquivo(outra + QStringLiteral("registro.txt")));
    EXPECT_TRUE(texto.endsWith(QStringLiteral(" - Base  - FALHA - Ferramenta para backup não localizada (GBAK).\r\n")))
        << texto.toStdString();
}

// A whole run that fails, with the real alert: by the time the alert waits for
// its click, the line is written and the run lock is free; the prompt button
// brings the dialog back. The run waits on a worker thread, as in the program.
TEST_F(FormatosBrasileiros, AlertaRealVemDepoisDoRegistroEDaTrava)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(GravaArquivo(pasta + QStringLiteral("CONFIG.ini"), "[Sistema]\r\nAlerta=1\r\n"));
    QObject janela;
    NotificaRegistro linha(pasta);
    NotificaAlerta alerta(&janela, [](const QString& texto) { Confirma(texto, QStringLiteral("&Verificar processo."), QString()); });
    SemProgresso progresso;

    int mostrado = 0;
    bool registroAntesDaEscolha = false;
    bool travaLivreAntesDaEscolha = false;
    std::function<void()> responde = [&] {
        auto* caixa = qobject_cast<DialogoAviso*>(QApplication::activeModalWidget());
        if (!caixa) {
            QTimer::singleShot(20, responde);
            return;
        }
        ++mostrado;
        registroAntesDaEscolha = QFile::exists(pasta + QStringLiteral("registro.txt"));
        TravaExecucao outra(pasta);
        travaLivreAntesDaEscolha = outra.adquire(QDateTime::currentDateTime());
        EXPECT_EQ(caixa->text(), QStringLiteral("Erro no backup diário: Ferramenta para backup não localizada (GBAK)."));
        QStringList legendas;
        for (QAbstractButton* b : caixa->buttons())
            legendas << b->text();
        EXPECT_EQ(legendas, (QStringList{QStringLiteral(">>"), QStringLiteral("&Verificar processo.")}));
        const QString alvo = mostrado == 1 ? QStringLiteral(">>") : QStringLiteral("&Verificar processo.");
        for (QAbstractButton* b : caixa->buttons())
            if (b->text() == alvo) {
                b->click();
                break;
            }
        if (mostrado == 1)
            QTimer::singleShot(20, responde);
    };
    QTimer::singleShot(20, responde);

    std::optional<Desfecho> d;
    QEventLoop espera;
    QThread* trabalho = QThread::create([&] {
        d = ExecutaBackup({pasta, pasta + QStringLiteral("CONFIG.ini"), progresso, {&linha, &alerta}});
    });
    QObject::connect(trabalho, &QThread::finished, &espera, &QEventLoop::quit, Qt::QueuedConnection);
    trabalho->start();
    espera.exec();
    trabalho->wait();
    delete trabalho;

    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->codigoSaida(), 1);
    EXPECT_EQ(mostrado, 2);
    EXPECT_TRUE(registroAntesDaEscolha);
    EXPECT_TRUE(travaLivreAntesDaEscolha);
    const QString texto = QString::fromLocal8Bit(LeArquivo(pasta + QStringLiteral("registro.txt")));
    EXPECT_TRUE(texto.endsWith(QStringLiteral(" - Base  - FALHA - Ferramenta para backup não localizada (GBAK).\r\n")))
        << texto.toStdString();
}

// The window as it opens: the described title, the fixed client area, centred on
// the screen.
TEST_F(FormatosBrasileiros, JanelaCentradaComOTituloDescrito)
{
    const TFm_Executa janela;
    // The version --version tells, never the file's date.
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Backup - www.vaultrun.com.br - v.") + VersaoDoPrograma());
    EXPECT_EQ(janela.size(), QSize(528, 81));
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE(qAbs(janela.geometry().center().x() - tela.center().x()), 1) << janela.geometry().x();
    EXPECT_LE(qAbs(janela.geometry().center().y() - tela.center().y()), 1) << janela.geometry().y();
}

// The upload's bar for an archive beyond an int's range: it moves in proportion,
// is full only at the end, and the estimate line counts the real kilobytes.
TEST(ImpressoraJanela, BarraDoEnvioAlemDe2GiB)
{
    const qint64 total = qint64(5) << 30;
    QLabel rotulo, previsao;
    QProgressBar barra;
    ImpressoraJanela impressora(&rotulo, &barra, &previsao);
    impressora.etapa(QStringLiteral("Enviando FTP"));
    impressora.bytes(0, total);
    EXPECT_EQ(barra.value(), 0);
    EXPECT_EQ(previsao.text(), QStringLiteral("Previsão: Calculando - 0/5242880"));
    impressora.bytes(total / 2, total);
    EXPECT_NEAR(double(barra.value()) / barra.maximum(), 0.5, 1e-6);
    impressora.bytes(total - 1, total);
    EXPECT_LT(barra.value(), barra.maximum());
    impressora.bytes(total, total);
    EXPECT_EQ(barra.value(), barra.maximum());
    EXPECT_TRUE(previsao.text().endsWith(QStringLiteral("5242880/5242880"))) << previsao.text().toStdString();
    EXPECT_EQ(rotulo.text(), QStringLiteral("Enviando FTP"));
}

// gbak's time in the window: the countdown text after the stage, the bar one
// step a second up to the expected time, never Qt's busy bar.
TEST(ImpressoraJanela, ContagemDoGbak)
{
    QLabel rotulo, previsao;
    QProgressBar barra;
    ImpressoraJanela impressora(&rotulo, &barra, &previsao);
    impressora.etapa(QStringLiteral("Cópia segurança - "));
    impressora.tempo(0, 130);
    EXPECT_EQ(rotulo.text(), QStringLiteral("Cópia segurança - Restando: 02:10M"));
    EXPECT_EQ(barra.maximum(), 130);
    EXPECT_EQ(barra.value(), 0);
    impressora.tempo(131, 130);
    EXPECT_EQ(rotulo.text(), QStringLiteral("Cópia segurança - Medindo: 02:11M"));
    EXPECT_EQ(barra.value(), 130);
    impressora.tempo(3, 0);
    EXPECT_EQ(rotulo.text(), QStringLiteral("Cópia segurança - Medindo: 03S"));
    EXPECT_EQ(barra.maximum(), 1);
    EXPECT_EQ(barra.value(), 0);
    impressora.etapa(QStringLiteral("Aguardando retorno cópia..."));
    EXPECT_TRUE(barra.isHidden());
    EXPECT_EQ(rotulo.text(), QStringLiteral("Aguardando retorno cópia..."));
}

// Without a display: one line per stage, not one per second of countdown, and
// no line for a bare stage prefix.
TEST(ImpressoraErroPadrao, UmaLinhaPorEtapa)
{
    QStringList linhas;
    ImpressoraErroPadrao impressora([&linhas](const QString& l) { linhas << l; });
    impressora.etapaDaContagem(QStringLiteral("Cópia segurança - "));
    for (int s = 0; s <= 3; ++s)
        impressora.tempo(s, 2);
    impressora.etapa(QStringLiteral("Aguardando retorno cópia..."));
    impressora.etapa(QStringLiteral("Compactando arquivo..."));
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("Cópia segurança - Restando: 02S"), QStringLiteral("Cópia segurança - Medindo: 02S"),
                                   QStringLiteral("Aguardando retorno cópia..."), QStringLiteral("Compactando arquivo...")}));
}

// The printer decides from the calls and their figures, never from the words it
// was given: which lines a sequence of calls prints.
TEST(ImpressoraErroPadrao, LinhasDeUmaSequencia)
{
    // 'P' etapaDaContagem, 'E' etapa, 'T' tempo(decorridos, esperados).
    struct Chamada {
        char tipo;
        const char* texto;
        int decorridos;
        int esperados;
    };
    struct Caso {
        const char* nome;
        std::vector<Chamada> chamadas;
        QStringList linhas;
    };
    const QString copia = QStringLiteral("Cópia segurança - ");
    const Caso casos[] = {
        {"sem duração anterior, só Medindo", {{'P', "Cópia segurança - ", 0, 0}, {'T', "", 0, 0}, {'T', "", 1, 0}, {'T', "", 70, 0}},
         {copia + QStringLiteral("Medindo: 00S")}},
        {"duração negativa editada à mão conta como nenhuma", {{'P', "Cópia segurança - ", 0, 0}, {'T', "", 0, -5}, {'T', "", 1, -5}},
         {copia + QStringLiteral("Medindo: 00S")}},
        {"a mesma contagem depois de outra etapa volta a ser dita",
         {{'P', "Cópia segurança - ", 0, 0}, {'T', "", 0, 90}, {'E', "Aguardando retorno cópia...", 0, 0},
          {'P', "Cópia segurança - ", 0, 0}, {'T', "", 0, 90}},
         {copia + QStringLiteral("Restando: 01:30M"), QStringLiteral("Aguardando retorno cópia..."), copia + QStringLiteral("Restando: 01:30M")}},
        {"duas contagens seguidas, cada uma com sua linha",
         {{'P', "Cópia segurança - ", 0, 0}, {'T', "", 0, 3}, {'P', "Análise cópia - ", 0, 0}, {'T', "", 0, 3}, {'T', "", 4, 3}},
         {copia + QStringLiteral("Restando: 03S"), QStringLiteral("Análise cópia - Restando: 03S"), QStringLiteral("Análise cópia - Medindo: 04S")}},
        {"a mesma etapa duas vezes é uma linha", {{'E', "Enviando FTP", 0, 0}, {'E', "Enviando FTP", 0, 0}}, {QStringLiteral("Enviando FTP")}},
        {"uma etapa em branco não é linha", {{'E', "  ", 0, 0}, {'E', "Compactando arquivo...", 0, 0}},
         {QStringLiteral("Compactando arquivo...")}},
        // The words are the stage's, not a signal: only the call says that a
        // countdown follows.
        {"uma etapa comum é dita como veio, mesmo terminando em traço",
         {{'E', "Provando cópia externa FTP - ", 0, 0}, {'E', "Medindo: tudo", 0, 0}},
         {QStringLiteral("Provando cópia externa FTP - "), QStringLiteral("Medindo: tudo")}},
    };
    for (const Caso& c : casos) {
        QStringList linhas;
        ImpressoraErroPadrao impressora([&linhas](const QString& l) { linhas << l; });
        for (const Chamada& ch : c.chamadas) {
            const QString texto = QString::fromUtf8(ch.texto);
            if (ch.tipo == 'P')
                impressora.etapaDaContagem(texto);
            else if (ch.tipo == 'E')
                impressora.etapa(texto);
            else
                impressora.tempo(ch.decorridos, ch.esperados);
        }
        EXPECT_EQ(linhas, c.linhas) << c.nome;
    }
}

}
