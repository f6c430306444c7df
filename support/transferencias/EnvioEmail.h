#pragma once
// Sends the backup archive by e-mail through an SMTP server.
#include "transferencias/SessaoCurl.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct PedidoEmail {
    QString servidor;
    qint64 porta = 587;  // only its low 16 bits count; 465 means TLS from the first byte
    QString usuario;
    QByteArray senha;  // already unscrambled
    bool autentica = true;  // AUTH with usuario and senha, by a mechanism the server offers
    QString remetente;      // "Nome <endereco>" or a bare address
    QString destinatario;   // as configured: its double quotes are removed here
    QString assunto;
    QString arquivo;        // the archive to attach; empty: none
    Progresso progresso;    // counts bytes of the composed message
    TemposLimite tempos;
    QString texto = {};     // the message's text; empty: the subject
};

// The address an SMTP command carries: the text between the first "<" and the
// next ">", or the whole setting when it has no such pair.
QString EnderecoSmtp(const QString& configurado);

// Composes the message and sends it, STARTTLS first when the server offers it
// (its certificate is not checked). A sender, recipient or subject holding a
// control character is refused before anything is sent (it would reach the SMTP
// commands or the headers as it is). Returns "; Email OK" only when the server
// accepted the message; "; Email: " + the server's reply when it refused anything
// after the connection was made, or + what went wrong otherwise.
QString EnviaEmail(const PedidoEmail& pedido);

// What went wrong, read from a result of EnviaEmail: none for "; Email OK",
// otherwise the text after "; Email: ".
std::optional<QString> MotivoFalhaEmail(const QString& resultado);
