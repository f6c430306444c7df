// The off-site copies of a run: the installed runner, without a display, with the
// stand-in gbak, uploads the archive to a real FTP server (pyftpdlib) and mails it
// through a real SMTP server (aiosmtpd), both on loopback.
#include "apoio/Arquivos.h"
#include "apoio/Instalacao.h"
#include "apoio/Processos.h"
#include "apoio/Servidores.h"
#include "Desfecho.h"
#include "Execucao.h"
#include "NotificaEmail.h"
#include "configuracao/Configuracao.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace {
const QString UsuarioFtp = QStringLiteral("copias");
const QByteArray SenhaFtp = "se nha#1";
const QString UsuarioEmail = QStringLiteral("backup@empresa.com.br");
const QByteArray SenhaEmail = "se nha:1";
const QString Destinatario = QStringLiteral("suporte@cliente.com.br");


// What a run's line must read: exactly, or up to a final '*'.
void ConfereResultado(const QString& linha, const QString& esperado)
{
    if (esperado.endsWith(QLatin1Char('*')))
        EXPECT_TRUE(linha.contains(QStringLiteral(" - Base ") + esperado.chopped(1))) << linha.toStdString();
    else
        ConfereLinha(linha, esperado);
}

// An installed runner whose backups land in `destino`, a server folder for the
// FTP account and a mailbox for the SMTP server.
class Envio : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Instalacao inst{PastaTeste(dir, QStringLiteral("inst"))};
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    const QString raiz = PastaTeste(dir, QStringLiteral("servidor"));
    const QString caixa = PastaTeste(dir, QStringLiteral("caixa"));

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(raiz + QStringLiteral("/copias"))); }

    std::unique_ptr<ServidorTeste> Ftp()
    {
        return std::make_unique<ServidorTeste>(
            QStringLiteral("ftp.py"), QStringList{QStringLiteral("--raiz"), raiz, QStringLiteral("--usuario"), UsuarioFtp,
                                                  QStringLiteral("--senha"), QString::fromLatin1(SenhaFtp)});
    }

    std::unique_ptr<ServidorTeste> Smtp(const QStringList& extra = {})
    {
        return std::make_unique<ServidorTeste>(
            QStringLiteral("smtp.py"), QStringList{QStringLiteral("--pasta"), caixa, QStringLiteral("--usuario"),
                                                   UsuarioEmail, QStringLiteral("--senha"), QString::fromLatin1(SenhaEmail)}
                                           + extra);
    }

    // These runs are about the sending: the proof of the copy that follows an
    // upload (test_prova_remota) is off.
    static QByteArray ContaFtp(int porta, const QByteArray& senha = SenhaFtp)
    {
        return "FTPHost=127.0.0.1\r\nFTPPort=" + QByteArray::number(porta) + "\r\nFTPUser=" + UsuarioFtp.toUtf8()
            + "\r\nFTPPass=" + SenhaGravada(senha) + "\r\nFTPDir=copias\r\nProvaRemota=0\r\n";
    }

    static QByteArray ContaEmail(int porta)
    {
        return "EmailSMTP=127.0.0.1\r\nEmailPort=" + QByteArray::number(porta) + "\r\nEmailUser=" + UsuarioEmail.toUtf8()
            + "\r\nEmailPass=" + SenhaGravada(SenhaEmail) + "\r\nEmailAute=1\r\nEmailFrom=" + UsuarioEmail.toUtf8()
            + "\r\nEmailDest=\"Suporte\" <" + Destinatario.toUtf8() + ">\r\nEmailAssu=Backup BASE\r\n";
    }

    // The archive the run left in the destination folder (empty when none).
    QString Arquivo() const
    {
        const QStringList zips = ConteudoPasta(destino).filter(QStringLiteral(".bkp.zip"));
        return zips.size() == 1 ? zips.first() : QString();
    }

    QStringList Recebidas() const { return QDir(caixa).entryList({QStringLiteral("*.eml")}); }
};

// A good run: the archive reaches the server byte for byte and the mailbox as an
// attachment equal to it; both stages show their texts and estimate lines.
TEST_F(Envio, ArquivoChegaAoFtpEAoEmail)
{
    auto ftp = Ftp();
    auto smtp = Smtp();
    ASSERT_TRUE(ftp->ok() && smtp->ok());
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n" + ContaFtp(ftp->porta()) + ContaEmail(smtp->porta())));

    QElapsedTimer relogio;
    relogio.start();
    QByteArray saida;
    ASSERT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QStringLiteral("tamanho=3000000")), &saida), 0)
        << saida.constData();
    const qint64 segundos = relogio.elapsed() / 1000;

    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 1);
    const QString iniciado = linhas.first().mid(linhas.first().indexOf(QStringLiteral("; iniciado ")) + 11);
    ConfereLinha(linhas.first(), QStringLiteral(" - OK - Executado com sucesso; Email OK; FTP OK; iniciado ") + iniciado);

    const QString nome = Arquivo();
    ASSERT_FALSE(nome.isEmpty()) << ConteudoPasta(destino).join(QLatin1Char(' ')).toStdString();
    const QByteArray arquivo = LeArquivo(destino + nome);
    ASSERT_GT(arquivo.size(), 3000000);
    EXPECT_TRUE(LeArquivo(raiz + QStringLiteral("/copias/") + nome) == arquivo) << "byte-identical on the server";

    ASSERT_EQ(Recebidas(), QStringList{QStringLiteral("0.eml")});
    const QString anexo = dir.path() + QStringLiteral("/anexo");
    const QJsonObject m = LeEmail(caixa + QStringLiteral("/0.eml"), anexo);
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(m[QStringLiteral("para")][QStringLiteral("endereco")].toString(), Destinatario);
    EXPECT_EQ(m[QStringLiteral("assunto")].toString(), QStringLiteral("Backup BASE"));
    const QJsonArray partes = m[QStringLiteral("partes")].toArray();
    ASSERT_EQ(partes.size(), 2);
    EXPECT_EQ(partes[1].toObject()[QStringLiteral("nome")].toString(), nome);
    EXPECT_TRUE(LeArquivo(anexo) == arquivo) << "the attachment is the archive";

    // Upload first, then the e-mail; estimate lines at most one a second.
    const QString texto = QString::fromLocal8Bit(saida);
    const qsizetype ftpEm = texto.indexOf(QStringLiteral("\nEnviando FTP\n"));
    const qsizetype emailEm = texto.indexOf(QStringLiteral("\nEnviando Email...\n"));
    EXPECT_GE(ftpEm, 0) << saida.constData();
    EXPECT_GT(emailEm, ftpEm) << saida.constData();
    const qsizetype previsoes = texto.count(QRegularExpression(QStringLiteral("\nPrevisão: (Calculando - |\\d\\d:\\d\\dH \\()")));
    EXPECT_GE(previsoes, 1) << saida.constData();
    EXPECT_LE(previsoes, segundos + 1) << saida.constData();
}

// Faults of one stage: the run fails with "Local OK" and the stage's text, and the
// other stage still does its work.
TEST_F(Envio, FalhaDeUmEstagioNaoImpedeOOutro)
{
    const struct {
        const char* caso;
        QByteArray senhaFtp;
        QStringList extraSmtp;
        QString esperado;
        bool noServidor;
        int naCaixa;  // the archive's mail, then the failure notice
    } casos[] = {
        {"FTP password refused: the e-mail still goes", "errada", {},
         QStringLiteral(" - FALHA - Local OK; FTP: Authentication failed.; Email OK; Aviso por email enviado"), false, 2},
        {"recipient refused by the SMTP server", SenhaFtp, {QStringLiteral("--recusa"), Destinatario},
         QStringLiteral(" - FALHA - Local OK; FTP OK; Email: o servidor recusou suporte@cliente.com.br (5.1.1 Caixa "
                        "postal inexistente); Aviso por email: o servidor recusou suporte@cliente.com.br (5.1.1 "
                        "Caixa postal inexistente)"),
         true, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(raiz + QStringLiteral("/copias")).removeRecursively();
        QDir().mkpath(raiz + QStringLiteral("/copias"));
        QDir(caixa).removeRecursively();
        QDir().mkpath(caixa);
        QFile::remove(inst.pasta + QStringLiteral("registro.txt"));
        // Each case's run must find its own archive alone, even when the two runs
        // fall in different minutes.
        for (const QString& f : ConteudoPasta(destino))
            QFile::remove(destino + f);
        auto ftp = Ftp();
        auto smtp = Smtp(c.extraSmtp);
        ASSERT_TRUE(ftp->ok() && smtp->ok());
        inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\nAlerta=1\r\n" + ContaFtp(ftp->porta(), c.senhaFtp)
                                                  + ContaEmail(smtp->porta())));
        QByteArray saida;
        EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 1) << saida.constData();
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1);
        ConfereLinha(linhas.first(), c.esperado);
        const QString nome = Arquivo();
        ASSERT_FALSE(nome.isEmpty());
        EXPECT_EQ(QFile::exists(raiz + QStringLiteral("/copias/") + nome), c.noServidor);
        EXPECT_EQ(Recebidas().size(), c.naCaixa);
    }
}

// A backup that failed is not sent anywhere: the FTP server hears nothing, and
// the one mail is the failure notice, without attachment.
TEST_F(Envio, BackupComFalhaNaoEnviaNada)
{
    auto ftp = Ftp();
    auto smtp = Smtp();
    ASSERT_TRUE(ftp->ok() && smtp->ok());
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n" + ContaFtp(ftp->porta()) + ContaEmail(smtp->porta())));
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QStringLiteral("erro_log"))), 1);
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 1);
    ConfereLinha(linhas.first(), QStringLiteral(" - FALHA - Detectado erro no registro da cópia. erro de leitura do disco "
                                                "[gbak: I/O error during \"read\" operation]; Aviso por email enviado"));
    EXPECT_FALSE(ftp->Erros().contains(QStringLiteral("COMANDO"))) << ftp->Erros().toStdString();
    EXPECT_EQ(ConteudoPasta(raiz + QStringLiteral("/copias")), QStringList());
    ASSERT_EQ(Recebidas(), QStringList{QStringLiteral("0.eml")});
    const QJsonObject m = LeEmail(caixa + QStringLiteral("/0.eml"), dir.path() + QStringLiteral("/anexo"));
    EXPECT_EQ(m[QStringLiteral("tipo")].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(m[QStringLiteral("partes")].toArray(), QJsonArray{});
}

// A server that accepts the connection and never answers: the runner's own
// time-outs end the stage, and the run with its failure line.
TEST_F(Envio, ServidorMudoTerminaNoTempoLimite)
{
    ServidorTeste mudo(QStringLiteral("mudo.py"), {});
    ASSERT_TRUE(mudo.ok());
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n" + ContaFtp(mudo.porta())));
    QElapsedTimer relogio;
    relogio.start();
    QByteArray saida;
    EXPECT_EQ(inst.Executa(Instalacao::ComEsperasCurtas(Instalacao::AmbienteGbakFalso(QString())), &saida), 1)
        << saida.constData();
    EXPECT_LT(relogio.elapsed(), 180000);
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 1);
    ConfereResultado(linhas.first(), QStringLiteral(" - FALHA - Local OK; FTP: o servidor 127.0.0.1, porta %1, não respondeu "
                                                    "dentro do tempo de espera [*")
                                         .arg(mudo.porta()));
}

// Without any network interface the stage that comes first ends the run: no
// connection in the FTP stage means no e-mail either. The program runs in a
// network namespace of its own, where only a loopback that is down exists.
TEST_F(Envio, SemConexaoEncerraAExecucao)
{
    if (Executa(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no network namespaces here";
    inst.envoltorio = {QStringLiteral("unshare"), QStringLiteral("--net")};
    const struct {
        const char* caso;
        QByteArray contas;
        QString esperado;
    } casos[] = {
        {"FTP and e-mail configured", ContaFtp(21) + ContaEmail(25),
         QStringLiteral(" - FALHA - Local OK; FTP sem conexão; Aviso por email: sem conexão")},
        {"e-mail only", ContaEmail(25), QStringLiteral(" - FALHA - Local OK; Email sem conexão; Aviso por email: sem conexão")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(inst.pasta + QStringLiteral("registro.txt"));
        inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n" + c.contas));
        QByteArray saida;
        EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 1) << saida.constData();
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1);
        ConfereLinha(linhas.first(), c.esperado);
        EXPECT_FALSE(saida.contains("Enviando")) << saida.constData();
    }
}

// The failure notice (the last mail received), read back with Python's email
// package: one text part, no attachment.
QJsonObject Aviso(const QString& caixa, const QString& anexo)
{
    QStringList recebidas = QDir(caixa).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    std::sort(recebidas.begin(), recebidas.end(), [](const QString& a, const QString& b) {
        return a.chopped(4).toInt() < b.chopped(4).toInt();
    });
    if (recebidas.isEmpty())
        return {};
    return LeEmail(caixa + QLatin1Char('/') + recebidas.last(), anexo);
}

// Runs that fail for different reasons each send the notice: its subject, the
// run log line, the machine, the database, the newest good archive and, when
// gbak failed, its report's error lines; the run's line says it went.
// The failure notice goes with the settings the run began with, its one reading
// of CONFIG.ini: a file changed or gone since then changes nothing of it.
TEST_F(Envio, AvisoUsaAConfiguracaoDoInicio)
{
    auto smtp = Smtp();
    ASSERT_TRUE(smtp->ok());
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\nEmailFalha=1\r\n" + ContaEmail(smtp->porta())));
    const QString config = inst.pasta + QStringLiteral("CONFIG.ini");
    NotificaEmail aviso(config, inst.pasta);
    aviso.inicia(ConfiguracaoDaExecucao(config, inst.pasta));
    inst.GravaConfig("[Sistema]\r\nEmailFalha=0\r\n");

    Desfecho d;
    d.tipo = TipoDesfecho::Backup;
    d.inicio = QDateTime::currentDateTime();
    d.falha = Falha{QStringLiteral("Detectado erro no registro da cópia.")};
    const std::optional<StatusAviso> status = aviso.antecipa(d);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->ok()) << status->motivo().toStdString();
    EXPECT_EQ(TextoAviso(*status), QStringLiteral("Aviso por email enviado"));
    EXPECT_EQ(Recebidas().size(), 1);
}

TEST_F(Envio, AvisoDeFalhaPorEmail)
{
    const QString antiga = QStringLiteral("BASE-01-12-2024-2300.bkp.zip");
    const struct {
        const char* caso;
        QString destino;
        QByteArray config;
        QString modos;
        bool ftp;         // an FTP account whose password is refused
        QString linha;    // the run's outcome, without the notice's status
        int recebidas;    // mails in all, the notice last
        QStringList corpo;  // texts the notice holds
    } casos[] = {
        {"a failed check", destino + QStringLiteral("sumiu/"), "Restaura=0\r\n", {}, false,
         QStringLiteral(" - FALHA - Pasta destino não acessível (Destino)."), 1,
         {QStringLiteral("Nenhuma cópia boa deste banco em ") + destino + QStringLiteral("sumiu/.")}},
        {"a gbak error", destino, "Restaura=0\r\n", QStringLiteral("erro_log"), false,
         QStringLiteral(" - FALHA - Detectado erro no registro da cópia. erro de leitura do disco [gbak: I/O error "
                        "during \"read\" operation]"),
         1,
         {QStringLiteral("Fim do relatório do gbak (backup):\n"), QStringLiteral("gbak:readied database "),
          QStringLiteral("gbak: Error: I/O error during \"read\" operation\n"),
          QStringLiteral("Última cópia boa deste banco em ") + destino + QStringLiteral(": ") + antiga + QStringLiteral(", de "),
          QStringLiteral(" (há 3 dias).")}},
        {"a test restore that fails", destino, "Restaura=1\r\n", QStringLiteral("tabelas,erro_restauracao"), false,
         QStringLiteral(" - FALHA - *"), 1,
         {QStringLiteral("Fim do relatório do gbak (teste de restauração):\n"),
          QStringLiteral("gbak:restoring data for table CLIENTES\n"),
          QStringLiteral("gbak: error: restore failed, database may be damaged\n")}},
        {"a failed transfer", destino, "Restaura=0\r\n", {}, true,
         QStringLiteral(" - FALHA - Local OK; FTP: Authentication failed.; Email OK"), 2,
         {QStringLiteral("Última cópia boa deste banco em ") + destino + QStringLiteral(": BASE-"), QStringLiteral(" (de hoje).")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(caixa).removeRecursively();
        QDir().mkpath(caixa);
        QFile::remove(inst.pasta + QStringLiteral("registro.txt"));
        for (const QString& f : ConteudoPasta(destino))
            QFile::remove(destino + f);
        // A good archive of three days ago.
        ASSERT_TRUE(GravaArquivo(destino + antiga, "zip"));
        {
            QFile f(destino + antiga);
            ASSERT_TRUE(f.open(QIODevice::Append));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
        }
        auto smtp = Smtp();
        ASSERT_TRUE(smtp->ok());
        auto ftp = c.ftp ? Ftp() : nullptr;
        ASSERT_TRUE(!ftp || ftp->ok());
        inst.GravaConfig(ConfigFalso(c.destino, c.config + ContaEmail(smtp->porta())
                                                    + (ftp ? ContaFtp(ftp->porta(), "errada") : QByteArray())));
        QByteArray saida;
        EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(c.modos), &saida), 1) << saida.constData();
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1);
        const QString aviso = QStringLiteral("; Aviso por email enviado");
        ConfereResultado(linhas.first(), c.linha.endsWith(QLatin1Char('*')) ? c.linha : c.linha + aviso);
        EXPECT_TRUE(linhas.first().endsWith(aviso)) << linhas.first().toStdString();

        ASSERT_EQ(Recebidas().size(), c.recebidas);
        const QJsonObject m = Aviso(caixa, dir.path() + QStringLiteral("/anexo"));
        EXPECT_EQ(m[QStringLiteral("assunto")].toString(), QStringLiteral("FALHA - Backup BASE"));
        EXPECT_EQ(m[QStringLiteral("para")][QStringLiteral("endereco")].toString(), Destinatario);
        EXPECT_EQ(m[QStringLiteral("tipo")].toString(), QStringLiteral("text/plain"));
        EXPECT_EQ(m[QStringLiteral("partes")].toArray(), QJsonArray{}) << "no attachment";
        EXPECT_EQ(m[QStringLiteral("defeitos")].toArray(), QJsonArray{});
        const QString corpo = m[QStringLiteral("corpo")].toString().remove(QLatin1Char('\r'));
        // Its first line is the run's line but for the notice's own status.
        const QString primeira = corpo.section(QLatin1Char('\n'), 0, 0);
        EXPECT_EQ(primeira.section(QStringLiteral(" - Base "), 1) + aviso, linhas.first().section(QStringLiteral(" - Base "), 1))
            << "notice: " << primeira.toStdString() << "\nline: " << linhas.first().toStdString();
        EXPECT_LE(qAbs(DataDaLinha(primeira).secsTo(DataDaLinha(linhas.first()))), 60) << primeira.toStdString();
        EXPECT_TRUE(corpo.contains(QStringLiteral("\nMáquina: ") + QSysInfo::machineHostName() + QLatin1Char('\n')))
            << corpo.toStdString();
        EXPECT_TRUE(corpo.contains(QStringLiteral("\nBanco de dados: localhost:/dados/BASE.FDB\n"))) << corpo.toStdString();
        for (const QString& t : c.corpo)
            EXPECT_TRUE(corpo.contains(t)) << t.toStdString() << "\n---\n" << corpo.toStdString();
    }
}

// No notice when the run went well, nor when the settings turn it off; the line
// then says nothing of one.
TEST_F(Envio, SemAvisoQuandoNaoCabe)
{
    const struct {
        const char* caso;
        QString destino;
        QByteArray config;
        int codigo;
        int recebidas;  // the archive's mail only
    } casos[] = {
        {"a good run", destino, "Restaura=0\r\n", 0, 1},
        {"EmailFalha=0", destino + QStringLiteral("sumiu/"), "Restaura=0\r\nEmailFalha=0\r\n", 1, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(caixa).removeRecursively();
        QDir().mkpath(caixa);
        QFile::remove(inst.pasta + QStringLiteral("registro.txt"));
        auto smtp = Smtp();
        ASSERT_TRUE(smtp->ok());
        inst.GravaConfig(ConfigFalso(c.destino, c.config + ContaEmail(smtp->porta())));
        QByteArray saida;
        EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), c.codigo) << saida.constData();
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_FALSE(linhas.first().contains(QStringLiteral("Aviso"))) << linhas.first().toStdString();
        EXPECT_EQ(Recebidas().size(), c.recebidas);
    }
}

// EmailAnexo=0: the archive is not mailed and the line has no e-mail stage, but
// a failure's notice still reaches the recipient.
TEST_F(Envio, SemAnexoSoOAvisoVai)
{
    const struct {
        const char* caso;
        bool ftp;  // an FTP account whose password is refused
        int codigo;
        QString linha;  // the line from its verdict on
    } casos[] = {
        {"a good run: nothing mailed", false, 0, QStringLiteral("OK - Executado com sucesso")},
        {"a failed upload: the notice alone", true, 1,
         QStringLiteral("FALHA - Local OK; FTP: Authentication failed.; Aviso por email enviado")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(caixa).removeRecursively();
        QDir().mkpath(caixa);
        QFile::remove(inst.pasta + QStringLiteral("registro.txt"));
        auto smtp = Smtp();
        ASSERT_TRUE(smtp->ok());
        auto ftp = c.ftp ? Ftp() : nullptr;
        ASSERT_TRUE(!ftp || ftp->ok());
        inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\nEmailAnexo=0\r\n" + ContaEmail(smtp->porta())
                                                  + (ftp ? ContaFtp(ftp->porta(), "errada") : QByteArray())));
        QByteArray saida;
        EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), c.codigo) << saida.constData();
        const QStringList linhas = inst.LinhasRegistro();
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_TRUE(linhas.first().contains(QStringLiteral(" - ") + c.linha)) << linhas.first().toStdString();
        EXPECT_FALSE(linhas.first().contains(QStringLiteral("; Email"))) << linhas.first().toStdString();
        ASSERT_EQ(Recebidas().size(), c.ftp ? 1 : 0);
        if (c.ftp) {
            const QJsonObject m = Aviso(caixa, dir.path() + QStringLiteral("/anexo"));
            EXPECT_EQ(m[QStringLiteral("assunto")].toString(), QStringLiteral("FALHA - Backup BASE"));
            EXPECT_EQ(m[QStringLiteral("partes")].toArray(), QJsonArray{}) << "no attachment";
        }
    }
}

// An SMTP server that is down: the line says why the notice did not go, and the
// run's verdict, exit code and files are those of the failure alone.
TEST_F(Envio, AvisoQueNaoSaiFicaNaLinha)
{
    const int porta = PortaRecusada();
    inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\n" + ContaEmail(porta)));
    QByteArray saida;
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QStringLiteral("erro_log")), &saida), 1) << saida.constData();
    const QStringList linhas = inst.LinhasRegistro();
    ASSERT_EQ(linhas.size(), 1);
    ConfereResultado(linhas.first(), QStringLiteral(" - FALHA - Detectado erro no registro da cópia. erro de leitura do "
                                                    "disco [gbak: I/O error during \"read\" operation]; Aviso por email: "
                                                    "não foi possível conectar ao servidor 127.0.0.1, porta %1: *")
                                         .arg(porta));
    EXPECT_FALSE(linhas.first().endsWith(QStringLiteral("Aviso por email: "))) << "with its reason";
    const QStringList restam = ConteudoPasta(destino);
    ASSERT_EQ(restam.size(), 1) << restam.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(restam[0].endsWith(QStringLiteral(".log")));
}

// A run log that cannot be written (a folder in its place) silences nothing
// else: the notice still goes, standard error has the outcome and why the line
// is missing, and the exit code says failure.
TEST_F(Envio, RegistroImpossivelAindaAvisa)
{
    auto smtp = Smtp();
    ASSERT_TRUE(smtp->ok());
    ASSERT_TRUE(QDir().mkdir(inst.pasta + QStringLiteral("registro.txt")));
    inst.GravaConfig(ConfigFalso(destino + QStringLiteral("sumiu/"), "Restaura=0\r\n" + ContaEmail(smtp->porta())));
    QByteArray saida;
    EXPECT_EQ(inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &saida), 1) << saida.constData();
    const QString texto = QString::fromLocal8Bit(saida);
    EXPECT_TRUE(texto.contains(QStringLiteral("FALHA - Pasta destino não acessível (Destino).; Aviso por email enviado\n")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Falha ao notificar: "))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("registro.txt"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Erro inesperado"))) << texto.toStdString();
    ASSERT_EQ(Recebidas().size(), 1);
    EXPECT_EQ(Aviso(caixa, dir.path() + QStringLiteral("/anexo"))[QStringLiteral("assunto")].toString(),
              QStringLiteral("FALHA - Backup BASE"));
}

}
