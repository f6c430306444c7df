#pragma once
// The archive mailed as an attachment through the mail account of the settings.
#include "destinos/Destino.h"
#include "transferencias/EnvioEmail.h"

struct Configuracao;

// The e-mail of `arquivo` with the mail account of the settings.
PedidoEmail PedidoEmailDe(const Configuracao& cfg, const QString& arquivo);

class DestinoEmail : public Destino {
public:
    // `arquivoConfiguracao` is the CONFIG.ini the account is read from, each time
    // a send starts.
    explicit DestinoEmail(QString arquivoConfiguracao, TemposLimite tempos = {});

    QString nome() const override;
    QString identidade() override;
    StatusCopia envia(const QString& arquivo, SaidaProgresso& progresso) override;
    // A mailbox is not readable over SMTP: none of these can be done, and each
    // says so (naoSuportado).
    ListagemDestino lista() override;
    ResultadoTransferencia busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber) override;
    ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) override;

private:
    QString arquivoConfiguracao_;
    TemposLimite tempos_;
};
