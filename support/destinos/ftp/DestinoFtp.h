#pragma once
// The archive uploaded to the FTP account of the settings.
#include "destinos/ContextoDestino.h"
#include "destinos/Destino.h"
#include "destinos/ftp/ConfiguracaoFtp.h"
#include "destinos/ftp/FixacoesFtp.h"
#include "retencao/Retencao.h"

#include <memory>

#include <optional>
#include "destinos/ftp/PedidoFtp.h"

// The upload of `arquivo` with the FTP account of the settings (password in clear).
PedidoFtp PedidoFtpDe(const ConfiguracaoFtp& cfg, const QString& arquivo);

// The port FTPPort names, read by the one rule of every port setting (LePorta);
// a blank one is the protocol's own (22 for SFTP, 21 otherwise), FTPProt read as
// the runner reads it.
LeituraPorta PortaDoFtp(const ConfiguracaoFtp& cfg);

// The keys the FTP account cannot log in without, when it is in use (a server
// given): the user, and the password unless SFTP logs in with its key file
// (FTPChave). Empty when none is missing or the account is unused. Without a
// user the server would take an anonymous login.
QStringList FaltasDaContaFtp(const ConfiguracaoFtp& cfg);

// The server folder the account names (protocol, user, host, port, folder):
// the destination's identity.
QString LugarFtp(const ConfiguracaoFtp& cfg);

class DestinoFtp : public Destino {
public:
    // The account of `ajustes`, for the database of `contexto`.
    DestinoFtp(ConfiguracaoFtp ajustes, ContextoDestino contexto);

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
    // The account with the pins there are now, or why the settings cannot say it.
    struct Conta {
        std::optional<PedidoFtp> pedido;
        QString nomeBanco;
        QString problema;
    };
    Conta conta();

    ConfiguracaoFtp ajustes_;
    ContextoDestino contexto_;
    // The pins the last upload took (FixaNoEstado), for the connections after it.
    std::shared_ptr<FixacoesFtp> fixadasNoEnvio_ = std::make_shared<FixacoesFtp>();
};

LinhaDestino<ConfiguracaoFtp> LinhaDestinoFtp();
