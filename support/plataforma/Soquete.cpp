/*
 * Waits once for the first bytes, then drains the socket without blocking until it is empty,
 * closed or holds maximo bytes, and closes it on both platforms.
 */
#include "plataforma/Soquete.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

QByteArray LeRestanteEFecha(std::intptr_t soquete, int maximo, int esperaMs)
{
    QByteArray lido;
    char bloco[4096];
#ifdef _WIN32
    const auto s = static_cast<SOCKET>(soquete);
    WSAPOLLFD vigia{s, POLLRDNORM, 0};
    WSAPoll(&vigia, 1, esperaMs);
    u_long semEspera = 1;
    ioctlsocket(s, FIONBIO, &semEspera);
    while (lido.size() < maximo) {
        const int n = recv(s, bloco, static_cast<int>(sizeof bloco), 0);
        if (n <= 0)
            break;
        lido.append(bloco, n);
    }
    closesocket(s);
#else
    const int s = static_cast<int>(soquete);
    pollfd vigia{s, POLLIN, 0};
    poll(&vigia, 1, esperaMs);
    // After the wait no read blocks: recv returning zero (peer closed) or an error (nothing
    // waiting) ends the loop.
    while (lido.size() < maximo) {
        const ssize_t n = recv(s, bloco, sizeof bloco, MSG_DONTWAIT);
        if (n <= 0)
            break;
        lido.append(bloco, static_cast<qsizetype>(n));
    }
    close(s);
#endif
    return lido;
}
