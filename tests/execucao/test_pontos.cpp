// Recovery points made by the runner (Vaultrun --incremental) against the real
// Firebird server and its nbackup, gfix and fbstat: the points between changes,
// each archive read by independent readers and its chain restored by nbackup
// to exactly the rows of its moment; the chain a full run or a failed proof
// ends; the retention of whole chains; a point the lock puts off; the run
// killed in the middle of nbackup's copy, which the next run puts right; the
// run killed while it packs a level 0, and a level 0 archive deleted or
// changed in Destino, after which the next point opens a new chain and the
// restore of the newest point (Zozedad) brings back its rows; three points of
// one minute, each under a minute of its own; and an FTP server set up while a
// chain is open, which gets the chain's level 0 and restores a new server alone.
//
// Most runs are called in-process (ExecutaPonto) with the moment of the point
// given, so that hours pass between points without waiting; the command line,
// the kill and the JSON line go through the installed program.
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Instalacao.h"
#include "apoio/NbackupDeTeste.h"
#include "apoio/Processos.h"
#include "apoio/Servidores.h"
#include "apoio/Texto.h"
#include "apoio/RelogioDeTeste.h"
#include "apoio/Zip.h"
#include "zozedad/ProgramaZozedad.h"
#include "arquivos/MarcaArquivo.h"
#include "arquivos/NomeArquivo.h"
#include "configuracao/Configuracao.h"
#include "gbak/FerramentasFirebird.h"
#include "nbackup/ComandosNbackup.h"
#include "nbackup/EstadoBackupFisico.h"
#include "nbackup/ProvaCadeia.h"
#include "Desfecho.h"
#include "ExecucaoBackup.h"
#include "ExecucaoPonto.h"
#include "Notificador.h"
#include "TravaExecucao.h"
#include "estado/CadeiaGuardada.h"
#include "estado/EstadoExecucao.h"
#include "backup/PontoDeRecuperacao.h"
#include "progresso/SaidaProgresso.h"
#include "registro/ResultadoExecucao.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

const QString UsuarioFtp = QStringLiteral("copias");
const QByteArray SenhaFtp = "se nha#1";

ServidorNbackup Servidor() { return ServidorNbackupDeTeste(); }


EstadoBackupFisico Estado(const QString& banco)
{
    const LeituraBackupFisico l = LeEstadoBackupFisico(Servidor(), banco);
    EXPECT_TRUE(l.falha.vazio()) << l.falha.texto().toStdString();
    return l.estado;
}

// A moment to the minute, `horas` hours from now: points of one test apart by
// hours, and named after the full run's archive when that run is real.
QDateTime Hora(int horas)
{
    const QDateTime agora = QDateTime::currentDateTime();
    return QDateTime(agora.date(), QTime(agora.time().hour(), agora.time().minute())).addSecs(qint64(horas) * 3600);
}

class Pontos : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString banco;
    QString destino;  // Destino: the archives
    QString niveis;   // Log (and Rede): the chain's raw level 0
    std::unique_ptr<Instalacao> inst;

    void SetUp() override
    {
        AbreParaServidor(dir.path());
        banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
        CriaBanco(banco, 10);
        destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
        niveis = PastaTeste(dir, QStringLiteral("niveis")) + QLatin1Char('/');
        AbreParaServidor(destino);
        AbreParaServidor(niveis);
        inst = std::make_unique<Instalacao>(PastaTeste(dir, QStringLiteral("instalacao")));
    }

    QString Config() const { return inst->pasta + QStringLiteral("CONFIG.ini"); }

    // Settings of a database on this machine, its levels in Log (the same
    // folder as Rede, the server being here), then `demais`.
    void Configura(const QByteArray& demais, const QByteArray& gbak = "/usr/bin/gbak",
                   const QByteArray& host = "localhost:")
    {
        inst->GravaConfig(TextoConfig(banco, destino, niveis, demais, gbak, host));
    }

    static QByteArray TextoConfig(const QString& origem, const QString& destino, const QString& niveis,
                                  const QByteArray& demais, const QByteArray& gbak = "/usr/bin/gbak",
                                  const QByteArray& host = "localhost:")
    {
        return "[Sistema]\r\nGBAK=" + gbak + "\r\nHost=" + host + "\r\nOrigem=" + origem.toLocal8Bit()
               + "\r\nDestino=" + destino.toLocal8Bit() + "\r\nLog=" + niveis.toLocal8Bit()
               + "\r\nRede=" + niveis.toLocal8Bit() + "\r\nRestaura=1\r\nIncremental=60\r\n" + demais;
    }

    // The settings of an FTP account on `ftp`, its folder "copias".
    static QByteArray ContaFtp(const ServidorTeste& ftp)
    {
        return "FTPAtiv=1\r\nFTPHost=127.0.0.1\r\nFTPPort=" + QByteArray::number(ftp.porta()) + "\r\nFTPUser="
               + UsuarioFtp.toUtf8() + "\r\nFTPPass=" + SenhaGravada(SenhaFtp) + "\r\nFTPDir=copias\r\n";
    }

    // One point run in-process, as of `agora`, its line written to registro.txt;
    // any wait for a free minute on `relogio` (null: the machine's).
    Desfecho Ponto(const QDateTime& agora, Relogio* relogio = nullptr) const
    {
        SemProgresso progresso;
        NotificaRegistro registro(inst->pasta);
        return ExecutaPonto({inst->pasta, Config(), progresso, {&registro}, {}, agora, relogio});
    }

    // The built Zozedad beside `pasta`'s CONFIG.ini: --restaurar --ponto
    // ultimo --sim, then `mais`.
    static Saida RestauraUltimo(const QString& pasta, const QStringList& mais = {})
    {
        const QString programa = pasta + QStringLiteral("Zozedad");
        if (!QFileInfo::exists(programa)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(VAULTRUN_BUILD_DIR "/settings/Zozedad"), programa));
        }
        return RodaZozedad(programa, QStringList{QStringLiteral("--restaurar"), QStringLiteral("--ponto"),
                                                QStringLiteral("ultimo"), QStringLiteral("--sim")}
                                         + mais);
    }

    // The point `arquivo` (a bare archive name in Destino, or its path) and the
    // archives it needs, read by Python's zipfile and unzip -t, their entries
    // written out and applied by the real nbackup -R, level 0 first: the rows
    // of CLIENTES the database is brought back to; -1 when anything refused.
    int ClientesDoPonto(const QStringList& cadeia)
    {
        const QString pasta = PastaTeste(dir, QStringLiteral("restauro"));
        AbreParaServidor(pasta);
        QStringList entradas;
        for (const QString& nome : cadeia) {
            const ConteudoZip z = LeZip(destino + nome);
            EXPECT_TRUE(z.integro) << nome.toStdString();
            EXPECT_EQ(z.nomes, QStringList{nome.chopped(4)});
            const QString entrada = pasta + QLatin1Char('/') + nome.chopped(4);
            QFile::remove(entrada);
            if (!GravaArquivo(entrada, z.primeiro))
                return -1;
            entradas << entrada;
        }
        const QString restaurado = pasta + QStringLiteral("/PONTO.FDB");
        QFile::remove(restaurado);
        const ComandoGbak c = ComandoRestauraCadeia(Servidor(), restaurado, entradas);
        const SaidaFerramenta r = RodaFerramenta(c.programa, c.argumentos, c.senha);
        if (!r.ok) {
            ADD_FAILURE() << r.motivo.texto().toStdString();
            return -1;
        }
        QFile::setPermissions(restaurado, QFile::permissions(restaurado) | QFileDevice::ReadOther | QFileDevice::WriteOther);
        return ContaClientes(restaurado);
    }

    // What Destino holds, sorted by name as ConteudoPasta gives it.
    QStringList Arquivos() const { return ConteudoPasta(destino); }
    QStringList Niveis() const { return ConteudoPasta(niveis); }
};

QStringList Ordenada(QStringList nomes)
{
    nomes.sort();
    return nomes;
}

QString Zero(const QDateTime& momento) { return NomePontoDeRecuperacao(QStringLiteral("BASE"), momento, 0); }
QString Um(const QDateTime& momento, const QDateTime& cadeia)
{
    return NomePontoDeRecuperacao(QStringLiteral("BASE"), momento, 1, cadeia);
}

// The level of the next point, from the state's chain, the levels' folder and
// the destination folder: a level 1 only against a level 0 of this database
// that is still there, newer than the last full run, and whose archive in
// Destino is the one packed (the mark the state kept; its presence alone for a
// record of an earlier version, which kept none). A chain left for its
// archive says so; one left for a full run or a raw file gone says nothing.
TEST(NivelDoProximoPonto, SoContinuaACadeiaCujoNivelZeroAindaSeRestaura)
{
    const QDateTime zero(QDate(2026, 12, 13), QTime(3, 0));
    const QString nomeZero = Zero(zero).chopped(4);
    const QByteArray arquivo = "arquivo do nível 0";
    const MarcaArquivo marca{arquivo.size(), QCryptographicHash::hash(arquivo, QCryptographicHash::Sha256).toHex()};
    QByteArray trocado = arquivo;
    trocado[3] = 'X';
    const CadeiaRegistrada comMarca{nomeZero, marca};
    const CadeiaRegistrada semMarca{nomeZero};
    const QString ausente = QStringLiteral("arquivo do nível 0 da cadeia ausente em Destino (%1); nova cadeia aberta").arg(Zero(zero));
    const QString alterado = QStringLiteral("arquivo do nível 0 da cadeia alterado em Destino (%1); nova cadeia aberta").arg(Zero(zero));
    const struct {
        const char* nome;
        CadeiaRegistrada guardada;  // the state's chain
        QStringList niveis;         // in the levels' folder
        QStringList destino;        // in Destino, besides the level 0's archive
        std::optional<QByteArray> doZero;  // the level 0's archive in Destino; none: absent
        int nivel;
        QString nota;
    } casos[] = {
        {"cadeia valida", comMarca, {nomeZero}, {}, arquivo, 1, {}},
        {"registro antigo sem marca", semMarca, {nomeZero}, {}, QByteArray("qualquer conteúdo"), 1, {}},
        {"backup completo mais antigo", comMarca, {nomeZero}, {NomeArquivoBackup(QStringLiteral("BASE"), zero.addSecs(-3600))},
         arquivo, 1, {}},
        {"sem cadeia guardada", {}, {nomeZero}, {}, arquivo, 0, {}},
        {"nivel 0 apagado da pasta", comMarca, {}, {}, arquivo, 0, {}},
        {"backup completo depois", comMarca, {nomeZero}, {NomeArquivoBackup(QStringLiteral("BASE"), zero.addSecs(3600))},
         arquivo, 0, {}},
        {"backup completo no mesmo minuto", comMarca, {nomeZero}, {NomeArquivoBackup(QStringLiteral("BASE"), zero)}, arquivo, 0, {}},
        {"guardado um nivel 1", {Um(zero.addSecs(3600), zero).chopped(4)}, {Um(zero.addSecs(3600), zero).chopped(4)}, {},
         arquivo, 0, {}},
        {"nivel 0 de outro banco", {QStringLiteral("OUTRO-13-12-2026-0300.nbk0")},
         {QStringLiteral("OUTRO-13-12-2026-0300.nbk0")}, {}, arquivo, 0, {}},
        {"arquivo do nivel 0 ausente", comMarca, {nomeZero}, {}, std::nullopt, 0, ausente},
        {"arquivo ausente, registro antigo", semMarca, {nomeZero}, {}, std::nullopt, 0, ausente},
        {"arquivo truncado", comMarca, {nomeZero}, {}, arquivo.left(arquivo.size() - 1), 0, alterado},
        {"byte trocado, mesmo tamanho", comMarca, {nomeZero}, {}, trocado, 0, alterado},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir dir;
        const QString niveis = PastaTeste(dir, QStringLiteral("niveis"));
        const QString destino = PastaTeste(dir, QStringLiteral("destino"));
        for (const QString& n : caso.niveis)
            ASSERT_TRUE(GravaArquivo(niveis + QLatin1Char('/') + n, "nível"));
        for (const QString& n : caso.destino)
            ASSERT_TRUE(GravaArquivo(destino + QLatin1Char('/') + n, "arquivo"));
        if (caso.doZero) {
            ASSERT_TRUE(GravaArquivo(destino + QLatin1Char('/') + Zero(zero), *caso.doZero));
        }
        const ProximoNivel proximo = NivelDoProximoPonto(caso.guardada, QStringLiteral("BASE"), niveis, destino);
        EXPECT_EQ(proximo.nivel, caso.nivel);
        EXPECT_EQ(proximo.nota, caso.nota);
    }
}

// The chain as the state file keeps it: the level 0's name and its archive's
// mark come back as written; a record of an earlier version (the name alone)
// reads without a mark, as does a mark edited by hand into something that is
// none; grava({}) breaks the chain.
TEST(CadeiaGuardada, NomeEMarcaDoArquivoIdaEVolta)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("CONFIG.ini"));
    ASSERT_TRUE(GravaArquivo(config, "[Sistema]\r\n"));
    const CadeiaGuardada guardada(QStringLiteral("localhost:/dados/BASE.FDB"), QStringLiteral("BASE"), config);
    const MarcaArquivo marca{48213377, QByteArray(64, 'a')};
    ASSERT_TRUE(guardada.grava({QStringLiteral("BASE-13-12-2026-0300.nbk0"), marca}).ok());
    const QByteArray estado = LeArquivo(ArquivoEstado(config));
    EXPECT_TRUE(estado.contains("Cadeia=BASE-13-12-2026-0300.nbk0\r\nArquivo=48213377 " + QByteArray(64, 'a')))
        << estado.constData();
    CadeiaRegistrada lida = guardada.le();
    EXPECT_EQ(lida.nivelZero, QStringLiteral("BASE-13-12-2026-0300.nbk0"));
    EXPECT_EQ(lida.arquivo, marca);

    for (const QByteArray& linha : {QByteArray(), QByteArray("Arquivo=12 xyz\r\n"), QByteArray("Arquivo=-4 ") + QByteArray(64, 'a') + "\r\n"}) {
        SCOPED_TRACE(linha.constData());
        QByteArray antigo = estado;
        const qsizetype i = antigo.indexOf("Arquivo=");
        antigo.replace(i, antigo.indexOf('\n', i) + 1 - i, linha);
        ASSERT_TRUE(GravaArquivo(ArquivoEstado(config), antigo));
        lida = guardada.le();
        EXPECT_EQ(lida.nivelZero, QStringLiteral("BASE-13-12-2026-0300.nbk0"));
        EXPECT_FALSE(lida.arquivo.has_value());
    }

    ASSERT_TRUE(guardada.grava({}).ok());
    EXPECT_TRUE(guardada.le().vazia());
    EXPECT_FALSE(guardada.le().arquivo.has_value());
}

// The minute a point is named after: its own while no point of the database
// (of any level, in Destino) nor a raw level (in the levels' folder) holds it,
// else the first later one free. Another database's points and the full
// archives take no minute of a point.
TEST(MomentoDoPonto, PrimeiroMinutoQueNenhumPontoTem)
{
    const QDateTime m(QDate(2026, 12, 13), QTime(3, 0));
    const QDateTime agora = m.addSecs(25);
    const struct {
        const char* nome;
        QStringList niveis;
        QStringList destino;
        QDateTime esperado;
    } casos[] = {
        {"livre", {}, {}, m},
        {"nivel 0 no destino", {}, {Zero(m)}, m.addSecs(60)},
        {"nivel 1 no destino", {}, {Um(m, m.addSecs(-3600))}, m.addSecs(60)},
        {"nivel bruto na pasta", {Zero(m).chopped(4)}, {}, m.addSecs(60)},
        {"dois minutos tomados", {Zero(m).chopped(4)}, {Zero(m), Um(m.addSecs(60), m)}, m.addSecs(120)},
        {"outro banco e backup completo", {},
         {NomePontoDeRecuperacao(QStringLiteral("OUTRO"), m, 0), NomeArquivoBackup(QStringLiteral("BASE"), m)}, m},
        {"minuto anterior tomado", {}, {Zero(m.addSecs(-60))}, m},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir dir;
        const QString niveis = PastaTeste(dir, QStringLiteral("niveis"));
        const QString destino = PastaTeste(dir, QStringLiteral("destino"));
        for (const QString& n : caso.niveis)
            ASSERT_TRUE(GravaArquivo(niveis + QLatin1Char('/') + n, "nível"));
        for (const QString& n : caso.destino)
            ASSERT_TRUE(GravaArquivo(destino + QLatin1Char('/') + n, "arquivo"));
        EXPECT_EQ(MomentoDoPonto(agora, QStringLiteral("BASE"), niveis, destino), caso.esperado);
    }
}

// A level 0, then two levels 1 against it with rows added between them: each
// run proves its point, packs it into Destino (the level 0 kept raw in Log for
// the next proofs, no level 1 left raw) and sends it to the FTP server; each
// point's archives, read by independent readers and applied by nbackup, give
// back exactly the rows of its moment. The line and the JSON say level and size.
TEST_F(Pontos, TresPontosComLinhasEntreElesRestauramCadaUmExato)
{
    const QString raiz = PastaTeste(dir, QStringLiteral("servidor"));
    ASSERT_TRUE(QDir().mkpath(raiz + QStringLiteral("/copias")));
    ServidorTeste ftp(QStringLiteral("ftp.py"), {QStringLiteral("--raiz"), raiz, QStringLiteral("--usuario"), UsuarioFtp,
                                                 QStringLiteral("--senha"), QString::fromLatin1(SenhaFtp)});
    ASSERT_TRUE(ftp.ok());
    Configura("FTPAtiv=1\r\nFTPHost=127.0.0.1\r\nFTPPort=" + QByteArray::number(ftp.porta()) + "\r\nFTPUser="
              + UsuarioFtp.toUtf8() + "\r\nFTPPass=" + SenhaGravada(SenhaFtp) + "\r\nFTPDir=copias\r\n");

    const QDateTime t0 = Hora(-3), t1 = Hora(-2), t2 = Hora(-1);
    const Desfecho d0 = Ponto(t0);
    AcrescentaClientes(banco, 11, 15);
    const Desfecho d1 = Ponto(t1);
    AcrescentaClientes(banco, 16, 22);
    const Desfecho d2 = Ponto(t2);

    const struct {
        const Desfecho& d;
        int nivel;
        QString arquivo;
        QStringList cadeia;
        int clientes;
    } casos[] = {
        {d0, 0, Zero(t0), {Zero(t0)}, 10},
        {d1, 1, Um(t1, t0), {Zero(t0), Um(t1, t0)}, 15},
        {d2, 1, Um(t2, t0), {Zero(t0), Um(t2, t0)}, 22},
    };
    const QStringList linhas = inst->LinhasRegistro();
    ASSERT_EQ(linhas.size(), 3) << linhas.join(QLatin1Char('\n')).toStdString();
    int i = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.arquivo.toStdString());
        EXPECT_FALSE(caso.d.falhou()) << TextoResultado(caso.d).toStdString();
        ASSERT_TRUE(caso.d.ponto.has_value());
        EXPECT_EQ(caso.d.ponto->nivel, caso.nivel);
        EXPECT_EQ(caso.d.arquivo, destino + caso.arquivo);
        EXPECT_EQ(caso.d.ponto->bytes, QFileInfo(destino + caso.arquivo).size());
        EXPECT_EQ(ModoDe(destino + caso.arquivo), 0600);
        ASSERT_EQ(caso.d.copias.size(), 1);
        EXPECT_TRUE(caso.d.copias.first().ok()) << caso.d.copias.first().texto.toStdString();
        EXPECT_EQ(LeArquivo(raiz + QStringLiteral("/copias/") + caso.arquivo), LeArquivo(destino + caso.arquivo));
        EXPECT_EQ(ClientesDoPonto(caso.cadeia), caso.clientes);

        const QString linha = linhas.at(i++);
        EXPECT_TRUE(linha.contains(QStringLiteral(" - Base  - OK - Ponto de recuperação nível %1 (").arg(caso.nivel)))
            << linha.toStdString();
        EXPECT_TRUE(linha.contains(QStringLiteral(") provado; ") + caso.d.copias.first().texto + QStringLiteral("; iniciado ")))
            << linha.toStdString();
        const QJsonObject json = QJsonDocument::fromJson(ResultadoEmJson(ResultadoDe(caso.d))).object();
        EXPECT_EQ(json.value(QStringLiteral("veredito")).toString(), QStringLiteral("OK"));
        EXPECT_EQ(json.value(QStringLiteral("ponto")).toObject().value(QStringLiteral("nivel")).toInt(-1), caso.nivel);
        EXPECT_EQ(qint64(json.value(QStringLiteral("ponto")).toObject().value(QStringLiteral("bytes")).toDouble()),
                  caso.d.ponto->bytes);
    }
    // The archives alone in Destino (no scratch of a proof, no raw level), the
    // chain's level 0 alone in Log, the database in no copy state.
    EXPECT_EQ(Arquivos(), Ordenada({Zero(t0), Um(t1, t0), Um(t2, t0)}));
    EXPECT_EQ(Niveis(), QStringList{Zero(t0).chopped(4)});
    EXPECT_EQ(Estado(banco), EstadoBackupFisico::Normal);
    EXPECT_FALSE(QFileInfo::exists(banco + QStringLiteral(".delta")));
}

// A full gbak run makes the next point a level 0, a new chain; the previous
// chain's raw level 0 goes once the new one is proven, and ManterPontos lets
// the old chain's archives go as a whole, never a level 1 without its level 0.
TEST_F(Pontos, BackupCompletoAbreNovaCadeiaEAAntigaSaiInteira)
{
    Configura("ManterPontos=2\r\n");
    const QDateTime t0 = Hora(-4), t1 = Hora(-3);
    ASSERT_FALSE(Ponto(t0).falhou());
    AcrescentaClientes(banco, 11, 20);
    ASSERT_FALSE(Ponto(t1).falhou());

    // The nightly run, now: its archive beside the points.
    SemProgresso progresso;
    NotificaRegistro registro(inst->pasta);
    const Desfecho completo = ExecutaBackup({inst->pasta, Config(), progresso, {&registro}});
    ASSERT_FALSE(completo.falhou()) << TextoResultado(completo).toStdString();
    const QString arquivoCompleto = QFileInfo(completo.arquivo).fileName();
    AcrescentaClientes(banco, 21, 25);

    const QDateTime t2 = Hora(1), t3 = Hora(2);
    const Desfecho novo = Ponto(t2);
    EXPECT_FALSE(novo.falhou()) << TextoResultado(novo).toStdString();
    EXPECT_EQ(novo.ponto->nivel, 0);
    // The old chain's newest point is 4 hours older than this one: gone whole.
    EXPECT_EQ(Arquivos(), Ordenada({Zero(t2), arquivoCompleto}));
    EXPECT_EQ(Niveis(), QStringList{Zero(t2).chopped(4)});

    AcrescentaClientes(banco, 26, 30);
    const Desfecho seguinte = Ponto(t3);
    EXPECT_FALSE(seguinte.falhou()) << TextoResultado(seguinte).toStdString();
    EXPECT_EQ(seguinte.ponto->nivel, 1);
    EXPECT_EQ(Arquivos(), Ordenada({Um(t3, t2), Zero(t2), arquivoCompleto}));
    EXPECT_EQ(ClientesDoPonto({Zero(t2), Um(t3, t2)}), 30);
}

// A chain whose level 0 was damaged on disk between two runs: the level 1 made
// against it fails its proof, which is the run's failure (its line names the
// level and the file), and nothing of that level is kept; the next run opens a
// new chain, proven, and the damaged file is gone.
TEST_F(Pontos, ProvaQueFalhaEAFalhaDoPontoEAProximaAbreNovaCadeia)
{
    Configura({});
    const QDateTime t0 = Hora(-3), t1 = Hora(-2), t2 = Hora(-1);
    ASSERT_FALSE(Ponto(t0).falhou());
    const QString bruto = niveis + Zero(t0).chopped(4);
    ASSERT_TRUE(QFile::resize(bruto, QFileInfo(bruto).size() / 2));
    AcrescentaClientes(banco, 11, 40);

    const Desfecho falho = Ponto(t1);
    EXPECT_TRUE(falho.falhou());
    EXPECT_EQ(falho.tipo, TipoDesfecho::Ponto);
    EXPECT_EQ(falho.ponto->nivel, 1);
    EXPECT_EQ(falho.ponto->bytes, -1);
    EXPECT_TRUE(falho.arquivo.isEmpty());
    ASSERT_TRUE(falho.falha.has_value());
    EXPECT_EQ(falho.falha->etapa, QStringLiteral("Ponto de recuperação"));
    const QString linha = inst->LinhasRegistro().last();
    EXPECT_TRUE(linha.contains(QStringLiteral(" - FALHA - Ponto de recuperação nível 1: o nível 0 (%1) não restaura")
                                   .arg(Zero(t0).chopped(4))))
        << linha.toStdString();
    EXPECT_EQ(Arquivos(), QStringList{Zero(t0)});
    EXPECT_EQ(Niveis(), QStringList{Zero(t0).chopped(4)});
    EXPECT_EQ(Estado(banco), EstadoBackupFisico::Normal);

    const Desfecho novo = Ponto(t2);
    EXPECT_FALSE(novo.falhou()) << TextoResultado(novo).toStdString();
    EXPECT_EQ(novo.ponto->nivel, 0);
    EXPECT_EQ(Niveis(), QStringList{Zero(t2).chopped(4)});
    EXPECT_EQ(ClientesDoPonto({Zero(t2)}), 40);
}

// A level 0 proven but not packed (its archive's name taken by a folder, so
// the archive cannot be given it) is the run's failure and opens no chain:
// a level 1 against it would have no archive to be restored on. The next
// run makes a level 0 again.
TEST_F(Pontos, NivelZeroSemArquivoNaoAbreCadeia)
{
    Configura({});
    const QDateTime t0 = Hora(-2), t1 = Hora(-1);
    ASSERT_TRUE(QDir().mkpath(destino + Zero(t0) + QStringLiteral("/ocupado")));

    const Desfecho falho = Ponto(t0);
    EXPECT_EQ(falho.tipo, TipoDesfecho::Ponto);
    EXPECT_EQ(falho.ponto->nivel, 0);
    EXPECT_TRUE(falho.arquivo.isEmpty());
    EXPECT_EQ(Niveis(), QStringList());

    const Desfecho seguinte = Ponto(t1);
    EXPECT_FALSE(seguinte.falhou()) << TextoResultado(seguinte).toStdString();
    EXPECT_EQ(seguinte.ponto->nivel, 0);
    EXPECT_EQ(ClientesDoPonto({Zero(t1)}), 10);
}

// What stops a point before any level, and how each is told: a run of the
// database holding the lock puts it off (a line, no failure, nothing made); a
// server elsewhere fails the check, naming the key.
TEST_F(Pontos, PontoAdiadoOuRecusadoAntesDeQualquerNivel)
{
    const struct {
        const char* nome;
        QByteArray host;
        bool travada;
        TipoDesfecho tipo;
        QString texto;
    } casos[] = {
        {"outra execucao em andamento", "localhost:", true, TipoDesfecho::PontoAdiado,
         QStringLiteral("OK - Ponto de recuperação adiado: Outra execução do backup está em andamento.")},
        {"servidor remoto", "servidor:", false, TipoDesfecho::Verificacao,
         QStringLiteral("FALHA - O ponto de recuperação (nbackup) só é feito de uma base nesta máquina")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Configura({}, "/usr/bin/gbak", caso.host);
        QFile::remove(inst->pasta + QStringLiteral("registro.txt"));
        TravaExecucao outra(inst->pasta);
        if (caso.travada) {
            ASSERT_TRUE(outra.adquire(QDateTime::currentDateTime()));
        }
        const Desfecho d = Ponto(Hora(0));
        outra.libera();
        EXPECT_EQ(d.tipo, caso.tipo);
        EXPECT_EQ(d.codigoSaida(), caso.travada ? 0 : 1);
        EXPECT_FALSE(d.ponto->nivel.has_value());
        const QStringList linhas = inst->LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_TRUE(linhas.first().contains(QStringLiteral(" - Base  - ") + caso.texto)) << linhas.first().toStdString();
        EXPECT_EQ(Arquivos(), QStringList());
        EXPECT_EQ(Niveis(), QStringList());
    }
}

// The installed program: a bare --incremental makes a point of each database
// whose Incremental is above 0 and says the others are off; its JSON line
// carries the level and size, and a full run's line stays without them.
TEST_F(Pontos, LinhaDeComandoSoOsBancosComIncremental)
{
    const QString outro = PastaTeste(dir, QStringLiteral("outro")) + QStringLiteral("/OUTRO.FDB");
    CriaBanco(outro, 5);
    Configura("[Banco:OUTRO]\r\nOrigem=" + outro.toLocal8Bit() + "\r\nIncremental=0\r\n");
    const SaidasExecucao s = inst->ExecutaComArgumentos({QStringLiteral("--incremental"), QStringLiteral("--json")},
                                                        Instalacao::AmbienteSemDisplay());
    EXPECT_EQ(s.codigo, 0) << s.erros.constData();
    EXPECT_TRUE(s.erros.contains("OUTRO: pontos de recuperação desligados (Incremental=0)")) << s.erros.constData();
    ASSERT_EQ(s.padrao.count('\n'), 1) << s.padrao.constData();
    const QJsonObject json = QJsonDocument::fromJson(s.padrao).object();
    EXPECT_FALSE(json.contains(QStringLiteral("banco")));
    EXPECT_EQ(json.value(QStringLiteral("ponto")).toObject().value(QStringLiteral("nivel")).toInt(-1), 0);
    EXPECT_GT(json.value(QStringLiteral("ponto")).toObject().value(QStringLiteral("bytes")).toDouble(), 0);
    ASSERT_EQ(Arquivos().size(), 1);
    EXPECT_TRUE(Arquivos().first().endsWith(QStringLiteral(".nbk0.zip"))) << Arquivos().first().toStdString();

    // --banco asks for that database's point whatever its Incremental says.
    const SaidasExecucao pedido = inst->ExecutaComArgumentos(
        {QStringLiteral("--incremental"), QStringLiteral("--banco"), QStringLiteral("OUTRO"), QStringLiteral("--json")},
        Instalacao::AmbienteSemDisplay());
    EXPECT_EQ(pedido.codigo, 0) << pedido.erros.constData();
    const QJsonObject doOutro = QJsonDocument::fromJson(pedido.padrao).object();
    EXPECT_EQ(doOutro.value(QStringLiteral("banco")).toString(), QStringLiteral("OUTRO"));
    EXPECT_EQ(doOutro.value(QStringLiteral("ponto")).toObject().value(QStringLiteral("nivel")).toInt(-1), 0);

    const SaidasExecucao completo = inst->ExecutaComArgumentos(
        {QStringLiteral("--banco"), QStringLiteral("Sistema"), QStringLiteral("--json")}, Instalacao::AmbienteSemDisplay());
    EXPECT_EQ(completo.codigo, 0) << completo.erros.constData();
    EXPECT_FALSE(QJsonDocument::fromJson(completo.padrao).object().contains(QStringLiteral("ponto")))
        << completo.padrao.constData();
}

// The runner killed (SIGKILL, with every process it started) while nbackup
// copies, the database in "backup lock" and its changes going to the delta
// file: the next run writes the dead run's line, ends the copy state (no row
// written meanwhile lost, no .delta left), sweeps the partial level, and makes
// its point, whose chain holds every row.
TEST_F(Pontos, MortoDuranteONbackupAProximaExecucaoPoeABaseEmOrdem)
{
    AcrescentaClientes(banco, 11, 3000);
    Configura({}, QByteArrayLiteral(VAULTRUN_TESTS_DIR "/pares/ferramentas_lentas/gbak"));
    QProcessEnvironment lento = Instalacao::AmbienteSemDisplay();
    lento.insert(QStringLiteral("FERRAMENTAS_LENTAS"), QStringLiteral("copia"));
    QProcess runner;
    runner.setProcessEnvironment(lento);
    runner.setWorkingDirectory(inst->pasta);
    runner.start(inst->pasta + QStringLiteral("Vaultrun"), {QStringLiteral("--incremental"), QStringLiteral("--sem-janela")});
    ASSERT_TRUE(runner.waitForStarted());
    ASSERT_TRUE(Aguarda([&] { return LeEstadoBackupFisico(Servidor(), banco).estado == EstadoBackupFisico::Travado; }));
    const QList<qint64> filhos = Descendentes(runner.processId());
    ASSERT_FALSE(filhos.isEmpty());
    ASSERT_EQ(::kill(pid_t(runner.processId()), SIGKILL), 0);
    for (const qint64 filho : filhos)
        ::kill(pid_t(filho), SIGKILL);
    ASSERT_TRUE(runner.waitForFinished());
    for (const qint64 filho : filhos)
        EXPECT_TRUE(Aguarda([&] { return ProcessoAcabou(filho); }));

    EXPECT_EQ(Estado(banco), EstadoBackupFisico::Travado);
    EXPECT_TRUE(QFileInfo::exists(banco + QStringLiteral(".delta")));
    EXPECT_FALSE(Niveis().isEmpty());  // the part of the level written
    AcrescentaClientes(banco, 3001, 3010);
    // What a run killed during its proof leaves besides: the scratch database
    // (as large as the database) and its delta; another database's proof under
    // way in the same folder is not this run's to sweep.
    const QString rascunho = destino + NomeRascunhoDaProva(QStringLiteral("BASE"));
    const QString alheio = destino + NomeRascunhoDaProva(QStringLiteral("BASE2"));
    for (const QString& f : {rascunho, rascunho + QStringLiteral(".delta"), alheio})
        ASSERT_TRUE(GravaArquivo(f, "pagina"));

    Configura({});
    EXPECT_EQ(inst->ExecutaComArgumentos({QStringLiteral("--incremental")}, Instalacao::AmbienteSemDisplay()).codigo, 0);
    EXPECT_FALSE(QFileInfo::exists(rascunho));
    EXPECT_FALSE(QFileInfo::exists(rascunho + QStringLiteral(".delta")));
    EXPECT_TRUE(QFile::remove(alheio));
    const QStringList linhas = inst->LinhasRegistro();
    ASSERT_EQ(linhas.size(), 2) << linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(linhas.at(0).contains(QStringLiteral(" - FALHA - Execução interrompida; iniciada "))) << linhas.at(0).toStdString();
    EXPECT_TRUE(linhas.at(1).contains(QStringLiteral(" - OK - Ponto de recuperação nível 0 ("))) << linhas.at(1).toStdString();
    EXPECT_TRUE(linhas.at(1).contains(QStringLiteral("cópia física interrompida encontrada na base e encerrada")))
        << linhas.at(1).toStdString();
    EXPECT_EQ(Estado(banco), EstadoBackupFisico::Normal);
    EXPECT_FALSE(QFileInfo::exists(banco + QStringLiteral(".delta")));
    EXPECT_EQ(ContaClientes(banco), 3010);
    ASSERT_EQ(Arquivos().size(), 1);
    const QString ponto = Arquivos().first();
    EXPECT_EQ(Niveis(), QStringList{ponto.chopped(4)});
    EXPECT_EQ(ClientesDoPonto({ponto}), 3010);
}

// The runner killed (SIGKILL) while it packs a new chain's level 0, after its
// proof passed: that level 0 has no archive, so no chain may stand recorded
// on it. The next point opens a chain of its own (not a level 1 said
// "provado" on a level 0 nothing restores), and the restore of the newest
// point brings back its rows.
TEST_F(Pontos, MortoAoCompactarONivelZeroAProximaAbreNovaCadeia)
{
    // Some 30 MB that deflate slowly (the hex of random UUIDs), so that the
    // packing lasts long enough to be caught at.
    ASSERT_TRUE(ExecutaSql(banco, "create table lastro (t varchar(7200));\ncommit;\nset term ^;\n"
                                  "execute block as declare i integer = 0; declare j integer; declare s varchar(7200); "
                                  "begin while (i < 4000) do begin s = ''; j = 0; while (j < 200) do begin "
                                  "s = s || uuid_to_char(gen_uuid()); j = j + 1; end insert into lastro values (:s); "
                                  "i = i + 1; end end^\nset term ;^\ncommit;\n"));
    Configura({});
    QProcess runner;
    runner.setProcessEnvironment(Instalacao::AmbienteSemDisplay());
    runner.setWorkingDirectory(inst->pasta);
    runner.start(inst->pasta + QStringLiteral("Vaultrun"), {QStringLiteral("--incremental"), QStringLiteral("--sem-janela")});
    ASSERT_TRUE(runner.waitForStarted());
    // Compacta's hidden name for the level 0's archive: it is packing.
    const QRegularExpression compactando(QStringLiteral("\\A\\.BASE-[0-9-]+\\.nbk0\\.zip\\.[0-9a-z]+\\z"));
    const auto emCompactacao = [&] {
        for (const QString& nome : QDir(destino).entryList(QDir::Files | QDir::Hidden))
            if (compactando.match(nome).hasMatch())
                return true;
        return false;
    };
    QElapsedTimer relogio;
    relogio.start();
    bool visto = false;
    while (!(visto = emCompactacao()) && relogio.elapsed() < 300000 && !runner.waitForFinished(0))
        QThread::usleep(500);
    const QList<qint64> filhos = Descendentes(runner.processId());
    ASSERT_EQ(::kill(pid_t(runner.processId()), SIGKILL), 0);
    for (const qint64 filho : filhos)
        ::kill(pid_t(filho), SIGKILL);
    ASSERT_TRUE(runner.waitForFinished());
    ASSERT_TRUE(visto) << "o nível 0 não chegou a ser compactado: " << runner.readAll().constData();
    ASSERT_EQ(QDir(destino).entryList({QStringLiteral("*.nbk0.zip")}, QDir::Files), QStringList())
        << "morto tarde demais: o arquivo do nível 0 já tinha o seu nome";

    AcrescentaClientes(banco, 11, 20);
    const Desfecho seguinte = Ponto(QDateTime::currentDateTime());
    EXPECT_FALSE(seguinte.falhou()) << TextoResultado(seguinte).toStdString();
    EXPECT_EQ(seguinte.ponto->nivel, 0);
    const QStringList zeros = QDir(destino).entryList({QStringLiteral("*.nbk0.zip")}, QDir::Files);
    ASSERT_EQ(zeros.size(), 1);
    EXPECT_EQ(Niveis(), QStringList{zeros.first().chopped(4)});
    // Nothing the dead run left: its hidden archive and raw level are gone.
    EXPECT_FALSE(emCompactacao());
    EXPECT_EQ(ClientesDoPonto(zeros), 20);

    AcrescentaClientes(banco, 21, 30);
    const Saida restauro = RestauraUltimo(inst->pasta);
    EXPECT_EQ(restauro.codigo, 0) << restauro.erros.constData();
    EXPECT_EQ(ContaClientes(banco), 20);
}

// The chain's level 0 archive in Destino deleted, changed in place or cut
// short between two points: the next point checks it against the mark kept
// when it was packed, opens a new chain with a level 0 (OK, its line saying
// why) instead of a level 1 said "provado" that nothing restores, and the
// restore of the newest point brings back its rows.
struct CasoNivelZero {
    const char* nome;
    std::function<void(const QString&)> estraga;
    const char* estado;  // as the line words it
};

class NivelZeroEmDestino : public Pontos, public ::testing::WithParamInterface<CasoNivelZero> {};

TEST_P(NivelZeroEmDestino, ProximoPontoAbreNovaCadeiaEDizPorque)
{
    Configura({});
    const QDateTime t0 = Hora(-3), t1 = Hora(-2), t2 = Hora(-1);
    ASSERT_FALSE(Ponto(t0).falhou());
    AcrescentaClientes(banco, 11, 15);
    const Desfecho um = Ponto(t1);
    ASSERT_FALSE(um.falhou()) << TextoResultado(um).toStdString();
    ASSERT_EQ(um.ponto->nivel, 1);
    GetParam().estraga(destino + Zero(t0));

    AcrescentaClientes(banco, 16, 22);
    const Desfecho novo = Ponto(t2);
    EXPECT_FALSE(novo.falhou()) << TextoResultado(novo).toStdString();
    EXPECT_EQ(novo.ponto->nivel, 0);
    EXPECT_EQ(novo.arquivo, destino + Zero(t2));
    const QString nota = QStringLiteral("arquivo do nível 0 da cadeia %1 em Destino (%2); nova cadeia aberta")
                             .arg(QString::fromUtf8(GetParam().estado), Zero(t0));
    EXPECT_EQ(novo.notas, QStringList{nota});
    const QString linha = inst->LinhasRegistro().last();
    EXPECT_TRUE(linha.contains(QStringLiteral(" - OK - Ponto de recuperação nível 0 ("))) << linha.toStdString();
    EXPECT_TRUE(linha.endsWith(QStringLiteral("; ") + nota)) << linha.toStdString();
    EXPECT_EQ(Niveis(), QStringList{Zero(t2).chopped(4)});
    EXPECT_EQ(ClientesDoPonto({Zero(t2)}), 22);

    // The chain goes on from the new level 0.
    AcrescentaClientes(banco, 23, 26);
    const Desfecho seguinte = Ponto(Hora(-1).addSecs(60));
    EXPECT_FALSE(seguinte.falhou()) << TextoResultado(seguinte).toStdString();
    EXPECT_EQ(seguinte.ponto->nivel, 1);
    EXPECT_TRUE(seguinte.notas.isEmpty()) << seguinte.notas.join(QLatin1Char('|')).toStdString();

    AcrescentaClientes(banco, 27, 40);
    const Saida restauro = RestauraUltimo(inst->pasta);
    EXPECT_EQ(restauro.codigo, 0) << restauro.erros.constData();
    EXPECT_EQ(ContaClientes(banco), 26);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, NivelZeroEmDestino,
    ::testing::Values(CasoNivelZero{"apagado", [](const QString& a) { ASSERT_TRUE(QFile::remove(a)); }, "ausente"},
                      CasoNivelZero{"byte_trocado",
                                    [](const QString& a) {
                                        QByteArray bytes = LeArquivo(a);
                                        ASSERT_GT(bytes.size(), 100);
                                        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
                                        ASSERT_TRUE(GravaArquivo(a, bytes));
                                    },
                                    "alterado"},
                      CasoNivelZero{"truncado",
                                    [](const QString& a) { ASSERT_TRUE(QFile::resize(a, QFileInfo(a).size() / 2)); },
                                    "alterado"}),
    [](const ::testing::TestParamInfo<CasoNivelZero>& info) { return std::string(info.param.nome); });

// Three points started within one minute (the clock injected, so the waits
// cost nothing): each is made, under a minute of its own (the first that none
// holds, waited for until it has come), none writes over another's archive,
// and each restores exactly its rows.
TEST_F(Pontos, TresPontosNoMesmoMinutoCadaUmNoSeuMinuto)
{
    Configura({});
    const QDateTime m = Hora(-1);
    RelogioDeTeste relogio;
    const Desfecho d0 = Ponto(m.addSecs(10), &relogio);
    EXPECT_EQ(relogio.agora, 1000) << "o primeiro minuto estava livre";
    AcrescentaClientes(banco, 11, 15);
    const Desfecho d1 = Ponto(m.addSecs(20), &relogio);
    EXPECT_GE(relogio.agora - 1000, 40000);
    const qint64 depoisDoSegundo = relogio.agora;
    AcrescentaClientes(banco, 16, 22);
    const Desfecho d2 = Ponto(m.addSecs(30), &relogio);
    EXPECT_GE(relogio.agora - depoisDoSegundo, 90000);

    const struct {
        const Desfecho& d;
        int nivel;
        QString arquivo;
        QStringList cadeia;
        int clientes;
    } casos[] = {
        {d0, 0, Zero(m), {Zero(m)}, 10},
        {d1, 1, Um(m.addSecs(60), m), {Zero(m), Um(m.addSecs(60), m)}, 15},
        {d2, 1, Um(m.addSecs(120), m), {Zero(m), Um(m.addSecs(120), m)}, 22},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.arquivo.toStdString());
        EXPECT_FALSE(caso.d.falhou()) << TextoResultado(caso.d).toStdString();
        EXPECT_EQ(caso.d.ponto->nivel, caso.nivel);
        EXPECT_EQ(caso.d.arquivo, destino + caso.arquivo);
        EXPECT_EQ(ClientesDoPonto(caso.cadeia), caso.clientes);
    }
    EXPECT_EQ(Arquivos(), Ordenada({Zero(m), Um(m.addSecs(60), m), Um(m.addSecs(120), m)}));
}

// An FTP server set up while a chain is open: the next point sends it the
// chain's level 0 ahead of itself (the line says so after "FTP OK"), and a new
// server with nothing but the FTP account (an empty folder, no database)
// restores the newest point from there alone, with its rows.
TEST_F(Pontos, FtpConfiguradoComACadeiaAbertaRecebeONivelZeroERestauraSozinho)
{
    Configura({});
    const QDateTime t0 = Hora(-3), t1 = Hora(-2), t2 = Hora(-1);
    ASSERT_FALSE(Ponto(t0).falhou());
    AcrescentaClientes(banco, 11, 15);
    ASSERT_FALSE(Ponto(t1).falhou());

    const QString raiz = PastaTeste(dir, QStringLiteral("servidor"));
    ASSERT_TRUE(QDir().mkpath(raiz + QStringLiteral("/copias")));
    ServidorTeste ftp(QStringLiteral("ftp.py"), {QStringLiteral("--raiz"), raiz, QStringLiteral("--usuario"), UsuarioFtp,
                                                 QStringLiteral("--senha"), QString::fromLatin1(SenhaFtp)});
    ASSERT_TRUE(ftp.ok());
    Configura(ContaFtp(ftp));
    AcrescentaClientes(banco, 16, 22);
    const Desfecho d = Ponto(t2);
    EXPECT_FALSE(d.falhou()) << TextoResultado(d).toStdString();
    EXPECT_EQ(d.ponto->nivel, 1);
    ASSERT_EQ(d.copias.size(), 1);
    EXPECT_TRUE(d.copias.first().ok());
    EXPECT_EQ(d.copias.first().texto, QStringLiteral("FTP OK; cadeia completada no destino: ") + Zero(t0));
    const QString linha = inst->LinhasRegistro().last();
    EXPECT_TRUE(linha.contains(QStringLiteral(") provado; FTP OK; cadeia completada no destino: ") + Zero(t0)
                               + QStringLiteral("; iniciado ")))
        << linha.toStdString();
    EXPECT_EQ(ConteudoPasta(raiz + QStringLiteral("/copias")), Ordenada({Zero(t0), Um(t2, t0)}));
    for (const QString& nome : {Zero(t0), Um(t2, t0)})
        EXPECT_EQ(LeArquivo(raiz + QStringLiteral("/copias/") + nome), LeArquivo(destino + nome)) << nome.toStdString();

    // The next point finds the level 0 there and sends itself alone.
    AcrescentaClientes(banco, 23, 26);
    const Desfecho seguinte = Ponto(t2.addSecs(60));
    ASSERT_EQ(seguinte.copias.size(), 1);
    EXPECT_EQ(seguinte.copias.first().texto, QStringLiteral("FTP OK"));

    const QString novo = PastaTeste(dir, QStringLiteral("novo")) + QLatin1Char('/');
    const QString novoBanco = PastaTeste(dir, QStringLiteral("novo/dados")) + QStringLiteral("/BASE.FDB");
    const QString novoDestino = PastaTeste(dir, QStringLiteral("novo/destino")) + QLatin1Char('/');
    AbreParaServidor(novo + QStringLiteral("dados"));
    AbreParaServidor(novoDestino);
    ASSERT_TRUE(GravaArquivo(novo + QStringLiteral("CONFIG.ini"),
                             TextoConfig(novoBanco, novoDestino, novoDestino, ContaFtp(ftp))));
    const Saida restauro = RestauraUltimo(novo, {QStringLiteral("--servidor"), QStringLiteral("--destino"), QStringLiteral("FTP")});
    EXPECT_EQ(restauro.codigo, 0) << restauro.erros.constData();
    EXPECT_TRUE(QString::fromUtf8(restauro.erros).contains(QStringLiteral("(nível 1), em FTP"))) << restauro.erros.constData();
    // The new database takes its folder's owner, this test's: opened to the
    // server's user for the count.
    QFile::setPermissions(novoBanco, QFile::permissions(novoBanco) | QFileDevice::ReadOther | QFileDevice::WriteOther);
    EXPECT_EQ(ContaClientes(novoBanco), 26);
}

// The ransomware that holds the FTP password deletes the chain's level 0; the
// next point puts it back ahead of itself, and says that a copy this program
// had sent was taken away, rather than "FTP OK" as if nothing had happened.
TEST_F(Pontos, NivelZeroApagadoDoFtpVoltaEAAdulteracaoEDita)
{
    const QString raiz = PastaTeste(dir, QStringLiteral("servidor"));
    ASSERT_TRUE(QDir().mkpath(raiz + QStringLiteral("/copias")));
    ServidorTeste ftp(QStringLiteral("ftp.py"), {QStringLiteral("--raiz"), raiz, QStringLiteral("--usuario"), UsuarioFtp,
                                                 QStringLiteral("--senha"), QString::fromLatin1(SenhaFtp)});
    ASSERT_TRUE(ftp.ok());
    Configura(ContaFtp(ftp));
    const QDateTime t0 = Hora(-3), t1 = Hora(-2), t2 = Hora(-1);
    const Desfecho zero = Ponto(t0);
    ASSERT_FALSE(zero.falhou()) << TextoResultado(zero).toStdString();
    AcrescentaClientes(banco, 11, 15);
    const Desfecho um = Ponto(t1);
    ASSERT_FALSE(um.falhou()) << TextoResultado(um).toStdString();

    ASSERT_TRUE(QFile::remove(raiz + QStringLiteral("/copias/") + Zero(t0)));
    AcrescentaClientes(banco, 16, 22);
    const Desfecho d = Ponto(t2);
    EXPECT_TRUE(d.falhou());
    ASSERT_EQ(d.alarmes.size(), 1) << TextoResultado(d).toStdString();
    EXPECT_EQ(d.alarmes.first().ausentes, QStringList{Zero(t0)});
    EXPECT_TRUE(inst->LinhasRegistro().last().contains(
        QStringLiteral("FTP: 1 cópia enviada por este programa não está mais no servidor (") + Zero(t0)))
        << inst->LinhasRegistro().last().toStdString();
    // Put back all the same: the chain restores from there again.
    EXPECT_EQ(LeArquivo(raiz + QStringLiteral("/copias/") + Zero(t0)), LeArquivo(destino + Zero(t0)));

    // Said once: the next point finds the place as it left it.
    AcrescentaClientes(banco, 23, 26);
    const Desfecho seguinte = Ponto(t2.addSecs(60));
    EXPECT_FALSE(seguinte.falhou()) << TextoResultado(seguinte).toStdString();
}

}  // namespace
