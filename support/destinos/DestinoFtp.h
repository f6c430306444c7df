#pragma once
// The archive uploaded to the FTP account of the settings.
#include "configuracao/Configuracao.h"
#include "destinos/Destino.h"
#include "destinos/FixacoesFtp.h"
#include "destinos/Retencao.h"

#include <memory>

#include <optional>
#include "transferencias/PedidoFtp.h"

struct Configuracao;

// The upload of `arquivo` with the FTP account of the settings (password in clear).
PedidoFtp PedidoFtpDe(const Configuracao& cfg, const QString& arquivo);

// The keys the FTP account cannot log in without, when it is in use (a server
// given): the user, and the password unless SFTP logs in with its key file
// (FTPChave). Empty when none is missing or the account is unused. Without a
// user the server would take an anonymous login.
QStringList FaltasDaContaFtp(const Configuracao& cfg);

// The server folder the account names (protocol, user, host, port, folder):
// the destination's identity.
QString LugarFtp(const Configuracao& cfg);

class DestinoFtp : public Destino {
public:
    // `arquivoConfiguracao` is the CONFIG.ini the account is read from, each time
    // a send starts.
    explicit DestinoFtp(ArquivoDoBanco fonte, TemposLimite tempos = {});

    QString nome() const override;
    QString identidade() override;
    StatusCopia envia(const QString& arquivo, SaidaProgresso& progresso) override;
    // FTPCopias and the calendar (ManterDiarios, ManterSemanais, ManterMensais).
    std::optional<RegraRetencao> retencao(const QString& enviado) const override;
    ListagemDestino lista() override;
    ResultadoTransferencia busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber) override;
    ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) override;
    ResultadoTransferencia apagaParcial(const ArquivoRemoto& arquivo) override;

private:
    // Deletes `arquivo` unless `recusaDe` refuses its name for this database:
    // whole archives (apaga) and partial uploads (apagaParcial) differ only there.
    ResultadoTransferencia ApagaSeDoBanco(const ArquivoRemoto& arquivo, RecusaDeNome recusaDe);
    // The account as the settings say it now, or why they cannot say it.
    struct Conta {
        std::optional<PedidoFtp> pedido;
        QString nomeBanco;
        QString problema;
    };
    Conta conta();

    ArquivoDoBanco fonte_;
    TemposLimite tempos_;
    // The pins the last upload took (FixaNoEstado), for the connections after it.
    std::shared_ptr<FixacoesFtp> fixadasNoEnvio_ = std::make_shared<FixacoesFtp>();
};
