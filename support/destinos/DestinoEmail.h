#pragma once
// The archive mailed as an attachment through the mail account of the settings.
#include "configuracao/Configuracao.h"
#include "destinos/Destino.h"
#include "transferencias/EnvioEmail.h"

struct Configuracao;

// The e-mail of `arquivo` with the mail account of the settings.
PedidoEmail PedidoEmailDe(const Configuracao& cfg, const QString& arquivo);

// The keys the mail account cannot send without, when it is in use (a
// recipient given): the server, the sender, and the user and password when the
// server asks for authentication (EmailAute). Empty when none is missing or the
// account is unused. A blank port is the default (587), no missing key.
QStringList FaltasDaContaEmail(const Configuracao& cfg);

class DestinoEmail : public Destino {
public:
    // `arquivoConfiguracao` is the CONFIG.ini the account is read from, each time
    // a send starts.
    explicit DestinoEmail(ArquivoDoBanco fonte, TemposLimite tempos = {});

    QString nome() const override;
    QString identidade() override;
    StatusCopia envia(const QString& arquivo, SaidaProgresso& progresso) override;
    // A mailbox is not readable over SMTP: none of these can be done, and each
    // says so (naoSuportado).
    ListagemDestino lista() override;
    ResultadoTransferencia busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber) override;
    ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) override;

private:
    ArquivoDoBanco fonte_;
    TemposLimite tempos_;
};
