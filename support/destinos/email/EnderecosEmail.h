#pragma once
// The recipients of a mail as the operator writes them in one box: addresses
// separated by "," or ";", each bare or as `Nome <endereco>`, a name in double
// quotes free to hold commas and semicolons. The only reader of that list: the
// SMTP envelope, the To header, the test's answer and the settings check all
// take it from here.
#include <QList>
#include <QString>
#include <QStringList>

struct EnderecoEmail {
    QString nome;      // the display name, quotes and escapes removed; may be empty
    QString endereco;  // what RCPT TO carries
};

struct ListaEnderecos {
    QList<EnderecoEmail> enderecos;  // in the order written; empty entries skipped
    // The first entry that is not an address, as written (trimmed); empty when
    // every entry is one.
    QString invalido;

    bool Valida() const { return invalido.isEmpty() && !enderecos.isEmpty(); }
    QStringList Enderecos() const;  // the bare addresses, in order
};

ListaEnderecos LeEnderecos(const QString& configurado);

// The sender's address (one setting, one address): the text between the first
// "<" and the next ">", or the whole setting when it has no such pair.
QString EnderecoSmtp(const QString& configurado);

// "a", "a e b", "a, b e c": addresses as a sentence names them.
QString EnumeraEnderecos(const QStringList& enderecos);
