#pragma once
// The archive mailed as an attachment through the mail account of the settings.
#include "destinos/ContextoDestino.h"
#include "destinos/Destino.h"
#include "destinos/email/ConfiguracaoEmail.h"
#include "destinos/email/EnvioEmail.h"

struct LeituraPorta;

// The e-mail of `arquivo` with the mail account of the settings.
PedidoEmail PedidoEmailDe(const ConfiguracaoEmail& cfg, const QString& arquivo);

// The port EmailPort names, read by the one rule of every port setting
// (LePorta); a blank one is 587.
LeituraPorta PortaDoEmail(const ConfiguracaoEmail& cfg);

// The keys the mail account cannot send without, when it is in use (a
// recipient given): the server, the sender, and the user and password when the
// server asks for authentication (EmailAute). Empty when none is missing or the
// account is unused. A blank port is the default (587), no missing key.
QStringList FaltasDaContaEmail(const ConfiguracaoEmail& cfg);

class DestinoEmail : public Destino {
public:
    // The account of `ajustes`, for the database of `contexto`.
    DestinoEmail(ConfiguracaoEmail ajustes, ContextoDestino contexto);

    QString nome() const override;
    QString identidade() override;
    StatusCopia envia(const QString& arquivo, SaidaProgresso& progresso) override;
    // A mailbox is not readable over SMTP: none of these can be done, and each
    // says so (naoSuportado).
    ListagemDestino lista() override;
    ResultadoTransferencia busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber) override;
    ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) override;

private:
    ConfiguracaoEmail ajustes_;
    ContextoDestino contexto_;
};

LinhaDestino<ConfiguracaoEmail> LinhaDestinoEmail();
