// The proof of the off-site copies: the installed runner, with the real Firebird
// server and gbak, uploads its archive to a real FTP server (pyftpdlib) and then
// fetches the server's newest archive back, and an older one in turn, checks
// them and restores them. The peer can rot a stored file (one byte changed on its
// disk, the size kept).
#include "apoio/DestinoDoArquivo.h"
#include "apoio/Arquivos.h"
#include "apoio/Firebird.h"
#include "apoio/Instalacao.h"
#include "apoio/Processos.h"
#include "apoio/Servidores.h"
#include "configuracao/Configuracao.h"
#include "arquivos/Compacta.h"
#include "destinos/ftp/DestinoFtp.h"
#include "gbak/ComandoGbak.h"
#include "destinos/ListagemUnica.h"
#include "estado/EstadoExecucao.h"
#include "backup/PapeisPastas.h"
#include "provas/ProvaRemota.h"
#include "estado/ProvasGuardadas.h"
#include "provas/ProvasRemotas.h"
#include "apoio/ProgressoGravador.h"

#include <QDir>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString UsuarioFtp = QStringLiteral("copias");
const QByteArray SenhaFtp = "se nha#1";


class ProvaRemota : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString banco;
    QString destino;
    QString raiz;  // the FTP server's disk
    QString metricas;
    std::unique_ptr<Instalacao> inst;

    void SetUp() override
    {
        AbreParaServidor(dir.path());
        banco = PastaTeste(dir, QStringLiteral("dados")) + QStringLiteral("/BASE.FDB");
        CriaBanco(banco, 300);
        destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
        AbreParaServidor(destino);
        raiz = PastaTeste(dir, QStringLiteral("servidor"));
        ASSERT_TRUE(QDir().mkpath(raiz + QStringLiteral("/copias")));
        metricas = PastaTeste(dir, QStringLiteral("metricas"));
        inst = std::make_unique<Instalacao>(PastaTeste(dir, QStringLiteral("instalacao")));
    }

    std::unique_ptr<ServidorTeste> Ftp(const QStringList& extra = {})
    {
        return std::make_unique<ServidorTeste>(
            QStringLiteral("ftp.py"), QStringList{QStringLiteral("--raiz"), raiz, QStringLiteral("--usuario"), UsuarioFtp,
                                                  QStringLiteral("--senha"), QString::fromLatin1(SenhaFtp)}
                                          + extra);
    }

    // Settings of a real run to `destino` and the FTP account on `porta`, then `demais`.
    void Configura(int porta, const QByteArray& demais, const QByteArray& pastas = {}, bool servico = false)
    {
        inst->GravaConfig("[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=" + banco.toLocal8Bit() + "\r\n"
                          + (pastas.isEmpty() ? "Destino=" + destino.toLocal8Bit() + "\r\n" : pastas)
                          + "Copias=3\r\nServico=" + (servico ? "1" : "0") + "\r\nMetricas=" + metricas.toLocal8Bit()
                          + "\r\nFTPHost=127.0.0.1\r\nFTPPort=" + QByteArray::number(porta) + "\r\nFTPUser="
                          + UsuarioFtp.toUtf8() + "\r\nFTPPass=" + SenhaGravada(SenhaFtp) + "\r\nFTPDir=copias\r\n" + demais);
    }

    // One run: its exit code, its line (the last of the run log) and what it printed.
    struct Execucao {
        int codigo = -1;
        QString linha;
        QByteArray saida;
    };
    Execucao Executa() const
    {
        Execucao e;
        e.codigo = inst->Executa(Instalacao::AmbienteSemDisplay(), &e.saida);
        const QStringList linhas = inst->LinhasRegistro();
        if (!linhas.isEmpty())
            e.linha = linhas.last();
        return e;
    }

    QString Config() const { return inst->pasta + QStringLiteral("CONFIG.ini"); }
    QString Estado() const { return inst->pasta + QStringLiteral("estado.ini"); }
    // Which place the FTP settings name now, as the proofs are kept under it.
    QString Lugar() const { return DestinoDoArquivo<DestinoFtp>(Config())->identidade(); }
    QDateTime UltimaProva() const { return ProvasGuardadas(QStringLiteral("BASE"), Config()).ultima(Lugar()); }

    // Puts archives of BASE with these names on the server's disk (`alterada`
    // with one byte changed in the middle), as earlier runs left them.
    void PoeNoServidor(const QStringList& nomes, const QString& alterada = {})
    {
        const QString copias = raiz + QStringLiteral("/copias/");
        const QString bkp = PastaTeste(dir, QStringLiteral("origem")) + QStringLiteral("/BASE.bkp");
        for (const QString& nome : nomes) {
            // The archive takes the backup's place, as in a run.
            ASSERT_TRUE(GravaArquivo(bkp, QByteArray(300000, 'x') + nome.toLatin1()));
            EXPECT_TRUE(Compacta(bkp, copias + nome).ok());
            if (nome == alterada) {
                QByteArray bytes = LeArquivo(copias + nome);
                bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0xFF);
                ASSERT_TRUE(GravaArquivo(copias + nome, bytes));
            }
        }
    }

    // The archives the FTP server was asked for.
    static qsizetype Buscas(ServidorTeste& ftp) { return ftp.Erros().count(QStringLiteral("COMANDO RETR ")); }

    // Nothing of a proof stays behind: the destination folder holds archives only.
    void ConfereSemRestos() const
    {
        for (const QString& nome : ConteudoPasta(destino))
            EXPECT_TRUE(nome.startsWith(QStringLiteral("BASE-")) && nome.endsWith(QStringLiteral(".bkp.zip")))
                << "left behind: " << nome.toStdString();
    }
};

// The first run proves the copy it has just uploaded (fetched, checked, restored by
// gbak); the proof's moment is kept in the runner's state beside CONFIG.ini, for
// the server and folder proven, and told in the metrics file. A save of the
// settings does not touch it, so the next run the same day fetches nothing.
TEST_F(ProvaRemota, PrimeiraExecucaoProvaEASeguinteNaoBuscaDeNovo)
{
    auto ftp = Ftp();
    ASSERT_TRUE(ftp->ok());
    Configura(ftp->porta(), "Restaura=1\r\n");

    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    const Execucao primeira = Executa();
    ASSERT_EQ(primeira.codigo, 0) << primeira.saida.constData();
    EXPECT_TRUE(primeira.linha.contains(QStringLiteral(" - OK - Executado com sucesso; FTP OK; Prova remota FTP OK; iniciado ")))
        << primeira.linha.toStdString();
    EXPECT_EQ(Buscas(*ftp), 1) << ftp->Erros().toStdString();
    // The proof's own stage, then gbak's restore of what it fetched.
    const qsizetype prova = primeira.saida.indexOf("Provando cópia externa FTP");
    ASSERT_GE(prova, 0) << primeira.saida.constData();
    EXPECT_GE(primeira.saida.indexOf("Análise cópia - ", prova), 0) << primeira.saida.constData();
    ConfereSemRestos();

    const QDateTime provada = UltimaProva();
    ASSERT_TRUE(provada.isValid()) << LeArquivo(Estado()).constData();
    EXPECT_FALSE(LeArquivo(Config()).contains("TProva")) << LeArquivo(Config()).constData();
    EXPECT_GE(provada, antes);
    EXPECT_LE(provada, QDateTime::currentDateTime());

    const QString texto = QString::fromUtf8(LeArquivo(metricas + QStringLiteral("/vaultrun_BASE.prom")));
    const QRegularExpressionMatch serie =
        QRegularExpression(QStringLiteral("^vaultrun_offsite_verified_timestamp_seconds\\{database=\"BASE\",destination=\"FTP\"\\} (\\d+)$"),
                           QRegularExpression::MultilineOption)
            .match(texto);
    ASSERT_TRUE(serie.hasMatch()) << texto.toStdString();
    EXPECT_EQ(serie.captured(1).toLongLong(), provada.toSecsSinceEpoch());

    // The settings window saves every key it knows; the proof lives apart.
    Configuracao cfg = LeConfiguracao(Config());
    cfg.Email.EmailAssu = QStringLiteral("Backup do dia");
    EXPECT_TRUE(GravaConfiguracao(Config(), cfg).ok());
    ASSERT_EQ(UltimaProva(), provada);

    const Execucao segunda = Executa();
    ASSERT_EQ(segunda.codigo, 0) << segunda.saida.constData();
    EXPECT_TRUE(segunda.linha.contains(QStringLiteral(" - OK - Executado com sucesso; FTP OK; iniciado ")))
        << segunda.linha.toStdString();
    EXPECT_EQ(Buscas(*ftp), 1) << "fetched again within ProvaRemota days\n" << ftp->Erros().toStdString();
    EXPECT_FALSE(segunda.saida.contains("Provando cópia externa")) << segunda.saida.constData();
    // The metrics still tell the earlier proof.
    EXPECT_TRUE(QString::fromUtf8(LeArquivo(metricas + QStringLiteral("/vaultrun_BASE.prom")))
                    .contains(QStringLiteral("destination=\"FTP\"} ") + QString::number(provada.toSecsSinceEpoch())));
}

// Intact and rotted copies, plain and encrypted: one byte changed on the server's
// disk after the upload (its size kept, so the upload's own check passes) fails
// the CRC, or the AES authentication code, and the run; an intact copy passes.
// A failed proof keeps no moment, so the next run tries again.
TEST_F(ProvaRemota, CopiaAlteradaNoServidorFalhaAProva)
{
    struct Caso {
        const char* nome;
        bool alterada;
        QByteArray senhaZip;
        bool restaura;
    } casos[] = {
        {"intact, restored", false, {}, true},
        {"rotted", true, {}, true},
        {"encrypted, intact, restored", false, "s3nha do arquivo", true},
        {"encrypted, rotted, no test restore", true, "s3nha do arquivo", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QDir(raiz + QStringLiteral("/copias")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(raiz + QStringLiteral("/copias")));
        QFile::remove(inst->pasta + QStringLiteral("registro.txt"));
        QFile::remove(Config());
        QFile::remove(Estado());
        auto ftp = Ftp(c.alterada ? QStringList{QStringLiteral("--altera-byte")} : QStringList{});
        ASSERT_TRUE(ftp->ok());
        Configura(ftp->porta(), QByteArray("Restaura=") + (c.restaura ? "1" : "0") + "\r\n"
                                    + (c.senhaZip.isEmpty() ? QByteArray() : "ZipSenha=" + SenhaGravada(c.senhaZip) + "\r\n"));

        const Execucao e = Executa();
        EXPECT_EQ(Buscas(*ftp), 1) << ftp->Erros().toStdString();
        ConfereSemRestos();
        const QDateTime provada = UltimaProva();
        if (!c.alterada) {
            EXPECT_EQ(e.codigo, 0) << e.saida.constData();
            EXPECT_TRUE(e.linha.contains(QStringLiteral(" - OK - Executado com sucesso; FTP OK; Prova remota FTP OK; iniciado ")))
                << e.linha.toStdString();
            EXPECT_TRUE(provada.isValid());
            continue;
        }
        EXPECT_EQ(e.codigo, 1) << e.saida.constData();
        // The upload went; its proof did not, with the archive's reader's reason.
        const QString esperado = QStringLiteral(" - Base  - FALHA - Local OK; FTP OK; Prova remota FTP: Não foi possível descompactar BASE-");
        EXPECT_TRUE(e.linha.contains(esperado)) << e.linha.toStdString();
        // Which check trips depends on where the byte fell: the deflated stream
        // itself, the CRC, or (encrypted) the authentication code at the end.
        static const QRegularExpression danificado(
            QStringLiteral("\\.bkp\\.zip: (CRC error|Zlib error: data error|.*[Aa]uthentication)"));
        EXPECT_TRUE(danificado.match(e.linha).hasMatch()) << e.linha.toStdString();
        EXPECT_FALSE(provada.isValid()) << LeArquivo(Estado()).constData();
    }
}

// A destination that keeps nothing to fetch (the e-mail) is passed over: its copy
// has its status, its proof none; the FTP copy is proven beside it.
TEST_F(ProvaRemota, EmailNaoTemProva)
{
    const QString caixa = PastaTeste(dir, QStringLiteral("caixa"));
    const QString usuario = QStringLiteral("backup@empresa.com.br");
    const QByteArray senha = "se nha:1";
    ServidorTeste smtp(QStringLiteral("smtp.py"), {QStringLiteral("--pasta"), caixa, QStringLiteral("--usuario"), usuario,
                                                   QStringLiteral("--senha"), QString::fromLatin1(senha)});
    auto ftp = Ftp();
    ASSERT_TRUE(ftp->ok() && smtp.ok());
    Configura(ftp->porta(), "Restaura=0\r\nEmailSMTP=127.0.0.1\r\nEmailPort=" + QByteArray::number(smtp.porta())
                                + "\r\nEmailUser=" + usuario.toUtf8() + "\r\nEmailPass=" + SenhaGravada(senha)
                                + "\r\nEmailAute=1\r\nEmailFrom=" + usuario.toUtf8()
                                + "\r\nEmailDest=suporte@cliente.com.br\r\nEmailAssu=Backup BASE\r\n");
    const Execucao e = Executa();
    ASSERT_EQ(e.codigo, 0) << e.saida.constData();
    EXPECT_TRUE(e.linha.contains(QStringLiteral(" - OK - Executado com sucesso; Email OK; FTP OK; Prova remota FTP OK; iniciado ")))
        << e.linha.toStdString();
    EXPECT_FALSE(e.saida.contains("Provando cópia externa Email")) << e.saida.constData();
    EXPECT_FALSE(ProvasGuardadas(QStringLiteral("BASE"), Config()).ultima(QStringLiteral("Email")).isValid());
}

// An upload that failed is the run's failure already: that destination is not
// proven in the same run (its proof stays due), so the line says why once.
TEST_F(ProvaRemota, EnvioQueFalhouNaoEProvado)
{
    auto ftp = Ftp();
    ASSERT_TRUE(ftp->ok());
    Configura(ftp->porta(), "Restaura=0\r\n");
    QByteArray config = LeArquivo(Config());
    inst->GravaConfig(config.replace("FTPPass=" + SenhaGravada(SenhaFtp), "FTPPass=" + SenhaGravada("errada")));
    const Execucao e = Executa();
    EXPECT_EQ(e.codigo, 1) << e.saida.constData();
    EXPECT_TRUE(e.linha.endsWith(QStringLiteral(" - FALHA - Local OK; FTP: Authentication failed."))) << e.linha.toStdString();
    EXPECT_FALSE(e.saida.contains("Provando cópia externa")) << e.saida.constData();
    EXPECT_FALSE(LeArquivo(Config()).contains("TProva")) << LeArquivo(Config()).constData();
    // The state keeps the run's figures, but no proof of this place.
    EXPECT_FALSE(UltimaProva().isValid()) << LeArquivo(Estado()).constData();
    EXPECT_FALSE(LeArquivo(Estado()).contains("[Provas ")) << LeArquivo(Estado()).constData();
}

// ProvaRemota=0: no run fetches anything back, however long ago (never) the
// copies were proven.
TEST_F(ProvaRemota, ZeroNuncaProva)
{
    auto ftp = Ftp();
    ASSERT_TRUE(ftp->ok());
    Configura(ftp->porta(), "Restaura=0\r\nProvaRemota=0\r\n");
    const Execucao e = Executa();
    ASSERT_EQ(e.codigo, 0) << e.saida.constData();
    EXPECT_TRUE(e.linha.contains(QStringLiteral(" - OK - Executado com sucesso; FTP OK; iniciado "))) << e.linha.toStdString();
    EXPECT_EQ(Buscas(*ftp), 0) << ftp->Erros().toStdString();
    EXPECT_FALSE(LeArquivo(Config()).contains("TProva")) << LeArquivo(Config()).constData();
    // The state keeps the run's figures, but no proof of this place.
    EXPECT_FALSE(UltimaProva().isValid()) << LeArquivo(Estado()).constData();
    EXPECT_FALSE(LeArquivo(Estado()).contains("[Provas ")) << LeArquivo(Estado()).constData();
    EXPECT_FALSE(LeArquivo(metricas + QStringLiteral("/vaultrun_BASE.prom")).contains("vaultrun_offsite_verified"));
}

// The server writes into a folder it names one way (Log) while this machine
// watches it under another (Rede), gbak working through the service manager: the
// server itself restores the backup this process unpacked.
TEST_F(ProvaRemota, PastaDoServidorVistaPorCompartilhamento)
{
    const QString rede = PastaTeste(dir, QStringLiteral("compartilhamento")) + QLatin1Char('/');
    AbreParaServidor(rede);
    const QString servidor = dir.path() + QStringLiteral("/visao do servidor");
    ASSERT_TRUE(QFile::link(rede, servidor));
    auto ftp = Ftp();
    ASSERT_TRUE(ftp->ok());
    destino = rede;
    Configura(ftp->porta(), "Restaura=1\r\n",
              "Destino=" + rede.toLocal8Bit() + "\r\nLog=" + servidor.toLocal8Bit() + "/\r\nRede=" + rede.toLocal8Bit() + "\r\n",
              true);

    const Execucao e = Executa();
    ASSERT_EQ(e.codigo, 0) << e.saida.constData() << e.linha.toStdString();
    EXPECT_TRUE(e.linha.contains(QStringLiteral("; FTP OK; Prova remota FTP OK; iniciado "))) << e.linha.toStdString();
    ConfereSemRestos();
}

// One destination's proof, in-process, over the real FTP server: it takes the
// server's newest archive of the database and the oldest one never proven, tells
// its stages and the transfers' bytes, names the copy that failed, and leaves
// nothing in the scratch folder.
TEST_F(ProvaRemota, ProvaOMaisNovoEOMaisAntigoDoServidor)
{
    auto ftp = Ftp();
    ASSERT_TRUE(ftp->ok());
    Configura(ftp->porta(), "Restaura=0\r\n");
    const QString copias = raiz + QStringLiteral("/copias/");
    const QString antigo = QStringLiteral("BASE-10-12-2026-0200.bkp.zip");
    const QString meio = QStringLiteral("BASE-11-12-2026-0200.bkp.zip");
    const QString novo = QStringLiteral("BASE-12-12-2026-0200.bkp.zip");
    struct Caso {
        const char* nome;
        QStringList arquivos;
        QString alterado;
        bool ok;
        const char* motivo;
        QStringList provados;
    } casos[] = {
        {"nothing there", {}, {}, false, "nenhum arquivo deste banco no servidor", {}},
        {"the newest and the oldest intact, the one between rotted", {antigo, meio, novo}, meio, true, "", {novo, antigo}},
        {"the oldest rotted", {antigo, novo}, antigo, false, "Não foi possível descompactar BASE-10-12-2026-0200.bkp.zip: ",
         {novo, antigo}},
        {"the newest rotted", {antigo, novo}, novo, false, "Não foi possível descompactar BASE-12-12-2026-0200.bkp.zip: ",
         {novo, antigo}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QDir(copias).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(copias));
        PoeNoServidor(c.arquivos, c.alterado);
        const qsizetype buscasAntes = Buscas(*ftp);

        DestinoFtp destino(Config());
        std::vector<ListagemUnica> destinos;
        destinos.emplace_back(destino);
        const PapeisPastas papeis = DefinePapeis(this->destino, {}, {}, {});
        const ServidorGbak servidor{QStringLiteral("/usr/bin/gbak"), {}, QStringLiteral("localhost:"), false};
        // No state: every copy is due.
        const ProvasGuardadas guardadas(QStringLiteral("BASE"), QString());
        ProgressoGravador progresso;
        const QList<StatusProva> r = ProvaDestinos({destinos, 7, guardadas, papeis, servidor, {}, false, progresso, QDateTime::currentDateTime()});
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r.first().ok(), c.ok) << r.first().motivo().toStdString();
        if (c.ok)
            EXPECT_EQ(r.first().motivo(), QString());
        else
            EXPECT_TRUE(r.first().motivo().startsWith(QString::fromUtf8(c.motivo))) << r.first().motivo().toStdString();
        EXPECT_TRUE(progresso.etapas.contains(QStringLiteral("Provando cópia externa FTP"))) << progresso.etapas.join('|').toStdString();
        QList<QPair<qint64, qint64>> bytes;
        for (const QString& nome : c.provados) {
            EXPECT_TRUE(progresso.etapas.contains(QStringLiteral("Provando cópia externa FTP: ") + nome)) << nome.toStdString();
            const qint64 tamanho = QFileInfo(copias + nome).size();
            bytes << qMakePair(qint64(0), tamanho) << qMakePair(tamanho, tamanho);
        }
        EXPECT_EQ(progresso.bytesEnviados, bytes);
        EXPECT_EQ(Buscas(*ftp) - buscasAntes, c.provados.size()) << ftp->Erros().toStdString();
        EXPECT_EQ(ConteudoPasta(this->destino), QStringList()) << "left in the scratch folder";
    }
}

// A proof is kept for the place proven, not for the type of destination: the FTP
// settings pointed at another folder make a place never proven, proven by the
// next run the same day; back at the first folder, nothing is due. A proof kept in
// CONFIG.ini by an earlier version (per type of destination) is taken over once,
// for the place the FTP settings name at the upgrade: the first run finds it
// proven today, and leaves that key as it found it.
TEST_F(ProvaRemota, LugarNovoEProvadoDeNovo)
{
    ASSERT_TRUE(QDir().mkpath(raiz + QStringLiteral("/outra")));
    auto ftp = Ftp();
    ASSERT_TRUE(ftp->ok());
    const QByteArray antiga = "TProvaFTPBASE=" + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
    Configura(ftp->porta(), "Restaura=0\r\n" + antiga + "\r\n");
    const auto pasta = [&](const QByteArray& de, const QByteArray& para) {
        QByteArray config = LeArquivo(Config());
        ASSERT_TRUE(config.contains("FTPDir=" + de + "\r\n"));
        inst->GravaConfig(config.replace("FTPDir=" + de + "\r\n", "FTPDir=" + para + "\r\n"));
    };
    const struct {
        const char* nome;
        QByteArray de, para;  // the folder changed before the run
        bool prova;
    } rodadas[] = {
        {"after the upgrade", {}, {}, false},
        {"the same folder, the same day", {}, {}, false},
        {"another folder", "copias", "outra", true},
        {"back at the first folder", "outra", "copias", false},
    };
    for (const auto& r : rodadas) {
        SCOPED_TRACE(r.nome);
        if (!r.de.isEmpty())
            pasta(r.de, r.para);
        const Execucao e = Executa();
        ASSERT_EQ(e.codigo, 0) << e.saida.constData();
        EXPECT_EQ(e.linha.contains(QStringLiteral("; FTP OK; Prova remota FTP OK; iniciado ")), r.prova) << e.linha.toStdString();
        EXPECT_TRUE(UltimaProva().isValid()) << LeArquivo(Estado()).constData();
        EXPECT_TRUE(LeArquivo(Config()).contains(antiga + "\r\n")) << LeArquivo(Config()).constData();
    }
}

// A damaged older copy kept on the server fails the run, named in the line, while
// the newest passes; the next run reads it again and fails again. Once it is
// gone from the server, the next run forgets it and passes.
TEST_F(ProvaRemota, CopiaAntigaDanificadaFalhaAteSumir)
{
    auto ftp = Ftp();
    ASSERT_TRUE(ftp->ok());
    Configura(ftp->porta(), "Restaura=0\r\n");
    const QString danificada = QStringLiteral("BASE-10-12-2025-0200.bkp.zip");
    PoeNoServidor({danificada, QStringLiteral("BASE-11-12-2025-0200.bkp.zip")}, danificada);
    const auto provadas = [&] {
        QStringList nomes;
        for (const ProvaDeCopia& p : ProvasGuardadas(QStringLiteral("BASE"), Config()).le(Lugar()).copias)
            nomes << p.nome;
        return nomes;
    };

    for (int i = 0; i < 2; ++i) {
        const Execucao e = Executa();
        EXPECT_EQ(e.codigo, 1) << e.saida.constData();
        EXPECT_TRUE(e.linha.contains(QStringLiteral(" - FALHA - Local OK; FTP OK; Prova remota FTP: Não foi possível descompactar ")
                                     + danificada + QStringLiteral(": ")))
            << e.linha.toStdString();
        EXPECT_FALSE(UltimaProva().isValid()) << LeArquivo(Estado()).constData();
        EXPECT_FALSE(provadas().contains(danificada)) << LeArquivo(Estado()).constData();
    }
    EXPECT_EQ(Buscas(*ftp), 4) << ftp->Erros().toStdString();

    ASSERT_TRUE(QFile::remove(raiz + QStringLiteral("/copias/") + danificada));
    const Execucao e = Executa();
    ASSERT_EQ(e.codigo, 0) << e.saida.constData();
    EXPECT_TRUE(e.linha.contains(QStringLiteral("; FTP OK; Prova remota FTP OK; iniciado "))) << e.linha.toStdString();
    EXPECT_TRUE(UltimaProva().isValid());
    EXPECT_FALSE(provadas().contains(danificada)) << LeArquivo(Estado()).constData();
    EXPECT_TRUE(provadas().contains(QStringLiteral("BASE-11-12-2025-0200.bkp.zip"))) << LeArquivo(Estado()).constData();
}

// When a proof is due, counted in calendar days of this machine's clock.
TEST(ProvaVencida, DiasDoCalendario)
{
    const QDateTime agora(QDate(2026, 12, 13), QTime(2, 0, 0));
    struct Caso {
        const char* nome;
        QDateTime ultima;
        int dias;
        bool vencida;
    } casos[] = {
        {"never proven", {}, 7, true},
        {"0 days: never", {}, 0, false},
        {"negative: never", agora.addDays(-30), -1, false},
        {"proven today", agora.addSecs(-3600), 1, false},
        {"six days ago", agora.addDays(-6), 7, false},
        {"seven days ago, a few seconds later in the day", agora.addDays(-7).addSecs(5), 7, true},
        {"yesterday, 1 day", QDateTime(QDate(2026, 12, 12), QTime(23, 59)), 1, true},
        {"ahead of the clock", agora.addDays(2), 7, true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ProvaVencida(c.ultima, agora, c.dias), c.vencida) << c.nome;
}

}
