/*
 * Decides, before any Qt application exists, whether a window system answers, by connecting to its
 * address with a plain socket. X11Responde turns a DISPLAY string into a local socket or a TCP
 * port, and WaylandResponde finds the Unix socket. PlataformaQt builds the QT_QPA_PLATFORM list
 * from the servers that answered, always ending in offscreen, and EscolheJanela reads an explicit
 * list in its order. Windows and macOS get stubs.
 */
#include "plataforma/Display.h"

#include <QStringList>

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

AmbienteDisplay AmbienteDoProcesso()
{
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("XDG_RUNTIME_DIR")};
}

#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)

// The desktop is assumed to be there: an empty list leaves QT_QPA_PLATFORM to Qt, and a window is
// always chosen.
QByteArray PlataformaQt(const AmbienteDisplay&) { return {}; }
EscolhaJanela EscolheJanela(const AmbienteDisplay&) { return {true, {}}; }
bool X11Responde(const QString&, int) { return false; }
bool WaylandResponde(const QString&, const QString&) { return false; }

#else

namespace {

// Closes the descriptor whatever way the attempt ends.
class Soquete {
public:
    explicit Soquete(int fd) : fd_(fd) {}
    ~Soquete()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Soquete(const Soquete&) = delete;
    Soquete& operator=(const Soquete&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// A non-blocking connect that waits at most `esperaMs` for the other side.
bool Conecta(int familia, const sockaddr* endereco, socklen_t tamanho, int esperaMs)
{
    // Non-blocking, so connect cannot hang; Soquete closes the descriptor on every return below.
    const Soquete s(::socket(familia, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (s.fd() < 0)
        return false;
    if (::connect(s.fd(), endereco, tamanho) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    pollfd p{s.fd(), POLLOUT, 0};
    // Writable within the wait means the attempt has settled, either way; a timeout or a poll
    // error counts as no answer.
    if (::poll(&p, 1, esperaMs) != 1)
        return false;
    int erro = 0;
    socklen_t n = sizeof erro;
    return ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &erro, &n) == 0 && erro == 0;
}

// `abstrato`: Linux's abstract namespace, where X servers listen besides the
// file in /tmp/.X11-unix (which a cleaned /tmp may have lost).
bool ConectaLocal(const QByteArray& caminho, bool abstrato)
{
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    const qsizetype inicio = abstrato ? 1 : 0;
    if (caminho.isEmpty() || inicio + caminho.size() >= qsizetype(sizeof endereco.sun_path))
        return false;
    std::memcpy(endereco.sun_path + inicio, caminho.constData(), size_t(caminho.size()));
    // The abstract address is the leading zero and the name's bytes, with no terminator; a file
    // path adds its terminator, which endereco{} already zeroed. Either way "/tmp/.X11-unix/X0"
    // gives offsetof plus 18.
    const auto tamanho = socklen_t(offsetof(sockaddr_un, sun_path) + inicio + caminho.size() + (abstrato ? 0 : 1));
    // A wait of 0 makes poll only look, so a local attempt still in progress counts as no answer.
    return Conecta(AF_UNIX, reinterpret_cast<const sockaddr*>(&endereco), tamanho, 0);
}

bool ConectaTcp(const QByteArray& host, int porta, int esperaMs)
{
    addrinfo pedido{};
    pedido.ai_family = AF_UNSPEC;
    pedido.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(porta).constData(), &pedido, &lista) != 0)
        return false;
    bool ok = false;
    // Each address is tried with its own esperaMs until one accepts, so a silent host can take
    // several times the wait.
    for (const addrinfo* a = lista; a && !ok; a = a->ai_next)
        ok = Conecta(a->ai_family, a->ai_addr, a->ai_addrlen, esperaMs);
    ::freeaddrinfo(lista);
    return ok;
}

}

bool X11Responde(const QString& display, int esperaMs)
{
    // The last colon splits host from number, so an IPv6 host keeps its own colons: "[::1]:2.0"
    // gives host "[::1]" and number 2, the screen is ignored, and TCP port 6002 is tried once the
    // brackets go.
    const qsizetype doisPontos = display.lastIndexOf(QLatin1Char(':'));
    if (doisPontos < 0)
        return false;
    QString host = display.left(doisPontos);
    const QString resto = display.mid(doisPontos + 1);
    bool ok = false;
    const int numero = resto.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    if (!ok || numero < 0)
        return false;
    if (host.endsWith(QStringLiteral("/unix")))
        host.clear();
    if (host.isEmpty() || host == QStringLiteral("unix")) {
        // ":0" gives "/tmp/.X11-unix/X0", tried first in the abstract namespace and then as the
        // file.
        const QByteArray caminho = "/tmp/.X11-unix/X" + QByteArray::number(numero);
        return ConectaLocal(caminho, true) || ConectaLocal(caminho, false);
    }
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    return ConectaTcp(host.toUtf8(), 6000 + numero, esperaMs);
}

bool WaylandResponde(const QString& nome, const QString& runtime)
{
    // An empty WAYLAND_DISPLAY is taken as "wayland-0"; an absolute name is used as the path
    // itself.
    const QString n = nome.isEmpty() ? QStringLiteral("wayland-0") : nome;
    if (n.startsWith(QLatin1Char('/')))
        return ConectaLocal(n.toUtf8(), false);
    if (runtime.isEmpty())
        return false;
    return ConectaLocal((runtime + QLatin1Char('/') + n).toUtf8(), false);
}

QByteArray PlataformaQt(const AmbienteDisplay& a)
{
    const QByteArray fallback = "offscreen";
    if (!a.plataforma.isEmpty()) {
        // An explicit choice is kept, with the fallback behind it.
        if (a.plataforma.split(QLatin1Char(';')).contains(QStringLiteral("offscreen")))
            return a.plataforma.toUtf8();
        return a.plataforma.toUtf8() + ';' + fallback;
    }
    QByteArray lista;
    // Qt's own order: the X server first; a Wayland compositor is used when it
    // is the only one there (and Qt's Wayland plugin is installed).
    if (!a.x11.isEmpty() && X11Responde(a.x11, a.esperaMs))
        lista += "xcb;";
    if (!a.wayland.isEmpty() && WaylandResponde(a.wayland, a.runtime))
        lista += "wayland;";
    return lista + fallback;
}

EscolhaJanela EscolheJanela(const AmbienteDisplay& a)
{
    const QByteArray plataforma = PlataformaQt(a);
    // Qt's own choice: PlataformaQt listed only the servers that answered.
    if (a.plataforma.isEmpty())
        return {!plataforma.startsWith("offscreen"), plataforma};
    // The first name that decides wins; a name whose server does not answer passes the turn to the
    // next one.
    for (const QString& nome : a.plataforma.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (nome == QStringLiteral("offscreen") || nome == QStringLiteral("minimal"))
            return {false, plataforma};
        if (nome == QStringLiteral("xcb")) {
            if (!a.x11.isEmpty() && X11Responde(a.x11, a.esperaMs))
                return {true, plataforma};
        } else if (nome.startsWith(QStringLiteral("wayland"))) {
            if (WaylandResponde(a.wayland, a.runtime))
                return {true, plataforma};
        } else {
            return {true, plataforma};
        }
    }
    // No name decided, as when every probed server was silent: no window, though plataforma still
    // carries the list.
    return {false, plataforma};
}

#endif
