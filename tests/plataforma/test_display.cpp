// Whether a window system is there, decided before Qt loads its platform: by
// what really accepts a connection, not by what the environment names.
#include "apoio/Arquivos.h"
#include "apoio/Soquetes.h"
#include "plataforma/Display.h"

#include <gtest/gtest.h>

namespace {

// Checks each environment against the platform string PlataformaQt returns, where a platform
// counts only if something actually accepts a connection, and every answer ends in the offscreen
// fallback.
TEST(Display, PlataformaPeloQueRespondeDeFato)
{
    QTemporaryDir dir;
    // The case strings take the display number from numero(), so the test works with whatever
    // number the listener actually got.
    const auto local = OuvinteFalso::X11Local(700);
    const auto tcp = OuvinteFalso::X11Tcp(720);
    const QString runtime = PastaTeste(dir, QStringLiteral("run"));
    // The socket file is the only Wayland endpoint here; cases name it either as "wayland-7"
    // resolved inside runtime, or by its full path.
    const auto wayland = OuvinteFalso::Arquivo(runtime + QStringLiteral("/wayland-7"));
    // Without all three listeners, every "xcb" and "wayland" expectation would fail for a reason
    // unrelated to the probing code.
    ASSERT_TRUE(local->ok() && tcp->ok() && wayland->ok());
    // A display number nothing answers on, for the cases where DISPLAY names a server that isn't
    // there; a negative value means none was found.
    const int livre = DisplayLivre(740);
    ASSERT_GE(livre, 0);
    // For example, ":N" with no listener on N must give plain "offscreen", exactly like an empty
    // environment.
    const QString semServidor = QStringLiteral(":%1").arg(livre);
    const QString comLocal = QStringLiteral(":%1").arg(local->numero());

    // The name travels with each case so a failing expectation reports which environment it was.
    const struct {
        const char* nome;
        AmbienteDisplay ambiente;
        QByteArray plataforma;
    } casos[] = {
        {"nada", {}, "offscreen"},
        {"display sem servidor", {.x11 = semServidor}, "offscreen"},
        {"display sem servidor, com tela", {.x11 = semServidor + QStringLiteral(".0")}, "offscreen"},
        {"tcp sem servidor", {.x11 = QStringLiteral("localhost:%1").arg(livre)}, "offscreen"},
        {"display local", {.x11 = comLocal}, "xcb;offscreen"},
        {"display local com tela", {.x11 = comLocal + QStringLiteral(".0")}, "xcb;offscreen"},
        {"display unix:", {.x11 = QStringLiteral("unix") + comLocal}, "xcb;offscreen"},
        {"display tcp", {.x11 = QStringLiteral("localhost:%1").arg(tcp->numero())}, "xcb;offscreen"},
        {"display tcp por endereço", {.x11 = QStringLiteral("127.0.0.1:%1.0").arg(tcp->numero())}, "xcb;offscreen"},
        {"display malformado", {.x11 = QStringLiteral("localhost")}, "offscreen"},
        {"display sem número", {.x11 = QStringLiteral(":x")}, "offscreen"},
        {"wayland", {.wayland = QStringLiteral("wayland-7"), .runtime = runtime}, "wayland;offscreen"},
        {"wayland por caminho", {.wayland = runtime + QStringLiteral("/wayland-7")}, "wayland;offscreen"},
        {"wayland ausente", {.wayland = QStringLiteral("wayland-8"), .runtime = runtime}, "offscreen"},
        {"wayland sem pasta", {.wayland = QStringLiteral("wayland-7")}, "offscreen"},
        {"os dois", {.x11 = comLocal, .wayland = QStringLiteral("wayland-7"), .runtime = runtime}, "xcb;wayland;offscreen"},
        {"x antigo, wayland vivo", {.x11 = semServidor, .wayland = QStringLiteral("wayland-7"), .runtime = runtime}, "wayland;offscreen"},
        // A choice made explicitly stands, with the fallback behind it.
        {"escolhido offscreen", {.plataforma = QStringLiteral("offscreen"), .x11 = comLocal}, "offscreen"},
        {"escolhido xcb", {.plataforma = QStringLiteral("xcb"), .x11 = semServidor}, "xcb;offscreen"},
        {"escolhido com fallback", {.plataforma = QStringLiteral("xcb;offscreen")}, "xcb;offscreen"},
    };
    // EXPECT rather than ASSERT, so a run reports every mismatching case, not just the first.
    for (const auto& c : casos)
        EXPECT_EQ(PlataformaQt(c.ambiente), c.plataforma) << c.nome;
}

// Window or not, decided once before any application exists. Qt told to use X
// (QT_QPA_PLATFORM=xcb) with no X server to reach is no window: the program must
// not build a widget application that would only fall back to offscreen.
TEST(Display, JanelaSoOndeUmServidorResponde)
{
    // The same setup as the platform test, without the TCP listener, since these cases only need a
    // local X display and a Wayland socket.
    QTemporaryDir dir;
    const auto local = OuvinteFalso::X11Local(700);
    const QString runtime = PastaTeste(dir, QStringLiteral("run"));
    const auto wayland = OuvinteFalso::Arquivo(runtime + QStringLiteral("/wayland-7"));
    ASSERT_TRUE(local->ok() && wayland->ok());
    const int livre = DisplayLivre(740);
    ASSERT_GE(livre, 0);
    const QString semServidor = QStringLiteral(":%1").arg(livre);
    const QString comLocal = QStringLiteral(":%1").arg(local->numero());
    // Reused by several cases where Qt is told to use X, with and without a live display.
    const QString xcb = QStringLiteral("xcb");

    // Each case gives the expected window decision, not a platform string; false means the program
    // must stay offscreen.
    const struct {
        const char* nome;
        AmbienteDisplay ambiente;
        bool janela;
    } casos[] = {
        {"nada", {}, false},
        {"display sem servidor", {.x11 = semServidor}, false},
        {"display local", {.x11 = comLocal}, true},
        {"wayland", {.wayland = QStringLiteral("wayland-7"), .runtime = runtime}, true},
        {"xcb sem DISPLAY", {.plataforma = xcb}, false},
        {"xcb com display sem servidor", {.plataforma = xcb, .x11 = semServidor}, false},
        {"xcb com fallback, sem DISPLAY", {.plataforma = QStringLiteral("xcb;offscreen")}, false},
        {"xcb com display local", {.plataforma = xcb, .x11 = comLocal}, true},
        {"offscreen com display local", {.plataforma = QStringLiteral("offscreen"), .x11 = comLocal}, false},
        {"minimal", {.plataforma = QStringLiteral("minimal"), .x11 = comLocal}, false},
        {"xcb ausente, wayland vivo", {.plataforma = QStringLiteral("xcb;wayland"), .wayland = QStringLiteral("wayland-7"), .runtime = runtime}, true},
        {"wayland ausente", {.plataforma = QStringLiteral("wayland"), .runtime = runtime}, false},
        // Nothing to probe: the choice is trusted.
        {"eglfs", {.plataforma = QStringLiteral("eglfs")}, true},
    };
    // EscolheJanela is called once per environment and is checked on both its decision and its
    // platform.
    for (const auto& c : casos) {
        const EscolhaJanela escolha = EscolheJanela(c.ambiente);
        // A platform that is named but not reachable, as in "xcb sem DISPLAY", must give false
        // here even though PlataformaQt still reports "xcb;offscreen".
        EXPECT_EQ(escolha.janela, c.janela) << c.nome;
        // The platform a window is opened on is the one PlataformaQt tells.
        EXPECT_EQ(escolha.plataforma, PlataformaQt(c.ambiente)) << c.nome;
    }
}

}
