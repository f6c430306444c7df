#include "apoio/Soquetes.h"

#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int Escuta(const sockaddr* endereco, socklen_t tamanho)
{
    const int fd = ::socket(endereco->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (endereco->sa_family == AF_INET) {
        const int sim = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    }
    if (::bind(fd, endereco, tamanho) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int EscutaLocal(const QByteArray& caminho, bool abstrato)
{
    sockaddr_un e{};
    e.sun_family = AF_UNIX;
    const size_t inicio = abstrato ? 1 : 0;
    std::memcpy(e.sun_path + inicio, caminho.constData(), size_t(caminho.size()));
    return Escuta(reinterpret_cast<const sockaddr*>(&e),
                  socklen_t(offsetof(sockaddr_un, sun_path) + inicio + size_t(caminho.size()) + (abstrato ? 0 : 1)));
}

int EscutaTcp(int porta)
{
    sockaddr_in e{};
    e.sin_family = AF_INET;
    e.sin_port = htons(uint16_t(porta));
    e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return Escuta(reinterpret_cast<const sockaddr*>(&e), sizeof e);
}

QByteArray CaminhoX11(int n) { return "/tmp/.X11-unix/X" + QByteArray::number(n); }

}

OuvinteFalso::OuvinteFalso(int fd, int numero) : fd_(fd), numero_(numero)
{
    if (fd_ < 0)
        return;
    aceita_ = std::thread([this] {
        while (!fim_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c >= 0)
                    ::close(c);
            }
        }
    });
}

OuvinteFalso::~OuvinteFalso()
{
    fim_ = true;
    if (aceita_.joinable())
        aceita_.join();
    if (fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<OuvinteFalso> OuvinteFalso::X11Local(int desde)
{
    for (int n = desde; n < desde + 200; ++n)
        if (!QFile::exists(QString::fromLatin1(CaminhoX11(n))))
            if (const int fd = EscutaLocal(CaminhoX11(n), true); fd >= 0)
                return std::make_unique<OuvinteFalso>(fd, n);
    return std::make_unique<OuvinteFalso>(-1, -1);
}

std::unique_ptr<OuvinteFalso> OuvinteFalso::X11Tcp(int desde)
{
    for (int n = desde; n < desde + 200; ++n)
        if (const int fd = EscutaTcp(6000 + n); fd >= 0)
            return std::make_unique<OuvinteFalso>(fd, n);
    return std::make_unique<OuvinteFalso>(-1, -1);
}

std::unique_ptr<OuvinteFalso> OuvinteFalso::Arquivo(const QString& caminho)
{
    return std::make_unique<OuvinteFalso>(EscutaLocal(caminho.toUtf8(), false), 0);
}

int DisplayLivre(int desde)
{
    for (int n = desde; n < desde + 200; ++n) {
        if (QFile::exists(QString::fromLatin1(CaminhoX11(n))))
            continue;
        const int local = EscutaLocal(CaminhoX11(n), true);
        const int tcp = EscutaTcp(6000 + n);
        const bool livre = local >= 0 && tcp >= 0;
        if (local >= 0)
            ::close(local);
        if (tcp >= 0)
            ::close(tcp);
        if (livre)
            return n;
    }
    return -1;
}

namespace {

// Reads the display number Xvfb writes on `fd` once it accepts clients.
int LeNumeroDoDisplay(int fd, int esperaMs)
{
    QByteArray lido;
    while (!lido.endsWith('\n')) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, esperaMs) != 1)
            return -1;
        char pedaco[16];
        const ssize_t n = ::read(fd, pedaco, sizeof pedaco);
        if (n <= 0)
            return -1;
        lido.append(pedaco, n);
    }
    bool ok = false;
    const int numero = lido.trimmed().toInt(&ok);
    return ok ? numero : -1;
}

// Whether the server on display `numero` answers the X connection setup with
// "success", as any client's first exchange.
bool AtendeClienteX(int numero)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un e{};
    e.sun_family = AF_UNIX;
    const QByteArray caminho = CaminhoX11(numero);
    std::memcpy(e.sun_path, caminho.constData(), size_t(caminho.size()));
    bool atende = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&e),
                  socklen_t(offsetof(sockaddr_un, sun_path) + size_t(caminho.size()) + 1)) == 0) {
        // Little-endian, protocol 11.0, no authorization.
        const char saudacao[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        pollfd p{fd, POLLIN, 0};
        char resposta = 0;
        atende = ::write(fd, saudacao, sizeof saudacao) == ssize_t(sizeof saudacao) && ::poll(&p, 1, 10000) == 1
                 && ::read(fd, &resposta, 1) == 1 && resposta == 1;
    }
    ::close(fd);
    return atende;
}

}

ServidorX::ServidorX()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    instalado_ = !xvfb.isEmpty();
    if (!instalado_)
        return;
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0)
        return;
    processo_ = std::make_unique<QProcess>();
    // Its messages go with the test's output, for the day it does not come up.
    processo_->setProcessChannelMode(QProcess::ForwardedChannels);
    // Only Xvfb gets the pipe's write end, not other children started meanwhile.
    const int escrita = tubo[1];
    processo_->setChildProcessModifier([escrita] { ::fcntl(escrita, F_SETFD, 0); });
    // -noreset: by default an X server starts over each time its last client
    // leaves, and refuses whoever connects meanwhile. The check below is such
    // a client, and so is the runner's own probe of the display before Qt
    // connects: without it, 6 in 30 runs of the alert test under load failed
    // with "could not connect to display".
    processo_->start(xvfb, {QStringLiteral("-displayfd"), QString::number(escrita), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-noreset")});
    ::close(escrita);
    const int numero = processo_->waitForStarted() ? LeNumeroDoDisplay(tubo[0], 20000) : -1;
    ::close(tubo[0]);
    if (numero >= 0 && AtendeClienteX(numero))
        numero_ = numero;
}

ServidorX::~ServidorX()
{
    if (!processo_ || processo_->state() == QProcess::NotRunning)
        return;
    // Ended as a server expects, it removes its socket and lock files; killed,
    // it would leave them behind on every run.
    processo_->terminate();
    if (!processo_->waitForFinished(5000)) {
        processo_->kill();
        processo_->waitForFinished();
    }
}
