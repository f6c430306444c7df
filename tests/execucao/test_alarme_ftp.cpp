// The copies a run sent to an FTP, FTPS or SFTP server and still keeps there,
// held to the record it keeps of them: the installed runner, with the stand-in
// gbak, against the real peers (pyftpdlib, Debian's sshd). Someone deletes
// copies on the server and puts another file of another size under one's name:
// the next run fails naming the destination and each copy, and says it once.
#include "apoio/DestinoDoArquivo.h"
#include "apoio/Arquivos.h"
#include "apoio/ContasFtp.h"
#include "apoio/Instalacao.h"
#include "arquivos/Compacta.h"
#include "arquivos/NomeArquivo.h"
#include "configuracao/Configuracao.h"
#include "destinos/ftp/DestinoFtp.h"
#include "estado/CopiasEnviadas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class AlarmeFtp : public ::testing::TestWithParam<ProtocoloTeste> {
protected:
    QTemporaryDir dir;
    Instalacao inst{PastaTeste(dir, QStringLiteral("inst"))};
    const QString destino = PastaTeste(dir, QStringLiteral("destino")) + QLatin1Char('/');
    ContaFtpTeste conta;

    void SetUp() override
    {
        conta = IniciaContaFtp(GetParam(), PastaTeste(dir, QStringLiteral("servidor")));
        if (!conta.servidor)
            GTEST_SKIP() << "the SFTP peer needs root here";
        ASSERT_TRUE(conta.servidor->ok()) << conta.servidor->Erros().toStdString();
        Configuracao cfg;
        conta.Configura(cfg);
        // Every copy kept (FTPCopias=0), no restore by the stand-in gbak.
        inst.GravaConfig(ConfigFalso(destino, "Restaura=0\r\nFTPHost=" + cfg.Ftp.FTPHost.toUtf8() + "\r\nFTPPort=" + cfg.Ftp.FTPPort.toUtf8()
                                                  + "\r\nFTPUser=" + cfg.Ftp.FTPUser.toUtf8() + "\r\nFTPPass=" + SenhaGravada(cfg.Ftp.FTPPass)
                                                  + "\r\nFTPDir=" + cfg.Ftp.FTPDir.toUtf8() + "\r\nFTPProt=" + cfg.Ftp.FTPProt.toUtf8()
                                                  + "\r\nFTPCopias=0\r\n"));
    }

    // An archive of BASE an earlier run left on the server under `nome`.
    void Poe(const QString& nome, const QByteArray& bytes)
    {
        const QString bkp = dir.filePath(QStringLiteral("BASE.bkp"));
        const QString zip = dir.filePath(nome);
        ASSERT_TRUE(GravaArquivo(bkp, bytes));
        ASSERT_TRUE(Compacta(bkp, zip).ok());
        ASSERT_TRUE(conta.Guarda(zip, nome));
    }

    struct Execucao {
        int codigo = -1;
        QString linha;
        QByteArray saida;
    };
    Execucao Executa()
    {
        Execucao e;
        e.codigo = inst.Executa(Instalacao::AmbienteGbakFalso(QString()), &e.saida);
        const QStringList linhas = inst.LinhasRegistro();
        if (!linhas.isEmpty())
            e.linha = linhas.last();
        return e;
    }

    QString Servidor(const QString& nome) const { return conta.pasta + QLatin1Char('/') + nome; }
};

TEST_P(AlarmeFtp, CopiasApagadasOuTrocadasFalhamAExecucaoUmaVez)
{
    const QString a = QStringLiteral("BASE-10-12-2025-0200.bkp.zip"), b = QStringLiteral("BASE-11-12-2025-0200.bkp.zip"),
                  c = QStringLiteral("BASE-12-12-2025-0200.bkp.zip");
    Poe(a, QByteArray(200000, 'a'));
    Poe(b, QByteArray(200000, 'b'));
    Poe(c, QByteArray(200000, 'c'));

    // Earlier runs sent them: their record, as those runs kept it.
    const QString config = inst.pasta + QStringLiteral("CONFIG.ini");
    const CopiasEnviadas enviadas(QStringLiteral("BASE"), config);
    const QString lugar = DestinoDoArquivo<DestinoFtp>(config)->identidade();
    QList<CopiaEnviada> antes;
    for (const QString& nome : {a, b, c})
        antes.append({nome, QFileInfo(Servidor(nome)).size()});
    ASSERT_TRUE(enviadas.grava(lugar, antes).ok());

    const Execucao primeira = Executa();
    ASSERT_EQ(primeira.codigo, 0) << primeira.saida.constData() << primeira.linha.toStdString();
    const std::optional<QList<CopiaEnviada>> registro = enviadas.le(lugar);
    ASSERT_TRUE(registro.has_value()) << LeArquivo(inst.pasta + QStringLiteral("estado.ini")).constData();
    EXPECT_EQ(registro->size(), 4) << LeArquivo(inst.pasta + QStringLiteral("estado.ini")).constData();

    // Someone on the server deletes two copies and writes another file of
    // another size over the third.
    ASSERT_TRUE(QFile::remove(Servidor(c)));
    ASSERT_TRUE(QFile::remove(Servidor(a)));
    const QString lixo = dir.filePath(QStringLiteral("lixo"));
    ASSERT_TRUE(GravaArquivo(lixo, "cifrado pelo atacante"));
    ASSERT_TRUE(conta.Guarda(lixo, b));

    const Execucao segunda = Executa();
    EXPECT_EQ(segunda.codigo, 1) << segunda.saida.constData();
    ConfereLinha(segunda.linha, QStringLiteral(" - FALHA - Local OK; FTP OK; FTP: 2 cópias enviadas por este programa não estão mais "
                                               "no servidor (%1, %2) e 1 está com outro tamanho no servidor (%3)")
                                    .arg(a, c, b));

    // Said once: the run after it is held to what it sent since.
    const Execucao terceira = Executa();
    EXPECT_EQ(terceira.codigo, 0) << terceira.saida.constData() << terceira.linha.toStdString();
    EXPECT_TRUE(terceira.linha.contains(QStringLiteral(" - OK - Executado com sucesso; FTP OK; iniciado "))) << terceira.linha.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Protocolos, AlarmeFtp, ::testing::Values(ProtocoloTeste::Ftp, ProtocoloTeste::Ftps, ProtocoloTeste::Sftp),
                         [](const ::testing::TestParamInfo<ProtocoloTeste>& i) {
                             return i.param == ProtocoloTeste::Sftp ? std::string("Sftp") : std::string(NomeProtocolo(i.param));
                         });

}  // namespace
