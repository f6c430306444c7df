#include "destinos/DestinoFtp.h"

#include "configuracao/Configuracao.h"
#include "configuracao/IniFile.h"
#include "plataforma/TextoLocal.h"

#include <utility>

PedidoFtp PedidoFtpDe(const Configuracao& cfg, const QString& arquivo)
{
    PedidoFtp p;
    p.host = cfg.FTPHost;
    p.porta = cfg.PortaFTP();
    p.usuario = cfg.FTPUser;
    p.senha = cfg.FTPPass;
    p.pasta = cfg.FTPDir;
    p.ativo = cfg.FTPAtiv;
    p.arquivo = arquivo;
    p.protocolo = LeProtocoloFtp(cfg.FTPProt).value_or(ProtocoloFtp::Ftp);
    p.chave = cfg.FTPChave;
    p.chaveServidor = cfg.FTPHostKey.trimmed();
    p.certificadoServidor = cfg.FTPCertificado.trimmed();
    p.copias = cfg.FTPCopias;
    p.nomeBanco = NomeBanco(cfg.Origem);
    return p;
}

DestinoFtp::DestinoFtp(QString arquivoConfiguracao, TemposLimite tempos)
    : arquivoConfiguracao_(std::move(arquivoConfiguracao)), tempos_(tempos)
{
}

QString DestinoFtp::nome() const
{
    return QStringLiteral("FTP");
}

StatusCopia DestinoFtp::envia(const QString& arquivo, SaidaProgresso& progresso)
{
    // The account is read as the send starts: a backup can take hours, and a
    // password corrected meanwhile should already count.
    const Configuracao cfg = LeConfiguracao(arquivoConfiguracao_);
    if (!LeProtocoloFtp(cfg.FTPProt))
        return {nome(), false,
                QStringLiteral("FTP: protocolo \"%1\" desconhecido em FTPProt (use FTP, FTPS ou SFTP)").arg(cfg.FTPProt)};
    return EnviaPorTransporte({nome(), QStringLiteral("Enviando FTP"), QStringLiteral("FTP OK")}, cfg.LeituraPortaFTP(), progresso,
                              [&](std::function<void(qint64, qint64)> aoProgredir) {
                                  auto pedido = PedidoFtpDe(cfg, arquivo);
                                  pedido.progresso = std::move(aoProgredir);
                                  pedido.tempos = tempos_;
                                  // The first key an SFTP server shows is kept: a later
                                  // run refuses any other.
                                  pedido.aoFixarChave = [this](const QString& impressao) {
                                      TIniFile(arquivoConfiguracao_)
                                          .WriteString(SecaoSistema, "FTPHostKey", ParaTextoLocal(impressao));
                                  };
                                  // So is the first FTPS certificate no authority vouches for.
                                  pedido.aoFixarCertificado = [this](const QString& impressao) {
                                      TIniFile(arquivoConfiguracao_)
                                          .WriteString(SecaoSistema, "FTPCertificado", ParaTextoLocal(impressao));
                                  };
                                  return ::EnviaFtp(pedido);
                              });
}
