/*
 * Turns the FTP settings into requests and runs them: envia checks FTPProt and the missing keys,
 * then uploads through EnviaPorTransporte; lista, busca, apaga and apagaParcial each rebuild the
 * account with conta() and open a fresh ContaFtp. The only shared state is fixadasNoEnvio_. The
 * upload's pin callbacks fill it, and conta() reads it, so pins taken by an upload hold for the
 * pruning connections that follow it in the same run, even where the state file refused them.
 */
#include "destinos/ftp/DestinoFtp.h"

#include "destinos/ftp/FixacoesFtp.h"
#include "plataforma/ErroPadrao.h"
#include "ini/Porta.h"
#include "destinos/ftp/ContaFtp.h"
#include "destinos/ftp/EnvioFtp.h"

#include <functional>
#include <memory>

#include <utility>

PedidoFtp PedidoFtpDe(const ConfiguracaoFtp& cfg, const QString& arquivo)
{
    PedidoFtp p;
    p.host = cfg.FTPHost;
    p.porta = PortaDoFtp(cfg).porta;
    p.usuario = cfg.FTPUser;
    p.senha = cfg.FTPPass;
    p.pasta = cfg.FTPDir;
    p.ativo = cfg.FTPAtiv;
    p.arquivo = arquivo;
    // An unknown FTPProt falls back to plain FTP here; envia and conta refuse such a value before
    // they build a request.
    p.protocolo = LeProtocoloFtp(cfg.FTPProt).value_or(ProtocoloFtp::Ftp);
    p.chave = cfg.FTPChave;
    p.chaveServidor = cfg.FTPHostKey.trimmed();
    p.certificadoServidor = cfg.FTPCertificado.trimmed();
    return p;
}

LeituraPorta PortaDoFtp(const ConfiguracaoFtp& cfg)
{
    // FTPProt is trimmed and compared without case, so " sftp " with a blank FTPPort reads as port
    // 22.
    const bool sftp = cfg.FTPProt.trimmed().compare(QStringLiteral("SFTP"), Qt::CaseInsensitive) == 0;
    return LePorta(cfg.FTPPort, sftp ? PortaPadraoSftp : PortaPadraoFTP, QStringLiteral("FTP"));
}

QStringList FaltasDaContaFtp(const ConfiguracaoFtp& cfg)
{
    QStringList faltam;
    // Without a host the account is unused, the same test LinhaDestinoFtp applies, so nothing is
    // reported missing.
    if (cfg.FTPHost.isEmpty())
        return faltam;
    if (cfg.FTPUser.isEmpty())
        faltam << QStringLiteral("FTPUser");
    // With FTPProt "SFTP", FTPChave set and FTPPass empty, only FTPUser is checked.
    const bool sftpComChave = LeProtocoloFtp(cfg.FTPProt) == ProtocoloFtp::Sftp && !cfg.FTPChave.isEmpty();
    if (cfg.FTPPass.isEmpty() && !sftpComChave)
        faltam << QStringLiteral("FTPPass");
    return faltam;
}

namespace {
// The first key an SFTP server shows is kept in the runner's state, where the
// operator pinned none: a later connection refuses any other. So is the first
// FTPS certificate no authority vouches for. `fixadas` takes them at once, for
// the retention's connections of the same run.
void FixaNoEstado(PedidoFtp& pedido, const ConfiguracaoFtp& cfg, const QString& arquivoConfiguracao,
                  std::shared_ptr<FixacoesFtp> fixadas)
{
    const QString servidor = ServidorDasFixacoes(cfg);
    // Reads this server's stored pins, changes one field, mirrors the change into `fixadas`, then
    // writes the stored pins back; reading first keeps the other pin (key or certificate) that is
    // already stored for the server.
    const auto guarda = [=](const std::function<void(FixacoesFtp&)>& muda) {
        const FixacoesGuardadas guardadas(arquivoConfiguracao);
        FixacoesFtp f = guardadas.le(servidor);
        muda(f);
        // Memory is updated before the file is written, so a refused write still leaves the pin
        // for this run's later connections.
        muda(*fixadas);
        // A pin the file refused only costs the check of the next run: the
        // upload goes on, and the next run pins again.
        if (const Resultado<> gravou = guardadas.grava(servidor, f); !gravou)
            EscreveLinhaNoErroPadrao(gravou.falha().texto());
    };
    // The lambdas capture `guarda` by value, and with it the file path, the server and the shared
    // pointer, so the callbacks stay valid after this function returns.
    pedido.aoFixarChave = [guarda](const QString& impressao) { guarda([&](FixacoesFtp& f) { f.chave = impressao; }); };
    pedido.aoFixarCertificado = [guarda](const QString& impressao) {
        guarda([&](FixacoesFtp& f) { f.certificado = impressao; });
    };
}
}

DestinoFtp::DestinoFtp(ConfiguracaoFtp ajustes, ContextoDestino contexto)
    : ajustes_(std::move(ajustes)), contexto_(std::move(contexto))
{
}

QString DestinoFtp::nome() const
{
    return QStringLiteral("FTP");
}

StatusCopia DestinoFtp::envia(const QString& arquivo, SaidaProgresso& progresso)
{
    const ConfiguracaoFtp& cfg = ajustes_;
    if (!LeProtocoloFtp(cfg.FTPProt))
        return CopiaRecusada(nome(), Falha{QStringLiteral("protocolo \"%1\" desconhecido em FTPProt (use FTP, FTPS ou SFTP)")
                                               .arg(cfg.FTPProt)});
    if (const QStringList faltam = FaltasDaContaFtp(cfg); !faltam.isEmpty())
        return CopiaRecusada(nome(), Falha{FraseContaIncompleta(faltam)});
    // The lambda builds a new request with the progress callback that EnviaPorTransporte hands it.
    return EnviaPorTransporte({nome(), QStringLiteral("Enviando FTP")}, PortaDoFtp(cfg), progresso,
                              [&](std::function<void(qint64, qint64)> aoProgredir) {
                                  auto pedido = PedidoFtpDe(cfg, arquivo);
                                  pedido.progresso = std::move(aoProgredir);
                                  pedido.tempos = contexto_.tempos;
                                  AplicaFixacoesGuardadas(pedido, cfg, contexto_.arquivoConfiguracao);
                                  // The pins this upload takes hold at once for the
                                  // pruning's connections that follow it.
                                  *fixadasNoEnvio_ = {};
                                  // The callbacks are bound after fixadasNoEnvio_ is cleared, so
                                  // it holds only what this upload pins.
                                  FixaNoEstado(pedido, cfg, contexto_.arquivoConfiguracao, fixadasNoEnvio_);
                                  return EnviaFtp(pedido);
                              });
}

std::optional<RegraRetencao> DestinoFtp::retencao(const QString& enviado) const
{
    return RegraDoServidor(contexto_.retencao, ajustes_.FTPCopias, enviado);
}

QString DestinoFtp::identidade() { return LugarFtp(ajustes_); }

QString LugarFtp(const ConfiguracaoFtp& cfg)
{
    const auto protocolo = LeProtocoloFtp(cfg.FTPProt);
    return QStringLiteral("%1 %2@%3:%4/%5")
        .arg(protocolo ? NomeProtocoloFtp(*protocolo) : cfg.FTPProt.trimmed(), cfg.FTPUser.trimmed(),
             cfg.FTPHost.trimmed().toLower(), QString::number(PortaDoFtp(cfg).porta), cfg.FTPDir.trimmed());
}

DestinoFtp::Conta DestinoFtp::conta()
{
    const ConfiguracaoFtp& cfg = ajustes_;
    // Checks run in order: protocol, port, missing keys; the first problem is returned as text,
    // with no request.
    if (!LeProtocoloFtp(cfg.FTPProt))
        return {std::nullopt, {},
                QStringLiteral("protocolo \"%1\" desconhecido em FTPProt (use FTP, FTPS ou SFTP)").arg(cfg.FTPProt)};
    if (const LeituraPorta porta = PortaDoFtp(cfg); !porta.Aceita())
        return {std::nullopt, {}, porta.problema};
    if (const QStringList faltam = FaltasDaContaFtp(cfg); !faltam.isEmpty())
        return {std::nullopt, {}, FraseContaIncompleta(faltam)};
    PedidoFtp pedido = PedidoFtpDe(cfg, {});
    pedido.tempos = contexto_.tempos;
    // Checked against the pins there are; only an upload pins (FixacoesFtp.h).
    AplicaFixacoesGuardadas(pedido, cfg, contexto_.arquivoConfiguracao);
    // What this destination's own upload has just pinned holds even where the
    // state file refused it.
    if (pedido.chaveServidor.isEmpty() && !fixadasNoEnvio_->chave.isEmpty()) {
        // This run's pins fill only a pin the stored state left empty, and they are flagged as the
        // runner's own.
        pedido.chaveServidor = fixadasNoEnvio_->chave;
        pedido.chaveDoBackup = true;
    }
    if (pedido.certificadoServidor.isEmpty() && !fixadasNoEnvio_->certificado.isEmpty()) {
        pedido.certificadoServidor = fixadasNoEnvio_->certificado;
        pedido.certificadoDoBackup = true;
    }
    return {std::move(pedido), contexto_.nomeBanco(), {}};
}

ListagemDestino DestinoFtp::lista()
{
    const Conta c = conta();
    // An account the settings cannot describe fails the listing before any connection is made.
    if (!c.pedido)
        return {Falha{c.problema}, {}, {}};
    return ArquivosDoBancoNoArmazem(ContaFtp(*c.pedido).lista(), c.nomeBanco);
}

ResultadoTransferencia DestinoFtp::busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber)
{
    const Conta c = conta();
    if (!c.pedido)
        return Falha{c.problema};
    // A name that does not belong to this database is refused before any connection opens.
    if (const std::optional<Falha> recusa = RecusaNomeAlheio(arquivo.nome, c.nomeBanco))
        return *recusa;
    return ContaFtp(*c.pedido).busca(arquivo, destino, aoReceber);
}

ResultadoTransferencia DestinoFtp::apaga(const ArquivoRemoto& arquivo) { return ApagaSeDoBanco(arquivo, RecusaNomeAlheio); }

ResultadoTransferencia DestinoFtp::apagaParcial(const ArquivoRemoto& arquivo)
{
    return ApagaSeDoBanco(arquivo, RecusaParcialAlheio);
}

// Each deletion rebuilds the account, so pins taken by an upload earlier in the run apply to it.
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
LinhaDestino<ConfiguracaoFtp> LinhaDestinoFtp()
{
    // The first lambda is the in-use test and the second creates the destination from the settings
    // and context.
    return {[](const ConfiguracaoFtp& cfg) { return !cfg.FTPHost.isEmpty(); },
            [](const ConfiguracaoFtp& ajustes, const ContextoDestino& contexto) -> std::unique_ptr<Destino> {
                return std::make_unique<DestinoFtp>(ajustes, contexto);
            },
            false,
            LugarFtp};
}
