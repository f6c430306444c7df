#pragma once
// The archive uploaded to the object storage bucket of the settings.
#include "destinos/ContextoDestino.h"
#include "destinos/Destino.h"
#include "destinos/s3/ConfiguracaoS3.h"
#include "destinos/s3/PedidoS3.h"

#include <QDateTime>

#include <functional>

struct LeituraPorta;

// The port S3URL names (after the host), read by the one rule of every port
// setting (LePorta): none gives the scheme's (443, or 80 for http); a text that
// names no port 1 to 65535 is refused with the reason.
LeituraPorta PortaDoS3(const ConfiguracaoS3& cfg);

// The upload of `arquivo` with the object storage account of the settings
// (secret in clear).
PedidoS3 PedidoS3De(const ConfiguracaoS3& cfg, const QString& arquivo);

// The keys the object storage account cannot work without, when it is in use
// (a bucket given): the endpoint, the access key and its secret. Empty when none
// is missing or the account is unused.
QStringList FaltasDaContaS3(const ConfiguracaoS3& cfg);

// The endpoint, bucket and prefix the account names: the destination's identity.
QString LugarS3(const ConfiguracaoS3& cfg);

class DestinoS3 : public Destino {
public:
    // The account of `ajustes`, for the database of `contexto`; its `agora`
    // tells the moment (UTC) the abandoned uploads' starts are compared with.
    DestinoS3(ConfiguracaoS3 ajustes, ContextoDestino contexto);

    QString nome() const override;
    QString identidade() override;
    // Before the upload, this database's uploads in parts left open in the
    // folder for more than a day (a run killed in the middle) are aborted; a
    // clean-up that fails is a note of the copy, not its failure.
    StatusCopia envia(const QString& arquivo, SaidaProgresso& progresso) override;
    // S3Copias and the calendar (ManterDiarios, ManterSemanais, ManterMensais).
    std::optional<RegraRetencao> retencao(const QString& enviado) const override;
    // This database's archives, every version, each with the end of its lock
    // (one HEAD a version, asked only for these).
    ListagemDestino lista() override;
    // ...and without the locks: the bucket's listing requests alone.
    ListagemDestino listaSemBloqueios() override;
    ResultadoTransferencia busca(const ArquivoRemoto& arquivo, const QString& destino, const AoReceber& aoReceber) override;
    ResultadoTransferencia apaga(const ArquivoRemoto& arquivo) override;
    ResultadoTransferencia apagaParcial(const ArquivoRemoto& arquivo) override;

private:
    // Deletes `arquivo` unless `recusaDe` refuses its name for this database:
    // whole archives (apaga) and partial uploads (apagaParcial) differ only there.
    ResultadoTransferencia ApagaSeDoBanco(const ArquivoRemoto& arquivo, RecusaDeNome recusaDe);
    ListagemDestino Lista(bool comBloqueios);
    // The account, with the database it keeps archives of; or why the
    // settings cannot say it (a port that names none).
    struct Conta {
        PedidoS3 pedido;
        QString nomeBanco;
        QString problema;
    };
    Conta conta() const;

    ConfiguracaoS3 ajustes_;
    ContextoDestino contexto_;
};

LinhaDestino<ConfiguracaoS3> LinhaDestinoS3();
