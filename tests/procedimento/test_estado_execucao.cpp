// The runner's own state, estado.ini beside CONFIG.ini: records come back as
// written whatever bytes their fields hold; each place and database has its own,
// places whose names differ only in case included; CONFIG.ini is never written
// by it, and a save of the settings never touches it; the proofs kept in
// CONFIG.ini by earlier versions are not taken for any place.
#include "apoio/Arquivos.h"
#include "apoio/Texto.h"
#include "configuracao/Configuracao.h"
#include "procedimento/EstadoExecucao.h"
#include "procedimento/ProvasGuardadas.h"
#include "procedimento/VersoesGravadas.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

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
        ASSERT_EQ(estado.grava(lugares[i].assunto, lugares[i].identidade, lugares[i].banco, registros.first(std::max<qsizetype>(0, 3 - i))),
                  QString());
    }
    for (qsizetype i = 0; i < std::ssize(lugares); ++i)
        EXPECT_EQ(estado.le(lugares[i].assunto, lugares[i].identidade, lugares[i].banco), registros.first(std::max<qsizetype>(0, 3 - i)))
            << lugares[i].identidade.toStdString() << "\n" << LeArquivo(Estado()).constData();

    // Rewriting one leaves the others as they were.
    ASSERT_EQ(estado.grava(lugares[1].assunto, lugares[1].identidade, lugares[1].banco, registros), QString());
    EXPECT_EQ(estado.le(lugares[0].assunto, lugares[0].identidade, lugares[0].banco), registros);
    EXPECT_EQ(estado.le(lugares[2].assunto, lugares[2].identidade, lugares[2].banco), registros.first(1));
    // A section written with no record is not a place never met.
    EXPECT_EQ(estado.le(lugares[4].assunto, lugares[4].identidade, lugares[4].banco), QList<RegistroEstado>());

    EXPECT_EQ(LeArquivo(arquivo), configuracao) << "CONFIG.ini written";
    EXPECT_EQ(ConteudoPasta(PastaTeste(dir)), (QStringList{QStringLiteral("CONFIG.ini"), QStringLiteral("estado.ini")}));
    // Without a CONFIG.ini (a procedure run without one) nothing is kept anywhere.
    EXPECT_EQ(EstadoExecucao(QString()).grava(QStringLiteral("Provas"), Ftp, QStringLiteral("BASE"), registros), QString());
    EXPECT_EQ(EstadoExecucao(QString()).le(QStringLiteral("Provas"), Ftp, QStringLiteral("BASE")), std::nullopt);
}

// A section is only taken for the place written inside it: one edited by hand
// to name another place is as if none were kept.
TEST_F(EstadoExecucaoTeste, SecaoDeOutroLugarNaoVale)
{
    const EstadoExecucao estado(arquivo);
    ASSERT_EQ(estado.grava(QStringLiteral("Provas"), Ftp, QStringLiteral("BASE"), {{QStringLiteral("Ultima"), {QStringLiteral("2026-12-13T02:00:00Z")}}}),
              QString());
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
    ASSERT_EQ(provas.grava(Ftp, provadas), QString());
    const VersoesGravadas versoes(QStringLiteral("BASE"), arquivo);
    const RegistroVersoes gravadas{{{QStringLiteral("BASE-13-12-2026-0200.bkp.zip"), QStringLiteral("v13"), "e13"}},
                                   {{QStringLiteral("BASE-12-12-2026-0200.bkp.zip"), QStringLiteral("m12")}}};
    ASSERT_EQ(versoes.grava(Ftp, gravadas), QString());
    const QByteArray estado = LeArquivo(Estado());
    // A person can read it: the place, the moments, the names as they are.
    for (const QByteArray& linha : {"\r\nIdentidade=" + Ftp.toUtf8() + "\r\nBanco=BASE\r\nUltima=2026-12-13T02:04:11Z\r\n",
                                   QByteArray("\r\nCopia1=BASE-13-12-2026-0200.bkp.zip  2026-12-13T02:04:11Z\r\n"),
                                   QByteArray("\r\nVersao=BASE-13-12-2026-0200.bkp.zip v13 e13\r\n")})
        EXPECT_TRUE(estado.contains(linha)) << estado.constData();

    Configuracao cfg = LeConfiguracao(arquivo);
    cfg.EmailAssu = QStringLiteral("Backup do dia");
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

}  // namespace
