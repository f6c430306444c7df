/*
 * Sends one test message through the e-mail account held in the configuration and turns the send
 * result into a pass or fail with a readable sentence. Required fields and the port are checked
 * before any connection is made. The request is then built the same way as a regular send, with
 * its subject, text and time limits replaced.
 */
#include "verificacoes/TestaEmail.h"

#include "configuracao/Configuracao.h"
#include "destinos/email/DestinoEmail.h"
#include "destinos/email/EnderecosEmail.h"
#include "destinos/email/EnvioEmail.h"

QString AssuntoTesteEmail(const Configuracao& cfg)
{
    // Trimmed, so a subject of only spaces falls back to the database-name form.
    if (!cfg.Email.EmailAssu.trimmed().isEmpty())
        return QStringLiteral("Teste - ") + cfg.Email.EmailAssu.trimmed();
    // Trimming after concatenation drops the trailing space when the name is empty.
    return (QStringLiteral("Teste do backup ") + NomeBanco(cfg.Origem)).trimmed();
}

RespostaTeste TestaEmail(const Configuracao& cfg, const TemposLimite& tempos)
{
    const QString falha = QStringLiteral("Falha no teste de email: ");
    if (cfg.Email.EmailSMTP.trimmed().isEmpty())
        return {false, falha + QStringLiteral("o servidor SMTP não está informado.")};
    if (cfg.Email.EmailDest.trimmed().isEmpty())
        return {false, falha + QStringLiteral("o destinatário não está informado.")};
    if (const LeituraPorta porta = cfg.LeituraPortaEmail(); !porta.Aceita())
        return {false, falha + porta.problema};

    PedidoEmail pedido = PedidoEmailDe(cfg.Email, {});
    pedido.assunto = AssuntoTesteEmail(cfg);
    pedido.texto = QStringLiteral("Esta é uma mensagem de teste enviada pelo Zozedad para conferir a conta de email "
                                  "do backup. Se ela chegou, os avisos e as cópias por email também chegarão.");
    pedido.tempos = tempos;
    const ResultadoEnvioEmail resultado = EnviaEmailComDetalhes(pedido);
    if (!resultado.resultado)
        return {false, falha + resultado.resultado.falha().texto()};
    QString texto = QStringLiteral("Email enviado para %1.").arg(EnumeraEnderecos(LeEnderecos(cfg.Email.EmailDest).Enderecos()));
    // Success still stands; the insecure login only adds a warning.
    if (resultado.loginSemCriptografia)
        texto += QStringLiteral(" Atenção: o servidor não oferece criptografia (STARTTLS) e a senha foi enviada sem "
                                "criptografia; para nunca enviá-la assim, escolha \"Exigir\" em Criptografia.");
    return {true, texto};
}
