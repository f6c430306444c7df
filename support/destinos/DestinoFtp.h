#pragma once
// The archive uploaded to the FTP account of the settings.
#include "destinos/Destino.h"
#include "transferencias/EnvioFtp.h"

struct Configuracao;

// The upload of `arquivo` with the FTP account of the settings (password in clear).
PedidoFtp PedidoFtpDe(const Configuracao& cfg, const QString& arquivo);

class DestinoFtp : public Destino {
public:
    // `arquivoConfiguracao` is the CONFIG.ini the account is read from, each time
    // a send starts.
    explicit DestinoFtp(QString arquivoConfiguracao, TemposLimite tempos = {});

    QString nome() const override;
    StatusCopia envia(const QString& arquivo, SaidaProgresso& progresso) override;

private:
    QString arquivoConfiguracao_;
    TemposLimite tempos_;
};
