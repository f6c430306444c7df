/*
 * Sends the archive as a mail attachment through EnviaEmail, reading the account from the settings
 * file again at each send. Listing, fetching and deleting all fail with one not-supported reason,
 * because a mailbox cannot be read over SMTP. Its table row puts it after the uploads and gives it
 * no `lugar`, so it never takes part in name collisions. It does not override retencao, so it is
 * never pruned.
 */
#include "destinos/DestinoEmail.h"

#include "configuracao/Configuracao.h"
#include "destinos/Destinos.h"

#include <utility>

PedidoEmail PedidoEmailDe(const Configuracao& cfg, const QString& arquivo)
{
    PedidoEmail p;
    p.servidor = cfg.Email.EmailSMTP;
    // PortaEmail gives the port; the header says a blank port means the default.
    p.porta = cfg.PortaEmail();
    p.usuario = cfg.Email.EmailUser;
    p.senha = cfg.Email.EmailPass;
    p.autentica = cfg.Email.EmailAute;
    p.tls = cfg.Email.EmailTLS;
    p.remetente = cfg.Email.EmailFrom;
    p.destinatario = cfg.Email.EmailDest;
    p.assunto = cfg.Email.EmailAssu;
    p.arquivo = arquivo;
    return p;
}

QStringList FaltasDaContaEmail(const Configuracao& cfg)
{
    QStringList faltam;
    // With no recipient the account is unused, so nothing counts as missing, even an empty server.
    if (cfg.Email.EmailDest.isEmpty())
        return faltam;
    // Keys are listed in the order the sentence names them. User and password count only when
    // EmailAute is set. Example: EmailAute off, with EmailSMTP and EmailFrom empty, gives "faltam
    // EmailSMTP e EmailFrom".
    const struct {
        const char* chave;
        bool vazia;
    } campos[] = {
        {"EmailSMTP", cfg.Email.EmailSMTP.isEmpty()},
        {"EmailUser", cfg.Email.EmailAute && cfg.Email.EmailUser.isEmpty()},
        {"EmailPass", cfg.Email.EmailAute && cfg.Email.EmailPass.isEmpty()},
        {"EmailFrom", cfg.Email.EmailFrom.isEmpty()},
    };
    for (const auto& campo : campos)
        if (campo.vazia)
            faltam << QLatin1String(campo.chave);
    return faltam;
}

DestinoEmail::DestinoEmail(ArquivoDoBanco fonte, TemposLimite tempos)
    : fonte_(std::move(fonte)), tempos_(tempos)
{
}

QString DestinoEmail::nome() const
{
    return QStringLiteral("Email");
}

QString DestinoEmail::identidade()
{
    // The identity is just the name: no server or account enters it, so a changed SMTP server is
    // still the same place.
    return nome();
}

StatusCopia DestinoEmail::envia(const QString& arquivo, SaidaProgresso& progresso)
{
    // Read as the send starts, like the FTP account: the settings may have been
    // corrected while the backup ran.
    const Configuracao cfg = LeConfiguracao(fonte_);
    // Nothing is tried with an account that lacks a key: the server's answer would
    // not say which.
    if (const QStringList faltam = FaltasDaContaEmail(cfg); !faltam.isEmpty())
        return CopiaRecusada(nome(), Falha{FraseContaIncompleta(faltam)});
    // EnviaPorTransporte checks the network and the mail port first, and runs the lambda only if
    // both pass.
    return EnviaPorTransporte({nome(), QStringLiteral("Enviando Email...")}, cfg.LeituraPortaEmail(), progresso,
                              [&](std::function<void(qint64, qint64)> aoProgredir) {
                                  // `cfg` and `arquivo` are captured by reference. This is sound
                                  // because the lambda runs inside EnviaPorTransporte, before
                                  // envia returns.
                                  auto pedido = PedidoEmailDe(cfg, arquivo);
                                  pedido.progresso = std::move(aoProgredir);
                                  // The time limits come from construction, not from the settings
                                  // file just read.
                                  pedido.tempos = tempos_;
                                  return ::EnviaEmail(pedido);
                              });
}

namespace {
Falha NaoSeLeCaixaPostal()
{
    return FalhaNaoSuportado(
        QStringLiteral("as cópias enviadas por email não podem ser listadas, buscadas nem apagadas (uma caixa postal não se "
                       "lê pelo servidor SMTP)"));
}
}

ListagemDestino DestinoEmail::lista()
{
    return {NaoSeLeCaixaPostal(), {}, {}};
}

ResultadoTransferencia DestinoEmail::busca(const ArquivoRemoto&, const QString&, const AoReceber&)
{
    return NaoSeLeCaixaPostal();
}

ResultadoTransferencia DestinoEmail::apaga(const ArquivoRemoto&)
{
    return NaoSeLeCaixaPostal();
}

// Its row of the table, after the uploads. EmailAnexo off keeps the archive
// out of the mail; the account still carries the failure notices.
LinhaDestino LinhaDestinoEmail()
{
    // In use only with a recipient and EmailAnexo both set. With EmailAnexo off, no destination is
    // built, though FaltasDaContaEmail still checks the account.
    return {[](const Configuracao& cfg) { return !cfg.Email.EmailDest.isEmpty() && cfg.Email.EmailAnexo; },
            [](const ArquivoDoBanco& fonte, TemposLimite tempos) -> std::unique_ptr<Destino> {
                return std::make_unique<DestinoEmail>(fonte, tempos);
            },
            true,
            nullptr};
}
