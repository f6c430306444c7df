#pragma once
// The headers every message of this program carries besides its addresses and
// subject: when it was written, a name no other message has, and who wrote it.
#include <QByteArray>
#include <QDateTime>
#include <QString>

// RFC 5322 date: "Sun, 13 Dec 2026 03:10:24 -0300", English names and the
// numeric offset of `quando`'s zone, whatever the machine's locale.
QByteArray DataEmail(const QDateTime& quando);

// "<time.random@domain>": the domain of the sender's address, or this machine's
// name when that address has none fit for the header.
QByteArray IdentificadorMensagem(const QString& enderecoRemetente);

// This program and its version, for X-Mailer.
QByteArray ProgramaEmail();
