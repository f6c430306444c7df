#include "destinos/DestinoEmail.h"

#include "configuracao/Configuracao.h"
#include "progresso/SaidaProgresso.h"
#include "transferencias/Conexao.h"

#include <utility>

PedidoEmail PedidoEmailDe(const Configuracao& cfg, const QString& arquivo)
{
    PedidoEmail p;
    p.servidor = cfg.EmailSMTP;
    p.porta = cfg.PortaEmail();
    p.usuario = cfg.EmailUser;
    p.senha = cfg.EmailPass;
    p.autentica = cfg.EmailAute;
    p.remetente = cfg.EmailFrom;
    p.destinatario = cfg.EmailDest;
    p.assunto = cfg.EmailAssu;
    p.arquivo = arquivo;
    return p;
}

DestinoEmail::DestinoEmail(QString arquivoConfiguracao, TemposLimite tempos)
    : arquivoConfiguracao_(std::move(arquivoConfiguracao)), tempos_(tempos)
{
}

QString DestinoEmail::nome() const
{
    return QStringLiteral("Email");
}

StatusCopia DestinoEmail::envia(const QString& arquivo, SaidaProgresso& progresso)
{
    // Read as the send starts, like the FTP account: the settings may have been
    // corrected while the backup ran.
    const Configuracao cfg = LeConfiguracao(arquivoConfiguracao_);
    if (!ConectadoInternet())
        return {nome(), false, QStringLiteral("Email sem conexão"), true};
    // A port the settings cannot mean is refused with its reason, never sent
    // elsewhere (only a port's low 16 bits would count) nor replaced by the default.
    if (const LeituraPorta porta = cfg.LeituraPortaEmail(); !porta.Aceita())
        return {nome(), false, porta.problema};
    progresso.etapa(QStringLiteral("Enviando Email..."));

    PedidoEmail pedido = PedidoEmailDe(cfg, arquivo);
    // Counts bytes of the message as composed (the attachment in base64 and the
    // headers), from (0, total) as the session starts.
    pedido.progresso = [&progresso](qint64 enviado, qint64 total) { progresso.bytes(enviado, total); };
    pedido.tempos = tempos_;
    const QString resultado = EnviaEmail(pedido);
    if (resultado.isEmpty())
        return {nome(), false, QStringLiteral("Email não enviado")};
    // The transport's text starts with the "; " that joins it to the run log line.
    return {nome(), resultado == QStringLiteral("; Email OK"), resultado.mid(2)};
}
