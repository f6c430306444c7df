#include "destinos/DestinoFtp.h"

#include "configuracao/Configuracao.h"
#include "progresso/SaidaProgresso.h"
#include "transferencias/Conexao.h"

#include <utility>

PedidoFtp PedidoFtpDe(const Configuracao& cfg, const QString& arquivo)
{
    PedidoFtp p;
    p.host = cfg.FTPHost;
    p.porta = cfg.PortaFTP();
    p.usuario = cfg.FTPUser;
    p.senha = cfg.FTPPass;
    p.pasta = cfg.FTPDir;
    p.ativo = cfg.FTPAtiv;
    p.arquivo = arquivo;
    return p;
}

DestinoFtp::DestinoFtp(QString arquivoConfiguracao, TemposLimite tempos)
    : arquivoConfiguracao_(std::move(arquivoConfiguracao)), tempos_(tempos)
{
}

QString DestinoFtp::nome() const
{
    return QStringLiteral("FTP");
}

StatusCopia DestinoFtp::envia(const QString& arquivo, SaidaProgresso& progresso)
{
    // The account is read as the send starts: a backup can take hours, and a
    // password corrected meanwhile should already count.
    const Configuracao cfg = LeConfiguracao(arquivoConfiguracao_);
    if (!ConectadoInternet())
        return {nome(), false, QStringLiteral("FTP sem conexão"), true};
    // A port the settings cannot mean is refused with its reason, never sent
    // elsewhere (only a port's low 16 bits would count) nor replaced by the default.
    if (const LeituraPorta porta = cfg.LeituraPortaFTP(); !porta.Aceita())
        return {nome(), false, porta.problema};
    progresso.etapa(QStringLiteral("Enviando FTP"));

    PedidoFtp pedido = PedidoFtpDe(cfg, arquivo);
    // The first report (0, total) comes once logged in and in the folder, as the
    // bytes start to leave: the estimate counts from there.
    pedido.progresso = [&progresso](qint64 enviado, qint64 total) { progresso.bytes(enviado, total); };
    pedido.tempos = tempos_;
    const QString resultado = EnviaFtp(pedido);
    // The transport's text starts with the "; " that joins it to the run log line.
    return {nome(), resultado == QStringLiteral("; FTP OK"), resultado.mid(2)};
}
