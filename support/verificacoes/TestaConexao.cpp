/*
 * Tests the FTP, FTPS or SFTP settings as a backup run would. After checking protocol, host and
 * port, it writes a small uniquely named file into a temporary folder, and ProvaContaFtp uploads,
 * checks and deletes it. Server keys and certificates are checked against the stored pins as a run
 * checks them. Callbacks capture any fingerprint reported, and the success sentence tells whether
 * each matched a stored one or is not yet stored.
 */
#include "verificacoes/TestaConexao.h"

#include "configuracao/Configuracao.h"
#include "destinos/ftp/DestinoFtp.h"
#include "destinos/ftp/FixacoesFtp.h"
#include "destinos/ftp/ProvaContaFtp.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {
// What the name of every test file starts with.
constexpr const char* PrefixoArquivoTesteFtp = ".vaultrun-teste-";
}

RespostaTeste TestaConexao(const Configuracao& cfg, const TemposLimite& tempos, const QString& arquivoConfig)
{
    // An unknown protocol fails before the prefix exists, since the prefix names the protocol.
    const auto protocolo = LeProtocoloFtp(cfg.Ftp.FTPProt);
    if (!protocolo)
        return {false, QStringLiteral("Falha na conexão FTP: protocolo \"%1\" desconhecido (use FTP, FTPS ou SFTP).")
                           .arg(cfg.Ftp.FTPProt)};
    const QString nomeProtocolo = NomeProtocoloFtp(*protocolo);
    const QString falha = QStringLiteral("Falha na conexão %1: ").arg(nomeProtocolo);
    if (cfg.Ftp.FTPHost.trimmed().isEmpty())
        return {false, falha + QStringLiteral("o servidor não está informado.")};
    if (const LeituraPorta porta = cfg.LeituraPortaFTP(); !porta.Aceita())
        return {false, falha + porta.problema};

    // The file is named uniquely so that neither a file of the folder nor a
    // test running at the same time is ever touched.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        return {false, falha + QStringLiteral("não foi possível criar uma pasta temporária: ") + pasta.errorString()};
    // The 64-bit random number in hex, left-padded to 16 digits: 0xabc gives the prefix followed
    // by 0000000000000abc.
    const QString nome = QLatin1String(PrefixoArquivoTesteFtp)
        + QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
    QFile arquivo(pasta.filePath(nome));
    // Open, write or flush failing stops the test with the file's error text.
    if (!arquivo.open(QIODevice::WriteOnly)
        || arquivo.write("Arquivo de teste do Zozedad; pode ser apagado.\n") < 0 || !arquivo.flush())
        return {false, falha + QStringLiteral("não foi possível criar o arquivo de teste: ") + arquivo.errorString()};
    arquivo.close();

    PedidoFtp pedido = PedidoFtpDe(cfg.Ftp, arquivo.fileName());
    pedido.tempos = tempos;
    // Checked as a run checks: the operator's pin, else the runner's.
    AplicaFixacoesGuardadas(pedido, cfg.Ftp, arquivoConfig);
    QString chaveVista, certificadoVisto;
    // Each capture stays empty unless the check reports a fingerprint through it; the sentence
    // below reads a non-empty one as not yet stored.
    pedido.aoFixarChave = [&chaveVista](const QString& impressao) { chaveVista = impressao; };
    pedido.aoFixarCertificado = [&certificadoVisto](const QString& impressao) { certificadoVisto = impressao; };
    const Resultado<ContaFtpProvada> prova = ProvaContaFtp(pedido);
    if (!prova)
        return {false, falha + prova.falha().texto()};

    // An empty FTPDir means the login's initial folder.
    const QString pastaServidor = cfg.Ftp.FTPDir.isEmpty() ? QStringLiteral("a pasta inicial") : QStringLiteral("pasta \"%1\"").arg(cfg.Ftp.FTPDir);
    QString texto = QStringLiteral("Conexão %1 OK: %2@%3:%4, %5. Um arquivo de teste foi enviado, conferido e apagado.")
                        .arg(nomeProtocolo, cfg.Ftp.FTPUser, cfg.Ftp.FTPHost)
                        .arg(pedido.porta)
                        .arg(pastaServidor);
    // A reported key is told as not yet stored; otherwise an SFTP key matched either the backup's
    // stored one or FTPHostKey, as chaveDoBackup says.
    if (!chaveVista.isEmpty())
        texto += QStringLiteral(" Chave do servidor: %1 (ainda não guardada em FTPHostKey nem pelo backup; o primeiro "
                                "backup a guardará em estado.ini).")
                     .arg(chaveVista);
    else if (*protocolo == ProtocoloFtp::Sftp)
        texto += pedido.chaveDoBackup ? QStringLiteral(" A chave do servidor confere com a guardada pelo backup (estado.ini).")
                                      : QStringLiteral(" A chave do servidor confere com FTPHostKey.");
    // For FTPS, a certificate vouched for by a recognized authority is told first, else a newly
    // reported one, else the stored one it matched.
    if (*protocolo == ProtocoloFtp::Ftps) {
        if (prova->certificadoGarantido)
            texto += QStringLiteral(" O certificado do servidor é garantido por uma autoridade reconhecida para %1.").arg(cfg.Ftp.FTPHost);
        else if (!certificadoVisto.isEmpty())
            texto += QStringLiteral(" Certificado do servidor: %1 (nenhuma autoridade reconhecida o garante; ainda não "
                                    "guardado em FTPCertificado nem pelo backup; o primeiro backup o guardará em estado.ini).")
                         .arg(certificadoVisto);
        else
            texto += pedido.certificadoDoBackup
                ? QStringLiteral(" O certificado do servidor confere com o guardado pelo backup (estado.ini).")
                : QStringLiteral(" O certificado do servidor confere com FTPCertificado.");
    }
    return {true, texto};
}
