#pragma once
// What an SFTP failure means. libcurl folds many causes into a few codes
// ("Authentication failure" for a wrong password, a key the server does not
// know and a key file that cannot be opened; "Error in the SSH layer" for a full
// disk and a dropped line); the person reading the run log needs the cause.
#include "nucleo/Falha.h"

#include <QString>
#include <QStringList>
#include <curl/curl.h>

struct FalhaSftp {
    CURLcode codigo = CURLE_OK;
    Falha motivo;         // the session's reason: libcurl's text, after the code's sentence
    QStringList notas;     // libcurl's notes on the request (SessaoCurl::Notas)
    bool chaveMostrada = false;  // the server showed a host key during the session
    bool enviando = false;       // the archive's data was going when it failed
    QString usuario;
    QString chave;  // the private key file; empty for a password log-in
};

// The sentence of the failure, libcurl's own text kept as the original; the
// session's reason as it is when nothing more is known.
Falha ExplicaFalhaSftp(const FalhaSftp& f);

// Why the private key file cannot be used before a connection is even tried
// (it is not there, or cannot be read); empty when it can be opened.
QString ProblemaArquivoChave(const QString& chave);
