// The runner's command line and the outcome it tells as data: the installed
// program started as a scheduler or another program starts it, its standard
// output read back with Qt's own JSON reader, not the runner's.
#include "TravaExecucao.h"
#include "apoio/Arquivos.h"
#include "apoio/Instalacao.h"
#include "apoio/Processos.h"
#include "registro/ResultadoExecucao.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Help and version answer on standard output and run nothing; an option the
// program does not know, or a stray argument, is refused with exit code 2 and
// a sentence that names it, before any run: no gbak, no line in the run log.
TEST(LinhaDeComandoVaultrun, OpcoesConhecidasEDesconhecidas)
{
    QTemporaryDir dir;
    const QString args = dir.path() + QStringLiteral("/args");
    const struct {
        QStringList argumentos;
        int codigo;
        bool naSaidaPadrao;   // the answer on standard output (else on standard error)
        const char* padrao;   // a regular expression the answer matches
    } casos[] = {
        // Every option, one line each.
        {{QStringLiteral("--help")}, 0, true,
         "^uso: Vaultrun \\[--incremental\\] \\[--banco NOME\\] \\[--sem-janela\\] \\[--json\\]\\n(.|\\n)*\\n  --banco NOME "
         "(.|\\n)*\\n  --incremental (.|\\n)*\\n  --sem-janela "
         "(.|\\n)*\\n  --json (.|\\n)*\\n  -h, --help (.|\\n)*\\n  -v, --version "},
        // Help wins over anything else given, a wrong option or argument included.
        {{QStringLiteral("--sem-janela"), QStringLiteral("--semjanela"), QStringLiteral("--help")}, 0, true, "^uso: Vaultrun "},
        {{QStringLiteral("agora"), QStringLiteral("-h")}, 0, true, "^uso: Vaultrun "},
        {{QStringLiteral("--version"), QStringLiteral("--help")}, 0, true, "^uso: Vaultrun "},
        {{QStringLiteral("-h")}, 0, true, "^uso: Vaultrun "},
        {{QStringLiteral("--version")}, 0, true, "^Vaultrun \\d+\\.\\d+(\\.\\d+)?\\n$"},
        {{QStringLiteral("-v")}, 0, true, "^Vaultrun \\d+\\.\\d+"},
        {{QStringLiteral("--sem-janela"), QStringLiteral("--semjanela")}, 2, false,
         "^Vaultrun: opção desconhecida: semjanela\\nuso: Vaultrun "},
        {{QStringLiteral("-x")}, 2, false, "^Vaultrun: opção desconhecida: x\\n"},
        {{QStringLiteral("--sem-janela"), QStringLiteral("agora")}, 2, false, "^Vaultrun: argumento inesperado: agora\\n"},
        {{QStringLiteral("--json=sim")}, 2, false, "^Vaultrun: .*json"},
        // --banco takes one name, once; whether the file has it is asked later.
        {{QStringLiteral("--banco")}, 2, false, "^Vaultrun: .*banco"},
        {{QStringLiteral("--banco"), QStringLiteral(" ")}, 2, false, "^Vaultrun: --banco sem o nome do banco\\n"},
        {{QStringLiteral("--banco"), QStringLiteral("Sistema"), QStringLiteral("--banco=FISCAL")}, 2, false,
         "^Vaultrun: --banco dado mais de uma vez\\n"},
    };
    for (const auto& c : casos) {
        const QString nome = c.argumentos.join(u' ');
        const Instalacao inst(PastaTeste(dir, QStringLiteral("inst")));
        QFile::remove(inst.pasta + QStringLiteral("registro.txt"));
        const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
        inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n"));
        const SaidasExecucao s = inst.ExecutaComArgumentos(c.argumentos, Instalacao::AmbienteGbakFalso(QString(), args));
        EXPECT_EQ(s.codigo, c.codigo) << nome.toStdString() << s.erros.constData();
        const QString resposta = QString::fromUtf8(c.naSaidaPadrao ? s.padrao : s.erros);
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.padrao)).match(resposta).hasMatch())
            << nome.toStdString() << ": " << resposta.toStdString();
        EXPECT_TRUE((c.naSaidaPadrao ? s.erros : s.padrao).isEmpty()) << nome.toStdString();
        EXPECT_FALSE(QFileInfo::exists(inst.pasta + QStringLiteral("registro.txt"))) << nome.toStdString();
        EXPECT_FALSE(QFileInfo::exists(args)) << nome.toStdString() << ": gbak ran";
        EXPECT_TRUE(ConteudoPasta(destino).isEmpty()) << nome.toStdString();
    }
}

// With --json the outcome comes as one JSON line on standard output, the same
// outcome the run log line states: for a good run, a failed gbak, a failed
// check and a run the lock refuses. Without --json standard output stays empty.
TEST(SaidaJson, UmaLinhaComODesfechoDaExecucao)
{
    QTemporaryDir dir;
    const struct {
        const char* nome;
        const char* modos;      // the stand-in gbak's
        bool comDestino;
        bool travada;           // another run holds the lock
        int codigo;
        const char* veredito;
        const char* tipo;
        const char* mensagem;   // how the sentence begins
        bool arquivo;           // an archive was made, and gbak's times are known
    } casos[] = {
        {"sucesso", "", true, false, 0, "OK", "sucesso", "", true},
        {"falha do gbak", "erro_log", true, false, 1, "FALHA", "backup", "Detectado erro no registro da cópia.", false},
        {"verificação", "", false, false, 1, "FALHA", "verificacao", "Necessário informar pasta de destino (Destino).", false},
        {"outra execução", "", true, true, 1, "FALHA", "outra-execucao", "Outra execução do backup está em andamento.", false},
    };
    for (const auto& c : casos) {
        const Instalacao inst(PastaTeste(dir, QString::fromUtf8(c.nome)));
        const QString destino = PastaTeste(dir, QString::fromUtf8(c.nome) + QStringLiteral("-destino")) + QLatin1Char('/');
        inst.GravaConfig(ConfigFalso(c.comDestino ? destino : QString(), "Restaura=1\r\n"));
        std::optional<TravaExecucao> outra;
        if (c.travada) {
            outra.emplace(inst.pasta);
            ASSERT_TRUE(outra->adquire(QDateTime::currentDateTime()));
        }
        const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
        const SaidasExecucao s = inst.ExecutaComArgumentos({QStringLiteral("--sem-janela"), QStringLiteral("--json")},
                                 Instalacao::AmbienteGbakFalso(QString::fromUtf8(c.modos)));
        outra.reset();
        EXPECT_EQ(s.codigo, c.codigo) << c.nome << s.erros.constData();
        ASSERT_TRUE(s.padrao.endsWith('\n')) << c.nome << s.padrao.constData();
        ASSERT_EQ(s.padrao.count('\n'), 1) << c.nome << s.padrao.constData();
        QJsonParseError erro;
        const QJsonDocument doc = QJsonDocument::fromJson(s.padrao, &erro);
        ASSERT_EQ(erro.error, QJsonParseError::NoError) << c.nome << s.padrao.constData();
        const QJsonObject o = doc.object();
        EXPECT_EQ(o[QStringLiteral("veredito")].toString(), QString::fromUtf8(c.veredito)) << c.nome;
        EXPECT_EQ(o[QStringLiteral("tipo")].toString(), QString::fromUtf8(c.tipo)) << c.nome;
        EXPECT_EQ(o[QStringLiteral("codigoSaida")].toInt(-9), c.codigo) << c.nome;
        const QString mensagem = o[QStringLiteral("mensagem")].toString();
        EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8(c.mensagem))) << c.nome << ": " << mensagem.toStdString();
        EXPECT_EQ(mensagem.isEmpty(), *c.mensagem == 0) << c.nome;
        EXPECT_EQ(o[QStringLiteral("copias")].toArray(), QJsonArray()) << c.nome;
        EXPECT_EQ(o[QStringLiteral("avisos")].toArray(), QJsonArray()) << c.nome;
        // The sentence is the run log line's, word for word.
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1) << c.nome;
        const QString texto = o[QStringLiteral("texto")].toString();
        EXPECT_TRUE(texto.startsWith(QString::fromUtf8(c.veredito) + QStringLiteral(" - "))) << texto.toStdString();
        EXPECT_TRUE(linhas.first().endsWith(QStringLiteral(" - Base  - ") + texto)) << linhas.first().toStdString();
        const QDateTime inicio = QDateTime::fromString(o[QStringLiteral("inicio")].toString(), Qt::ISODateWithMs);
        EXPECT_TRUE(inicio.isValid()) << c.nome;
        EXPECT_GE(inicio, antes) << c.nome;
        EXPECT_LE(inicio, QDateTime::currentDateTime()) << c.nome;
        const QString arquivo = o[QStringLiteral("arquivo")].toString();
        if (c.arquivo) {
            EXPECT_TRUE(arquivo.startsWith(destino)) << arquivo.toStdString();
            EXPECT_EQ(ConteudoPasta(destino), QStringList{QFileInfo(arquivo).fileName()}) << c.nome;
        } else {
            EXPECT_EQ(arquivo, QString()) << c.nome;
        }
        for (const char* duracao : {"milissegundosBackup", "milissegundosRestauracao"}) {
            const QJsonValue v = o[QLatin1String(duracao)];
            if (c.arquivo)
                EXPECT_GE(v.toDouble(-1), 0) << c.nome << ' ' << duracao;
            else
                EXPECT_TRUE(v.isNull()) << c.nome << ' ' << duracao;
        }
    }

    // Asked for nothing, it prints nothing there.
    const Instalacao inst(PastaTeste(dir, QStringLiteral("sem json")));
    const QString destino = PastaTeste(dir, QStringLiteral("sem json-destino")) + QLatin1Char('/');
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n"));
    const SaidasExecucao s = inst.ExecutaComArgumentos({QStringLiteral("--sem-janela")}, Instalacao::AmbienteGbakFalso(QString()));
    EXPECT_EQ(s.codigo, 0) << s.erros.constData();
    EXPECT_EQ(s.padrao, QByteArray());
    EXPECT_TRUE(s.erros.contains("- OK - Executado com sucesso")) << s.erros.constData();
}

// The reader takes back every field the writer puts, and nothing that is not
// such a line.
TEST(SaidaJson, LeOQueEscreveERecusaOResto)
{
    ResultadoExecucao cheio;
    cheio.banco = QStringLiteral("FISCAL");
    cheio.ok = false;
    cheio.tipo = TipoDesfecho::Sucesso;
    cheio.codigoSaida = 1;
    cheio.texto = QStringLiteral("FALHA - Local OK; FTP: 550 sem espaço \"x\"\\n; Email OK");
    cheio.arquivo = QStringLiteral("/cópias/BASE-12-12-2026-0200.bkp.zip");
    cheio.copias = {{QStringLiteral("FTP"), false, QStringLiteral("FTP: 550 sem espaço \"x\"\\n")},
                    {QStringLiteral("Email"), true, QStringLiteral("Email OK")}};
    cheio.avisos = {{TipoAviso::Email, std::nullopt},
                    {TipoAviso::Monitor, Falha{QStringLiteral("recusado \"x\"")}},
                    {TipoAviso::Metricas, std::nullopt}};
    cheio.provas = {{QStringLiteral("FTP"), Falha{QStringLiteral("CRC error \"x\"")}}, {QStringLiteral("S3"), std::nullopt}};
    cheio.alarmes = {{QStringLiteral("S3"), 3, 1, 0, true}};
    cheio.inicio = QDateTime(QDate(2026, 12, 12), QTime(2, 0, 0, 125));
    cheio.milissegundosBackup = 61250;
    cheio.milissegundosRestauracao = 0;
    ResultadoExecucao vazio;
    vazio.tipo = TipoDesfecho::Verificacao;
    vazio.mensagem = QStringLiteral("Necessário informar pasta de destino.");
    // A recovery point's run: its level and size; one the lock put off, or
    // stopped at its check, knows neither.
    ResultadoExecucao ponto = cheio;
    ponto.tipo = TipoDesfecho::Ponto;
    ponto.ponto = PontoExecucao{1, 3400000};
    ResultadoExecucao adiado;
    adiado.ok = true;
    adiado.codigoSaida = 0;
    adiado.tipo = TipoDesfecho::PontoAdiado;
    adiado.ponto = PontoExecucao{};
    for (const ResultadoExecucao& r : {cheio, vazio, ponto, adiado}) {
        const QByteArray linha = ResultadoEmJson(r);
        EXPECT_FALSE(linha.contains('\n')) << linha.constData();
        const std::optional<ResultadoExecucao> lido = ResultadoDeJson(linha);
        ASSERT_TRUE(lido.has_value()) << linha.constData();
        EXPECT_TRUE(*lido == r) << linha.constData();
        // The first database's line has no "banco": the line a file with one
        // database always gave.
        EXPECT_EQ(QJsonDocument::fromJson(linha).object().contains(QStringLiteral("banco")), !r.banco.isEmpty())
            << linha.constData();
        // Nor has a full run's line a "ponto": it stays byte for byte what it was.
        EXPECT_EQ(QJsonDocument::fromJson(linha).object().contains(QStringLiteral("ponto")), r.ponto.has_value())
            << linha.constData();
    }
    EXPECT_TRUE(ResultadoEmJson(ponto).contains(R"("ponto":{"bytes":3400000,"nivel":1},)")) << ResultadoEmJson(ponto).constData();
    EXPECT_TRUE(ResultadoEmJson(adiado).contains(R"("tipo":"ponto-adiado")")) << ResultadoEmJson(adiado).constData();
    EXPECT_TRUE(ResultadoEmJson(adiado).contains(R"("ponto":{"bytes":null,"nivel":null},)")) << ResultadoEmJson(adiado).constData();
    // Each notifier's status reads as its fields and as its words in the line.
    const QJsonArray avisos = QJsonDocument::fromJson(ResultadoEmJson(cheio)).object()[QStringLiteral("avisos")].toArray();
    const QJsonArray esperados{
        QJsonObject{{QStringLiteral("aviso"), QStringLiteral("email")}, {QStringLiteral("ok"), true},
                    {QStringLiteral("motivo"), QString()}, {QStringLiteral("texto"), QStringLiteral("Aviso por email enviado")}},
        QJsonObject{{QStringLiteral("aviso"), QStringLiteral("monitor")}, {QStringLiteral("ok"), false},
                    {QStringLiteral("motivo"), QStringLiteral("recusado \"x\"")},
                    {QStringLiteral("texto"), QStringLiteral("Monitor: recusado \"x\"")}},
        QJsonObject{{QStringLiteral("aviso"), QStringLiteral("metricas")}, {QStringLiteral("ok"), true},
                    {QStringLiteral("motivo"), QString()}, {QStringLiteral("texto"), QString()}},
    };
    EXPECT_EQ(avisos, esperados) << ResultadoEmJson(cheio).constData();
    // Each proof of an off-site copy likewise.
    const QJsonArray provas = QJsonDocument::fromJson(ResultadoEmJson(cheio)).object()[QStringLiteral("provas")].toArray();
    const QJsonArray provasEsperadas{
        QJsonObject{{QStringLiteral("destino"), QStringLiteral("FTP")}, {QStringLiteral("ok"), false},
                    {QStringLiteral("motivo"), QStringLiteral("CRC error \"x\"")},
                    {QStringLiteral("texto"), QStringLiteral("Prova remota FTP: CRC error \"x\"")}},
        QJsonObject{{QStringLiteral("destino"), QStringLiteral("S3")}, {QStringLiteral("ok"), true},
                    {QStringLiteral("motivo"), QString()}, {QStringLiteral("texto"), QStringLiteral("Prova remota S3 OK")}},
    };
    EXPECT_EQ(provas, provasEsperadas) << ResultadoEmJson(cheio).constData();
    // And what was found among the versions a destination keeps.
    const QJsonArray alarmes = QJsonDocument::fromJson(ResultadoEmJson(cheio)).object()[QStringLiteral("alarmes")].toArray();
    const QJsonArray alarmesEsperados{
        QJsonObject{{QStringLiteral("destino"), QStringLiteral("S3")}, {QStringLiteral("ocultas"), 3},
                    {QStringLiteral("sobrescritas"), 1}, {QStringLiteral("alheias"), 0}, {QStringLiteral("bloqueadas"), true},
                    {QStringLiteral("texto"), TextoAlarme(cheio.alarmes.first())}},
    };
    EXPECT_EQ(alarmes, alarmesEsperados) << ResultadoEmJson(cheio).constData();

    const QByteArray alheias[] = {
        "",
        "não é json",
        "[1, 2]",
        "{}",
        "- OK - Executado com sucesso",
        R"({"veredito": "TALVEZ", "tipo": "sucesso", "codigoSaida": 0})",
        R"({"veredito": "OK", "tipo": "outro", "codigoSaida": 0})",
        R"({"veredito": "OK", "tipo": "sucesso"})",
        R"({"veredito": "OK", "tipo": "sucesso", "codigoSaida": "0"})",
        R"({"veredito": "OK", "tipo": "sucesso", "codigoSaida": 0, "avisos": [{"aviso": "pombo", "ok": true}]})",
        R"({"veredito": "OK", "tipo": "sucesso", "codigoSaida": 0, "avisos": ["Aviso por email enviado"]})",
    };
    for (const QByteArray& linha : alheias)
        EXPECT_FALSE(ResultadoDeJson(linha).has_value()) << linha.constData();
}

// What was found among a destination's versions, in one sentence that says what
// and how many, and that the originals are there still, locked or not.
TEST(SaidaJson, TextoDoAlarme)
{
    const struct {
        AlarmeAdulteracao alarme;
        const char* texto;
    } casos[] = {
        {{QStringLiteral("S3"), 3, 1, 0, true},
         "S3: 3 cópias ocultas por marcas de remoção e 1 sobrescrita por outra versão que este programa não gravou; "
         "as versões originais bloqueadas continuam no servidor (Zozedad --listar)"},
        {{QStringLiteral("S3"), 1, 0, 0, false},
         "S3: 1 cópia oculta por uma marca de remoção; as versões originais continuam no servidor (Zozedad --listar)"},
        {{QStringLiteral("S3"), 0, 2, 0, true},
         "S3: 2 cópias sobrescritas por outras versões que este programa não gravou; "
         "as versões originais bloqueadas continuam no servidor (Zozedad --listar)"},
        {{QStringLiteral("S3"), 0, 0, 1, false}, "S3: 1 cópia que este programa não gravou (Zozedad --listar)"},
        {{QStringLiteral("S3"), 2, 3, 4, false},
         "S3: 2 cópias ocultas por marcas de remoção, 3 sobrescritas por outras versões que este programa não gravou e "
         "4 cópias que este programa não gravou; as versões originais continuam no servidor (Zozedad --listar)"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoAlarme(c.alarme), QString::fromUtf8(c.texto));
}

}
