#pragma once
// libcurl's failures in the operator's words. libcurl names every failure by a
// result code; its text (and what OpenSSL or libssh2 added to it) is English.
// The code picks the sentence; the text is kept as the original.
#include "nucleo/Falha.h"

#include <QString>
#include <curl/curl.h>

// What is known of one failed transfer, as values: never read back out of
// libcurl's text.
struct FalhaCurl {
    CURLcode codigo = CURLE_OK;
    QString texto;          // libcurl's words for it
    QString servidor;       // the host of the URL the transfer was given
    int porta = 0;          // its port, or the scheme's when the URL names none
    bool conectou = false;  // a connection to the server was made before it failed
    int erroSistema = 0;    // errno of the last connection attempt (CURLINFO_OS_ERRNO)
    long respostaHttp = 0;  // the HTTP status of the answer, when one came
};

// What `curl` knows of the transfer that just failed with `codigo`.
FalhaCurl FalhaDoHandle(CURL* curl, CURLcode codigo, const QString& texto);

// The sentence of the failure, libcurl's text as the original. A code the table
// does not know still gets a Portuguese frame: "a transferência falhou (código
// N da libcurl)".
Falha MotivoCurl(const FalhaCurl& falha);
