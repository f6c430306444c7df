// The runner's own state, estado.ini beside CONFIG.ini: records come back as
// written whatever bytes their fields hold; each place and database has its own,
// places whose names differ only in case included; CONFIG.ini is never written
// by it, and a save of the settings never touches it; the proofs kept in
// CONFIG.ini by earlier versions are not read as any place's, but moved, once,
// to the place their type of destination names now; so are the measured
// durations, taken over from CONFIG.ini's old keys by the first write.
#include "apoio/Arquivos.h"
#include "apoio/Texto.h"
#include "configuracao/Configuracao.h"
#include "estado/Duracoes.h"
#include "estado/EstadoExecucao.h"
#include "estado/FigurasGuardadas.h"
#include "estado/ProvasAntigas.h"
#include "estado/ProvasGuardadas.h"
#include "estado/VersoesGravadas.h"
#include "plataforma/TextoLocal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString Ftp = QStringLiteral("FTP copias@ftp.loja.com.br:21/Backups");

class EstadoExecucaoTeste : public ComArquivoConfig {
protected:
    QString Estado() const { return PastaTeste(dir) + QStringLiteral("/estado.ini"); }
};

TEST_F(EstadoExecucaoTeste, CadaLugarEBancoGuardaOsSeusRegistrosComoEscritos)
{
    const QByteArray configuracao = "[Sistema]\r\nOrigem=/dados/BASE.FDB\r\nTBckpagendadoBASE=61\r\n";
    ASSERT_TRUE(GravaArquivo(arquivo, configuracao));
    const EstadoExecucao estado(arquivo);
    EXPECT_EQ(ArquivoEstado(arquivo), Estado());

    // Fields as names, version ids and ETags may come: blanks, '%', '=', '+',
    // '/', quotes, accents, an empty field in the middle and at the end.
    const QList<RegistroEstado> registros{
        {QStringLiteral("Versao"), {QStringLiteral("BASE-13-12-2026-0200.bkp.zip"), QStringLiteral("3/L4kq+tJ=="), QStringLiteral("\"9f0e\"")}},
        {QStringLiteral("Versao"), {QStringLiteral("AÇÃO 100% ; x=y.bkp.zip"), QString(), QStringLiteral("e")}},
        {QStringLiteral("Marca"), {QStringLiteral(" lado "), QString()}},
    };
    struct Lugar {
        QString assunto;
        QString identidade;
        QString banco;
    } lugares[] = {
        {QStringLiteral("Gravadas"), Ftp, QStringLiteral("BASE")},
        {QStringLiteral("Gravadas"), QStringLiteral("FTP copias@ftp.loja.com.br:21/backups"), QStringLiteral("BASE")},
        {QStringLiteral("Gravadas"), Ftp, QStringLiteral("base")},
        {QStringLiteral("Provas"), Ftp, QStringLiteral("BASE")},
        {QStringLiteral("Gravadas"), QStringLiteral("S3 http://[::1]:9000 copias/loja [x]/"), QStringLiteral("BASE")},
    };
    for (const Lugar& l : lugares)
        EXPECT_EQ(estado.le(l.assunto, l.identidade, l.banco), std::nullopt) << "never written";
    for (qsizetype i = 0; i < std::ssize(lugares); ++i) {
        // Each its own: the first one's records, then one record fewer each.
        ASSERT_TRUE(estado.grava(lugares[i].assunto, lugares[i].identidade, lugares[i].banco, registros.first(std::max<qsizetype>(0, 3 - i))).ok());
    }
    for (qsizetype i = 0; i < std::ssize(lugares); ++i)
        EXPECT_EQ(estado.le(lugares[i].assunto, lugares[i].identidade, lugares[i].banco), registros.first(std::max<qsizetype>(0, 3 - i)))
            << lugares[i].identidade.toStdString() << "\n" << LeArquivo(Estado()).constData();

    // Rewriting one leaves the others as they were.
    ASSERT_TRUE(estado.grava(lugares[1].assunto, lugares[1].identidade, lugares[1].banco, registros).ok());
    EXPECT_EQ(estado.le(lugares[0].assunto, lugares[0].identidade, lugares[0].banco), registros);
    EXPECT_EQ(estado.le(lugares[2].assunto, lugares[2].identidade, lugares[2].banco), registros.first(1));
    // A section written with no record is not a place never met.
    EXPECT_EQ(estado.le(lugares[4].assunto, lugares[4].identidade, lugares[4].banco), QList<RegistroEstado>());

    EXPECT_EQ(LeArquivo(arquivo), configuracao) << "CONFIG.ini written";
    EXPECT_EQ(ConteudoPasta(PastaTeste(dir)), (QStringList{QStringLiteral("CONFIG.ini"), QStringLiteral("estado.ini")}));
    // Without a CONFIG.ini (a procedure run without one) nothing is kept anywhere.
    EXPECT_TRUE(EstadoExecucao(QString()).grava(QStringLiteral("Provas"), Ftp, QStringLiteral("BASE"), registros).ok());
    EXPECT_EQ(EstadoExecucao(QString()).le(QStringLiteral("Provas"), Ftp, QStringLiteral("BASE")), std::nullopt);
}

// A section is only taken for the place written inside it: one edited by hand
// to name another place is as if none were kept.
TEST_F(EstadoExecucaoTeste, SecaoDeOutroLugarNaoVale)
{
    const EstadoExecucao estado(arquivo);
    ASSERT_TRUE(estado.grava(QStringLiteral("Provas"), Ftp, QStringLiteral("BASE"), {{QStringLiteral("Ultima"), {QStringLiteral("2026-12-13T02:00:00Z")}}}).ok());
    QByteArray bytes = LeArquivo(Estado());
    ASSERT_TRUE(bytes.contains("Identidade=" + Ftp.toUtf8() + "\r\n")) << bytes.constData();
    ASSERT_TRUE(GravaArquivo(Estado(), bytes.replace("/Backups", "/Outra")));
    EXPECT_EQ(estado.le(QStringLiteral("Provas"), Ftp, QStringLiteral("BASE")), std::nullopt);
    EXPECT_EQ(estado.le(QStringLiteral("Provas"), QStringLiteral("FTP copias@ftp.loja.com.br:21/Outra"), QStringLiteral("BASE")), std::nullopt);
}

// The proofs and the versions kept, through their own readers: what one writes
// the next run reads; a save of the settings neither carries nor loses them; a
// proof kept in CONFIG.ini by an earlier version counts for no place, so the first
// run after the upgrade proves again, and the key stays in CONFIG.ini untouched.
TEST_F(EstadoExecucaoTeste, ProvasEVersoesSobrevivemAoSalvarDasConfiguracoes)
{
    const QByteArray antiga = "TProvaFTPBASE=2026-12-13T02:04:11Z";
    ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\nOrigem=/dados/BASE.FDB\r\nFTPHost=ftp.loja.com.br\r\n" + antiga + "\r\n"));
    const ProvasGuardadas provas(QStringLiteral("BASE"), arquivo);
    EXPECT_EQ(provas.le(Ftp), ProvasDoDestino());
    EXPECT_TRUE(ProvaVencida(provas.ultima(Ftp), QDateTime(QDate(2026, 12, 13), QTime(3, 0), QTimeZone::utc()), 7));

    const QDateTime quando(QDate(2026, 12, 13), QTime(2, 4, 11), QTimeZone::utc());
    const ProvasDoDestino provadas{quando, {{QStringLiteral("BASE-13-12-2026-0200.bkp.zip"), QString(), quando},
                                            {QStringLiteral("BASE-01-12-2026-0200.bkp.zip"), QStringLiteral("v1"), quando.addDays(-3)}}};
    ASSERT_TRUE(provas.grava(Ftp, provadas).ok());
    const VersoesGravadas versoes(QStringLiteral("BASE"), arquivo);
    const RegistroVersoes gravadas{{{QStringLiteral("BASE-13-12-2026-0200.bkp.zip"), QStringLiteral("v13"), "e13"}},
                                   {{QStringLiteral("BASE-12-12-2026-0200.bkp.zip"), QStringLiteral("m12")}}};
    ASSERT_TRUE(versoes.grava(Ftp, gravadas).ok());
    const QByteArray estado = LeArquivo(Estado());
    // A person can read it: the place, the moments, the names as they are.
    for (const QByteArray& linha : {"\r\nIdentidade=" + Ftp.toUtf8() + "\r\nBanco=BASE\r\nUltima=2026-12-13T02:04:11Z\r\n",
                                   QByteArray("\r\nCopia1=BASE-13-12-2026-0200.bkp.zip  2026-12-13T02:04:11Z\r\n"),
                                   QByteArray("\r\nVersao=BASE-13-12-2026-0200.bkp.zip v13 e13\r\n")})
        EXPECT_TRUE(estado.contains(linha)) << estado.constData();

    Configuracao cfg = LeConfiguracao(arquivo);
    cfg.Email.EmailAssu = QStringLiteral("Backup do dia");
    EXPECT_TRUE(GravaConfiguracao(arquivo, cfg).ok());

    EXPECT_EQ(LeArquivo(Estado()), estado);
    EXPECT_EQ(provas.le(Ftp), provadas);
    EXPECT_EQ(versoes.le(Ftp), gravadas);
    // Another database's proofs at the same place are its own.
    EXPECT_EQ(ProvasGuardadas(QStringLiteral("OUTRA"), arquivo).le(Ftp), ProvasDoDestino());
    const QByteArray config = LeArquivo(arquivo);
    EXPECT_TRUE(config.contains(antiga + "\r\n")) << config.constData();
    EXPECT_FALSE(config.contains("BASE-13-12-2026")) << config.constData();
}

TEST_F(EstadoExecucaoTeste, ProvasAntigasSaoLevadasUmaVezParaOLugarDeHoje)
{
    const QString s3 = QStringLiteral("S3 http://127.0.0.1:9000 copias/loja/");
    const QDateTime antiga(QDate(2026, 12, 10), QTime(2, 4, 11), QTimeZone::utc());
    const QDateTime recente(QDate(2026, 12, 12), QTime(2, 0), QTimeZone::utc());
    const QByteArray config = "[Sistema]\r\nOrigem=/dados/BASE.FDB\r\nTProvaFTPBASE=2026-12-10T02:04:11Z\r\n"
                              "TProvaS3BASE=ontem\r\nTProvaFTPOUTRA=2026-12-11T02:00:00Z\r\n";
    const QList<LugarDeProva> lugares{{QStringLiteral("FTP"), Ftp}, {QStringLiteral("S3"), s3}};
    struct Caso {
        const char* nome;
        // What estado.ini held before the first run of this version.
        std::function<void(const QString& arquivo)> antes;
        QDateTime ftp;  // the FTP place's last proof after the move
    } casos[] = {
        {"nothing kept yet: the old key moves", [](const QString&) {}, antiga},
        {"the place already has its own proof: it wins",
         [&](const QString& a) { ASSERT_TRUE(ProvasGuardadas(QStringLiteral("BASE"), a).grava(Ftp, {recente, {}}).ok()); },
         recente},
        {"moved before: the keys are not read again",
         [](const QString& a) { ASSERT_TRUE(MoveProvasAntigas(a, QStringLiteral("BASE"), {}).ok()); }, QDateTime()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(Estado());
        ASSERT_TRUE(GravaArquivo(arquivo, config));
        c.antes(arquivo);
        ASSERT_TRUE(MoveProvasAntigas(arquivo, QStringLiteral("BASE"), lugares).ok());
        const ProvasGuardadas provas(QStringLiteral("BASE"), arquivo);
        EXPECT_EQ(provas.le(Ftp).ultima, c.ftp);
        EXPECT_TRUE(provas.le(Ftp).copias.isEmpty());
        // A moment that does not read, and another database's key, move nowhere.
        EXPECT_EQ(provas.le(s3), ProvasDoDestino());
        EXPECT_EQ(ProvasGuardadas(QStringLiteral("OUTRA"), arquivo).le(Ftp), ProvasDoDestino());
        // Once moved, a proof written later is not undone by the old key.
        ASSERT_TRUE(provas.grava(Ftp, {recente, {}}).ok());
        ASSERT_TRUE(MoveProvasAntigas(arquivo, QStringLiteral("BASE"), lugares).ok());
        EXPECT_EQ(provas.le(Ftp).ultima, recente);
        // Only the settings tool writes CONFIG.ini.
        EXPECT_EQ(LeArquivo(arquivo), config);
    }
}

TEST_F(EstadoExecucaoTeste, MovimentoRecusadoDizPorQue)
{
    ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\nTProvaFTPBASE=2026-12-10T02:04:11Z\r\n"));
    // estado.ini cannot be replaced: a folder stands in its place.
    ASSERT_TRUE(QDir().mkpath(Estado()));
    const Resultado<> r = MoveProvasAntigas(arquivo, QStringLiteral("BASE"), {{QStringLiteral("FTP"), Ftp}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.falha().frase, QStringLiteral("as provas anteriores não puderam ser levadas para o estado.ini"));
    EXPECT_FALSE(r.falha().original.isEmpty());
}

// The metrics' figures come back as kept, per database and per place; a figure
// a person garbled in the file is as never known, and the others still read.
TEST_F(EstadoExecucaoTeste, FigurasDasMetricasVoltamComoGuardadas)
{
    const QByteArray config = "[Sistema]\r\nOrigem=/dados/BASE.FDB\r\nTBckpagendadoBASE=61\r\n";
    ASSERT_TRUE(GravaArquivo(arquivo, config));
    const FigurasGuardadas base(QStringLiteral("BASE"), arquivo);
    const FigurasGuardadas outra(QStringLiteral("OUTRA"), arquivo);
    EXPECT_EQ(base.le(), FigurasDoBanco()) << "never written";
    EXPECT_FALSE(base.ultimoEnvio(Ftp).isValid());

    const QDateTime fim(QDate(2026, 12, 13), QTime(2, 4, 11), QTimeZone::utc());
    const FigurasDoBanco figuras{fim, 5'000'000'000, 61234, 40210};
    ASSERT_TRUE(base.grava(figuras).ok());
    ASSERT_TRUE(base.gravaEnvio(Ftp, fim.addSecs(-30)).ok());
    ASSERT_TRUE(outra.grava({fim.addDays(-1), 10, 1, -1}).ok());
    EXPECT_EQ(base.le(), figuras);
    EXPECT_EQ(base.ultimoEnvio(Ftp), fim.addSecs(-30));
    // Another place, another database: never took a copy there.
    EXPECT_FALSE(base.ultimoEnvio(QStringLiteral("FTP copias@ftp.loja.com.br:21/outra")).isValid());
    EXPECT_FALSE(outra.ultimoEnvio(Ftp).isValid());
    EXPECT_EQ(outra.le(), (FigurasDoBanco{fim.addDays(-1), 10, 1, -1}));

    // A size someone typed over: that figure is lost, not the moment beside it.
    QByteArray estado = LeArquivo(Estado());
    ASSERT_TRUE(estado.contains("Tamanho=5000000000\r\n")) << estado.constData();
    ASSERT_TRUE(GravaArquivo(Estado(), estado.replace("Tamanho=5000000000\r\n", "Tamanho=cinco\r\n")));
    const FigurasDoBanco lidas = base.le();
    EXPECT_EQ(lidas.ultimoSucesso, fim);
    EXPECT_EQ(lidas.tamanhoArquivo, 0);
    EXPECT_EQ(lidas.milissegundosBackup, 61234);
    EXPECT_EQ(LeArquivo(arquivo), config) << "only estado.ini is written";
}

// The durations earlier versions kept in CONFIG.ini count down the first run
// after the upgrade; its first write takes them over into estado.ini, the other
// duration included, and from then on the old keys are never read, whatever
// they say. CONFIG.ini is never written; each database and tag keeps its own.
TEST_F(EstadoExecucaoTeste, DuracoesAntigasSaoLevadasUmaVezParaOEstado)
{
    struct Caso {
        const char* nome;
        QByteArray antigas;    // CONFIG.ini's [Sistema] lines of BASE's durations
        int backup, restauracao;  // read before any write
        bool gravaBackup;      // the run's write: the backup's (else the restore's)
        QString esperado;      // the section's records after it
    };
    const Caso casos[] = {
        {"both old keys", "TBckpagendadoBASE=77\r\nTRestagendadoBASE=55\r\n", 77, 55, true, "Backup=9 Restauracao=55"},
        {"only the backup's, restore measured", "TBckpagendadoBASE=77\r\n", 77, 0, false, "Backup=77 Restauracao=9"},
        {"only the backup's, backup measured", "TBckpagendadoBASE=77\r\n", 77, 0, true, "Backup=9"},
        {"a garbled old key reads as 0", "TBckpagendadoBASE=muito\r\n", 0, 0, false, "Backup=0 Restauracao=9"},
        {"none", "", 0, 0, true, "Backup=9"},
    };
    const auto registros = [&](const QString& tag, const QString& banco) {
        QStringList textos;
        for (const RegistroEstado& r : EstadoExecucao(arquivo).le(QStringLiteral("Duracoes"), tag, banco).value_or(QList<RegistroEstado>{}))
            textos << r.tipo + QLatin1Char('=') + r.campos.join(QLatin1Char(' '));
        return textos.join(QLatin1Char(' '));
    };
    for (const Caso& c : casos) {
        QFile::remove(Estado());
        const QByteArray config = "[Sistema]\r\nOrigem=/dados/BASE.FDB\r\n" + c.antigas + "TBckpagendadoOUTRA=33\r\n";
        ASSERT_TRUE(GravaArquivo(arquivo, config));
        Duracoes duracoes(QStringLiteral("agendado"), QStringLiteral("BASE"), arquivo);
        EXPECT_EQ(duracoes.backup(), c.backup) << c.nome;
        EXPECT_EQ(duracoes.restauracao(), c.restauracao) << c.nome;
        EXPECT_FALSE(QFile::exists(Estado())) << c.nome << ": reading writes nothing";
        c.gravaBackup ? duracoes.gravaBackup(9) : duracoes.gravaRestauracao(9);
        EXPECT_EQ(registros(QStringLiteral("agendado"), QStringLiteral("BASE")), c.esperado) << c.nome;
        EXPECT_EQ(LeArquivo(arquivo), config) << c.nome << ": CONFIG.ini is never written";

        // Taken over: old keys changed (or gone) since are not read again.
        ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\nTBckpagendadoBASE=1\r\nTRestagendadoBASE=2\r\n"));
        const Duracoes depois(QStringLiteral("agendado"), QStringLiteral("BASE"), arquivo);
        EXPECT_EQ(depois.backup(), c.gravaBackup ? 9 : c.backup) << c.nome;
        EXPECT_EQ(depois.restauracao(), c.gravaBackup ? c.restauracao : 9) << c.nome;
        ASSERT_TRUE(GravaArquivo(arquivo, config));

        // Another database, another tag: still their own old keys, untouched.
        EXPECT_EQ(Duracoes(QStringLiteral("agendado"), QStringLiteral("OUTRA"), arquivo).backup(), 33) << c.nome;
        EXPECT_EQ(Duracoes(QStringLiteral("manual"), QStringLiteral("BASE"), arquivo).backup(), 0) << c.nome;
        EXPECT_EQ(registros(QStringLiteral("agendado"), QStringLiteral("OUTRA")), QString()) << c.nome;
    }

    // No tag (a proof's restore) or no settings file: nothing read, nothing kept.
    QFile::remove(Estado());
    ASSERT_TRUE(GravaArquivo(arquivo, "[Sistema]\r\nTBckpBASE=5\r\n"));
    Duracoes semTag(QString(), QStringLiteral("BASE"), arquivo);
    EXPECT_EQ(semTag.backup(), 0);
    semTag.gravaBackup(4);
    Duracoes semArquivo(QStringLiteral("agendado"), QStringLiteral("BASE"), QString());
    semArquivo.gravaRestauracao(4);
    EXPECT_FALSE(QFile::exists(Estado()));
}

// A write estado.ini refuses is told on standard error, with the duration, and
// the run goes on (nothing thrown, CONFIG.ini untouched).
TEST_F(EstadoExecucaoTeste, DuracaoRecusadaEDitaNoErroPadrao)
{
    const QByteArray config = "[Sistema]\r\nTBckpagendadoBASE=77\r\n";
    ASSERT_TRUE(GravaArquivo(arquivo, config));
    ASSERT_TRUE(QDir().mkpath(Estado()));
    Duracoes duracoes(QStringLiteral("agendado"), QStringLiteral("BASE"), arquivo);
    testing::internal::CaptureStderr();
    duracoes.gravaRestauracao(12);
    const std::string erro = testing::internal::GetCapturedStderr();
    EXPECT_EQ(erro, ParaTextoLocal(QStringLiteral("Impossível gravar para %1 (Restauracao=12)\n").arg(Estado())).toStdString());
    EXPECT_EQ(LeArquivo(arquivo), config);
}

}  // namespace
