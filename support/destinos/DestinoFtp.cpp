#include "destinos/DestinoFtp.h"

#include "configuracao/Configuracao.h"
#include "destinos/Destinos.h"
#include "destinos/FixacoesFtp.h"
#include "plataforma/ErroPadrao.h"
#include "configuracao/Porta.h"
#include "transferencias/ContaFtp.h"
#include "transferencias/EnvioFtp.h"

#include <functional>
#include <memory>

#include <utility>

PedidoFtp PedidoFtpDe(const Configuracao& cfg, const QString& arquivo)
{
    PedidoFtp p;
    p.host = cfg.Ftp.FTPHost;
    p.porta = cfg.PortaFTP();
    p.usuario = cfg.Ftp.FTPUser;
    p.senha = cfg.Ftp.FTPPass;
    p.pasta = cfg.Ftp.FTPDir;
    p.ativo = cfg.Ftp.FTPAtiv;
    p.arquivo = arquivo;
    p.protocolo = LeProtocoloFtp(cfg.Ftp.FTPProt).value_or(ProtocoloFtp::Ftp);
    p.chave = cfg.Ftp.FTPChave;
    p.chaveServidor = cfg.Ftp.FTPHostKey.trimmed();
    p.certificadoServidor = cfg.Ftp.FTPCertificado.trimmed();
    return p;
}

QStringList FaltasDaContaFtp(const Configuracao& cfg)
{
    QStringList faltam;
    if (cfg.Ftp.FTPHost.isEmpty())
        return faltam;
    if (cfg.Ftp.FTPUser.isEmpty())
        faltam << QStringLiteral("FTPUser");
    const bool sftpComChave = LeProtocoloFtp(cfg.Ftp.FTPProt) == ProtocoloFtp::Sftp && !cfg.Ftp.FTPChave.isEmpty();
    if (cfg.Ftp.FTPPass.isEmpty() && !sftpComChave)
        faltam << QStringLiteral("FTPPass");
    return faltam;
}

namespace {
// The first key an SFTP server shows is kept in the runner's state, where the
// operator pinned none: a later connection refuses any other. So is the first
// FTPS certificate no authority vouches for. `fixadas` takes them at once, for
// the retention's connections of the same run.
void FixaNoEstado(PedidoFtp& pedido, const Configuracao& cfg, const QString& arquivoConfiguracao,
                  std::shared_ptr<FixacoesFtp> fixadas)
{
    const QString servidor = ServidorDasFixacoes(cfg);
    const auto guarda = [=](const std::function<void(FixacoesFtp&)>& muda) {
        const FixacoesGuardadas guardadas(arquivoConfiguracao);
        FixacoesFtp f = guardadas.le(servidor);
        muda(f);
        muda(*fixadas);
        // A pin the file refused only costs the check of the next run: the
        // upload goes on, and the next run pins again.
        if (const Resultado<> gravou = guardadas.grava(servidor, f); !gravou)
            EscreveLinhaNoErroPadrao(gravou.falha().texto());
    };
    pedido.aoFixarChave = [guarda](const QString& impressao) { guarda([&](FixacoesFtp& f) { f.chave = impressao; }); };
    pedido.aoFixarCertificado = [guarda](const QString& impressao) {
        guarda([&](FixacoesFtp& f) { f.certificado = impressao; });
    };
}
}

DestinoFtp::DestinoFtp(ArquivoDoBanco fonte, TemposLimite tempos)
    : fonte_(std::move(fonte)), tempos_(tempos)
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
    const Configuracao cfg = LeConfiguracao(fonte_);
    if (!LeProtocoloFtp(cfg.Ftp.FTPProt))
        return CopiaRecusada(nome(), Falha{QStringLiteral("protocolo \"%1\" desconhecido em FTPProt (use FTP, FTPS ou SFTP)")
                                               .arg(cfg.Ftp.FTPProt)});
    if (const QStringList faltam = FaltasDaContaFtp(cfg); !faltam.isEmpty())
        return CopiaRecusada(nome(), Falha{FraseContaIncompleta(faltam)});
    return EnviaPorTransporte({nome(), QStringLiteral("Enviando FTP")}, cfg.LeituraPortaFTP(), progresso,
                              [&](std::function<void(qint64, qint64)> aoProgredir) {
                                  auto pedido = PedidoFtpDe(cfg, arquivo);
                                  pedido.progresso = std::move(aoProgredir);
                                  pedido.tempos = tempos_;
                                  AplicaFixacoesGuardadas(pedido, cfg, fonte_.arquivo);
                                  // The pins this upload takes hold at once for the
                                  // pruning's connections that follow it.
                                  *fixadasNoEnvio_ = {};
                                  FixaNoEstado(pedido, cfg, fonte_.arquivo, fixadasNoEnvio_);
                                  return EnviaFtp(pedido);
                              });
}

std::optional<RegraRetencao> DestinoFtp::retencao(const QString& enviado) const
{
    const Configuracao cfg = LeConfiguracao(fonte_);
    return RegraDoServidor(cfg, cfg.Ftp.FTPCopias, enviado);
}

QString DestinoFtp::identidade() { return LugarFtp(LeConfiguracao(fonte_)); }

QString LugarFtp(const Configuracao& cfg)
{
    const auto protocolo = LeProtocoloFtp(cfg.Ftp.FTPProt);
    return QStringLiteral("%1 %2@%3:%4/%5")
        .arg(protocolo ? NomeProtocoloFtp(*protocolo) : cfg.Ftp.FTPProt.trimmed(), cfg.Ftp.FTPUser.trimmed(),
             cfg.Ftp.FTPHost.trimmed().toLower(), QString::number(cfg.PortaFTP()), cfg.Ftp.FTPDir.trimmed());
}

DestinoFtp::Conta DestinoFtp::conta()
{
    const Configuracao cfg = LeConfiguracao(fonte_);
    if (!LeProtocoloFtp(cfg.Ftp.FTPProt))
        return {std::nullopt, {},
                QStringLiteral("protocolo \"%1\" desconhecido em FTPProt (use FTP, FTPS ou SFTP)").arg(cfg.Ftp.FTPProt)};
    if (const LeituraPorta porta = cfg.LeituraPortaFTP(); !porta.Aceita())
        return {std::nullopt, {}, porta.problema};
    if (const QStringList faltam = FaltasDaContaFtp(cfg); !faltam.isEmpty())
        return {std::nullopt, {}, FraseContaIncompleta(faltam)};
    PedidoFtp pedido = PedidoFtpDe(cfg, {});
    pedido.tempos = tempos_;
    // Checked against the pins there are; only an upload pins (FixacoesFtp.h).
    AplicaFixacoesGuardadas(pedido, cfg, fonte_.arquivo);
    // What this destination's own upload has just pinned holds even where the
    // state file refused it.
    if (pedido.chaveServidor.isEmpty() && !fixadasNoEnvio_->chave.isEmpty()) {
        pedido.chaveServidor = fixadasNoEnvio_->chave;
        pedido.chaveDoBackup = true;
    }
    if (pedido.certificadoServidor.isEmpty() && !fixadasNoEnvio_->certificado.isEmpty()) {
        pedido.certificadoServidor = fixadasNoEnvio_->certificado;
        pedido.certificadoDoBackup = true;
    }
    return {std::move(pedido), NomeBanco(cfg.Origem), {}};
}

ListagemDestino DestinoFtp::lista()
{
    const Conta c = conta();
    if (!c.pedido)
        return {Falha{c.problema}, {}, {}};
    return ArquivosDoBancoNoArmazem(ContaFtp(*c.pedido).lista(), c.nomeBanco);
}

ResultadoTransferencia DestinoFtp::busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber)
{
    const Conta c = conta();
    if (!c.pedido)
        return Falha{c.problema};
    if (const std::optional<Falha> recusa = RecusaNomeAlheio(arquivo.nome, c.nomeBanco))
        return *recusa;
    return ContaFtp(*c.pedido).busca(arquivo, destino, aoReceber);
}

ResultadoTransferencia DestinoFtp::apaga(const ArquivoRemoto& arquivo) { return ApagaSeDoBanco(arquivo, RecusaNomeAlheio); }

ResultadoTransferencia DestinoFtp::apagaParcial(const ArquivoRemoto& arquivo)
{
    return ApagaSeDoBanco(arquivo, RecusaParcialAlheio);
}

ResultadoTransferencia DestinoFtp::ApagaSeDoBanco(const ArquivoRemoto& arquivo, RecusaDeNome recusaDe)
{
    const Conta c = conta();
    if (!c.pedido)
        return Falha{c.problema};
    if (const std::optional<Falha> recusa = recusaDe(arquivo.nome, c.nomeBanco))
        return *recusa;
    return ContaFtp(*c.pedido).apaga(arquivo);
}

// Its row of the table: in use when a server is given.
LinhaDestino LinhaDestinoFtp()
{
    return {[](const Configuracao& cfg) { return !cfg.Ftp.FTPHost.isEmpty(); },
            [](const ArquivoDoBanco& fonte, TemposLimite tempos) -> std::unique_ptr<Destino> {
                return std::make_unique<DestinoFtp>(fonte, tempos);
            },
            false,
            LugarFtp};
}
