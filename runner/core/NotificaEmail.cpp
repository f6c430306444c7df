#include "NotificaEmail.h"

#include "Desfecho.h"
#include "Execucao.h"
#include "retencao/Poda.h"
#include "configuracao/Configuracao.h"
#include "destinos/email/DestinoEmail.h"
#include "gbak/RelatorioGbak.h"
#include "plataforma/DataHora.h"
#include "plataforma/TextoLocal.h"
#include "transferencias/Conexao.h"

#include <QDir>
#include <QFileInfo>
#include <QHostInfo>

namespace {

QString UltimaCopia(const Configuracao& cfg, const QDateTime& agora)
{
    if (cfg.Destino.isEmpty())
        return QStringLiteral("Nenhuma cópia boa deste banco: a pasta de destino não está informada.");
    const QStringList arquivos = ArquivosDoBanco(cfg.Destino, NomeBanco(cfg.Origem));
    if (arquivos.isEmpty())
        return QStringLiteral("Nenhuma cópia boa deste banco em %1.").arg(cfg.Destino);
    const QDateTime data = QFileInfo(QDir(cfg.Destino).filePath(arquivos.first())).lastModified();
    const qint64 dias = data.date().daysTo(agora.date());
    const QString idade = dias <= 0 ? QStringLiteral("de hoje")
        : dias == 1                 ? QStringLiteral("de ontem")
                                    : QStringLiteral("há %1 dias").arg(dias);
    return QStringLiteral("Última cópia boa deste banco em %1: %2, de %3 (%4).")
        .arg(cfg.Destino, arquivos.first(), FormatoC(data), idade);
}

// A titled excerpt of what gbak wrote; empty when it wrote nothing.
QString Trecho(const QString& titulo, const QByteArray& escrito)
{
    const QList<QByteArray> trecho = TrechoDoRelatorio(escrito, LinhasRelatorioAviso);
    if (trecho.isEmpty())
        return {};
    QString texto = titulo;
    for (const QByteArray& linha : trecho)
        texto += TextoSemControles(DeTextoLocal(linha)) + QLatin1Char('\n');
    return texto;
}

QString Relatorio(const Desfecho& d)
{
    // What gbak said in the stage that failed. The test restore comes after the
    // backup, whose report was clean if the restore ran at all: once it ran, its
    // own words are quoted, never the backup's report in their place.
    if (!d.gbak.restauracaoFalhou && d.gbak.relatorioRestauracao.isEmpty())
        return Trecho(QStringLiteral("Fim do relatório do gbak (backup):\n"), d.gbak.relatorioBackup);
    QString texto = Trecho(QStringLiteral("Fim do relatório do gbak (teste de restauração):\n"), d.gbak.relatorioRestauracao);
    // A restore that left no report, or one written by the server through its
    // service manager, has its reason only in gbak's error output.
    if (d.gbak.restauracaoFalhou && !RelatorioTemErro(d.gbak.relatorioRestauracao)) {
        const QString erros = Trecho(QStringLiteral("Saída de erros do gbak (teste de restauração):\n"), d.gbak.errosRestauracao);
        texto += (texto.isEmpty() || erros.isEmpty() ? QString() : QStringLiteral("\n")) + erros;
    }
    return texto;
}

}

MensagemAviso ComposicaoAviso(const Desfecho& d, const Configuracao& cfg, const QDateTime& agora, const QString& maquina)
{
    MensagemAviso m;
    // A further database is named in the subject, where a mailbox's list shows
    // which one failed; the first database's notice reads as it always did.
    m.assunto = QStringLiteral("FALHA - ")
        + (cfg.Email.EmailAssu.isEmpty() ? (QStringLiteral("Backup ") + NomeBanco(cfg.Origem)).trimmed() : cfg.Email.EmailAssu)
        + (d.banco.isEmpty() ? QString() : QStringLiteral(" - Base ") + d.banco);
    m.texto = LinhaDoRegistro(agora, d.banco, TextoResultado(d)) + QStringLiteral("\n\n")
        + QStringLiteral("Máquina: ") + maquina + QLatin1Char('\n')
        + (d.banco.isEmpty() ? QString() : QStringLiteral("Base: ") + d.banco + QLatin1Char('\n'))
        + QStringLiteral("Banco de dados: ") + cfg.Host + cfg.Origem + QStringLiteral("\n\n")
        + UltimaCopia(cfg, agora) + QLatin1Char('\n');
    if (const QString relatorio = Relatorio(d); !relatorio.isEmpty())
        m.texto += QLatin1Char('\n') + relatorio;
    return m;
}

NotificaEmail::NotificaEmail(QString arquivoConfiguracao, QString pastaPrograma, TemposLimite tempos)
    : arquivoConfiguracao_(std::move(arquivoConfiguracao)), pastaPrograma_(std::move(pastaPrograma)), tempos_(tempos)
{
}

void NotificaEmail::recomeca() { cfg_.reset(); }

void NotificaEmail::inicia(const Configuracao& cfg) { cfg_ = cfg; }

std::optional<StatusAviso> NotificaEmail::antecipa(const Desfecho& desfecho)
{
    if (!desfecho.falhou())
        return {};
    const Configuracao cfg = cfg_ ? *cfg_ : ConfiguracaoDaExecucao({arquivoConfiguracao_, desfecho.banco}, pastaPrograma_);
    if (!cfg.EmailFalha || cfg.Email.EmailSMTP.isEmpty() || cfg.Email.EmailDest.isEmpty())
        return {};
    const auto falha = [](const Falha& motivo) { return StatusAviso{TipoAviso::Email, motivo}; };
    // Garbled bytes sent as the account's password would only be refused, and
    // refusals may lock the account.
    if (cfg.Email.EmailAute && cfg.SenhasAlteradas.contains(QLatin1StringView("EmailPass")))
        return falha(Falha{QStringLiteral("EmailPass foi alterada fora do Zozedad; o aviso não foi enviado")});
    if (!ConectadoInternet())
        return falha(Falha{QStringLiteral("sem conexão"), {}, {}, TipoFalha::SemConexao});
    if (const LeituraPorta porta = cfg.LeituraPortaEmail(); !porta.Aceita())
        return falha(Falha{porta.problema});

    const MensagemAviso aviso = ComposicaoAviso(desfecho, cfg, QDateTime::currentDateTime(), QHostInfo::localHostName());
    // The archive mail's account, encryption and time-outs, without its archive.
    PedidoEmail pedido = PedidoEmailDe(cfg.Email, QString());
    pedido.assunto = aviso.assunto;
    pedido.texto = aviso.texto;
    pedido.tempos = tempos_;
    if (const ResultadoTransferencia resposta = EnviaEmail(pedido); !resposta)
        return falha(resposta.falha());
    return StatusAviso{TipoAviso::Email, std::nullopt};
}
