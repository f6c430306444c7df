#pragma once
// Sends the backup archive by e-mail through an SMTP server.
#include "transferencias/ResultadoTransferencia.h"
#include "transferencias/SessaoCurl.h"

#include <QByteArray>
#include <QString>

#include <optional>

// How the session is encrypted (EmailTLS).
enum class ModoTlsEmail {
    Automatico,  // TLS from the first byte on 465, STARTTLS when offered, in clear otherwise
    Exigir,      // TLS on 465 or by STARTTLS, or nothing is sent at all
    Nenhum,      // never TLS, not even on 465
};

// EmailTLS as the file holds it: any case, surrounding blanks ignored, empty is
// Automatico; none for an unknown value.
std::optional<ModoTlsEmail> LeModoTlsEmail(const QString& texto);

struct PedidoEmail {
    QString servidor;
    qint64 porta = 587;  // only its low 16 bits count; 465 means TLS from the first byte
    QString usuario;
    QByteArray senha;  // already unscrambled
    bool autentica = true;  // AUTH with usuario and senha, by a mechanism the server offers
    QString tls;            // EmailTLS as configured (LeModoTlsEmail)
    QString remetente;      // "Nome <endereco>" or a bare address
    QString destinatario;   // the recipients as configured (LeEnderecos): one RCPT TO each
    QString assunto;
    QString arquivo;        // the archive to attach; empty: none
    Progresso progresso;    // counts bytes of the composed message
    TemposLimite tempos;
    QString texto = {};     // the message's text; empty: the subject
};

struct ResultadoEnvioEmail {
    ResultadoTransferencia resultado;  // as EnviaEmail returns it
    // The account's login went over a connection without encryption (the server
    // offered no STARTTLS and EmailTLS let that pass).
    bool loginSemCriptografia = false;
};

// Composes the message and sends it to every recipient, STARTTLS first when the
// server offers it (its certificate is not checked) unless EmailTLS says
// otherwise. A sender, recipient or subject holding a control character, a
// recipient that is no address or an unknown EmailTLS is refused before anything
// is sent. Succeeds only when the server accepted the message for every
// recipient; fails with the server's reply when it refused anything after the
// connection was made (each refused recipient named, with those that got the
// message), or with what went wrong otherwise.
ResultadoEnvioEmail EnviaEmailComDetalhes(const PedidoEmail& pedido);
ResultadoTransferencia EnviaEmail(const PedidoEmail& pedido);
