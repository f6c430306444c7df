/*
 * Turns the mail account of the settings into a PedidoEmail and sends the archive through
 * EnviaPorTransporte, after refusing an account that lacks a required key. Listing, fetching and
 * deleting all fail with one unsupported-operation reason, and LinhaDestinoEmail builds the
 * destination only when a recipient is set and EmailAnexo is on.
 */
#include "destinos/email/DestinoEmail.h"

#include "ini/Porta.h"

#include <utility>

PedidoEmail PedidoEmailDe(const ConfiguracaoEmail& cfg, const QString& arquivo)
{
    PedidoEmail p;
    p.servidor = cfg.EmailSMTP;
    // PortaDoEmail applies LePorta's rules, so a blank EmailPort yields the default; progresso and
    // tempos are left unset here and envia fills both.
    p.porta = PortaDoEmail(cfg).porta;
    p.usuario = cfg.EmailUser;
    p.senha = cfg.EmailPass;
    p.autentica = cfg.EmailAute;
    p.tls = cfg.EmailTLS;
    p.remetente = cfg.EmailFrom;
    p.destinatario = cfg.EmailDest;
    p.assunto = cfg.EmailAssu;
    p.arquivo = arquivo;
    return p;
}

LeituraPorta PortaDoEmail(const ConfiguracaoEmail& cfg)
{
    return LePorta(cfg.EmailPort, PortaPadraoEmail, QStringLiteral("Email"));
}

QStringList FaltasDaContaEmail(const ConfiguracaoEmail& cfg)
{
    QStringList faltam;
    // No recipient means the account is unused, so nothing counts as missing.
    if (cfg.EmailDest.isEmpty())
        return faltam;
    const struct {
        const char* chave;
        bool vazia;
    } campos[] = {
        {"EmailSMTP", cfg.EmailSMTP.isEmpty()},
        {"EmailUser", cfg.EmailAute && cfg.EmailUser.isEmpty()},
        {"EmailPass", cfg.EmailAute && cfg.EmailPass.isEmpty()},
        {"EmailFrom", cfg.EmailFrom.isEmpty()},
    };
    for (const auto& campo : campos)
        if (campo.vazia)
            faltam << QLatin1String(campo.chave);
    return faltam;
}

DestinoEmail::DestinoEmail(ConfiguracaoEmail ajustes, ContextoDestino contexto)
    : ajustes_(std::move(ajustes)), contexto_(std::move(contexto))
{
}

QString DestinoEmail::nome() const
{
    return QStringLiteral("Email");
}

QString DestinoEmail::identidade()
{
    return nome();
}

StatusCopia DestinoEmail::envia(const QString& arquivo, SaidaProgresso& progresso)
{
    const ConfiguracaoEmail& cfg = ajustes_;
    // Nothing is tried with an account that lacks a key: the server's answer would
    // not say which.
    if (const QStringList faltam = FaltasDaContaEmail(cfg); !faltam.isEmpty())
        return CopiaRecusada(nome(), Falha{FraseContaIncompleta(faltam)});
    return EnviaPorTransporte({nome(), QStringLiteral("Enviando Email...")}, PortaDoEmail(cfg), progresso,
                              [&](std::function<void(qint64, qint64)> aoProgredir) {
                                  // The request is built inside the callback so that the progress
                                  // callback EnviaPorTransporte passes in, and the timeouts of
                                  // contexto_, go with it.
                                  auto pedido = PedidoEmailDe(cfg, arquivo);
                                  pedido.progresso = std::move(aoProgredir);
                                  pedido.tempos = contexto_.tempos;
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
    // The failure comes with both lists empty.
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
LinhaDestino<ConfiguracaoEmail> LinhaDestinoEmail()
{
    return {[](const ConfiguracaoEmail& cfg) { return !cfg.EmailDest.isEmpty() && cfg.EmailAnexo; },
            [](const ConfiguracaoEmail& ajustes, const ContextoDestino& contexto) -> std::unique_ptr<Destino> {
                return std::make_unique<DestinoEmail>(ajustes, contexto);
            },
            true,
            nullptr};
}
