#pragma once
// The one socket service the transfers need beyond libcurl: taking in what a peer
// had already sent when the connection is given up.
#include <QByteArray>
#include <cstdint>

// Bytes waiting to be read on the socket, at most `maximo`; when none are there
// yet, waits up to `esperaMs` for the first; then the socket is closed. Returns
// what was read.
QByteArray LeRestanteEFecha(std::intptr_t soquete, int maximo, int esperaMs);
