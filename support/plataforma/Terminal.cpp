/*
 * Reads a line or a whole value from standard input, with a scoped object turning the terminal's
 * echo off for a password and putting the earlier mode back. On POSIX a global copy of the earlier
 * settings lets an ending signal's handler restore the terminal and end the program as that signal
 * would. LeValorDaEntrada reads a line at a terminal and a bounded block otherwise.
 */
#include "plataforma/Terminal.h"

#include "plataforma/ErroPadrao.h"

#include <QtGlobal>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN

// The console's echo off for the object's lifetime; the console gets its own
// mode back from the shell when the program ends.
class EcoDesligado {
public:
    EcoDesligado() : entrada_(GetStdHandle(STD_INPUT_HANDLE))
    {
        // Echo goes off only when the current mode could be read; ativo_ records this, so the
        // destructor restores only what was changed.
        ativo_ = GetConsoleMode(entrada_, &antes_) && SetConsoleMode(entrada_, antes_ & ~DWORD(ENABLE_ECHO_INPUT));
    }
    ~EcoDesligado()
    {
        if (ativo_)
            SetConsoleMode(entrada_, antes_);
    }
    EcoDesligado(const EcoDesligado&) = delete;
    EcoDesligado& operator=(const EcoDesligado&) = delete;
    bool ativo() const { return ativo_; }

private:
    HANDLE entrada_;
    DWORD antes_ = 0;
    bool ativo_ = false;
};

#else

// The terminal as it was before the echo went off, put back by a signal that
// ends the program while it waits for the password (Ctrl-C).
termios terminalAntes{};

// Restores the terminal, resets the default action and raises the signal again, so the program
// still ends the way that signal ends it.
void RestauraTerminal(int sinal)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &terminalAntes);
    std::signal(sinal, SIG_DFL);
    std::raise(sinal);
}

constexpr int SinaisQueEncerram[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal's echo off for the object's lifetime.
class EcoDesligado {
public:
    EcoDesligado()
    {
        ativo_ = tcgetattr(STDIN_FILENO, &antes_) == 0;
        if (!ativo_)
            return;
        // Copied into the global before the handlers go in, so a signal arriving after them finds
        // the mode to restore.
        terminalAntes = antes_;
        for (int sinal : SinaisQueEncerram)
            std::signal(sinal, RestauraTerminal);
        termios sem = antes_;
        sem.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &sem);
    }
    ~EcoDesligado()
    {
        if (!ativo_)
            return;
        tcsetattr(STDIN_FILENO, TCSANOW, &antes_);
        for (int sinal : SinaisQueEncerram)
            std::signal(sinal, SIG_DFL);
    }
    EcoDesligado(const EcoDesligado&) = delete;
    EcoDesligado& operator=(const EcoDesligado&) = delete;
    bool ativo() const { return ativo_; }

private:
    termios antes_{};
    bool ativo_ = false;
};

#endif

}  // namespace

bool EntradaEhTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) == 1;
#endif
}

std::optional<QByteArray> LeLinhaDaEntrada(const QString& pergunta, bool semEco)
{
    const bool terminal = EntradaEhTerminal();
    std::string linha;
    bool lida = false;
    bool ecoDesligado = false;
    {
        std::optional<EcoDesligado> eco;
        if (semEco && terminal)
            eco.emplace();
        // Taken inside the block: eco is destroyed at its end, which turns the echo back on right
        // after the line is read.
        ecoDesligado = eco && eco->ativo();
        if (terminal)
            EscreveNoErroPadrao(pergunta);
        lida = static_cast<bool>(std::getline(std::cin, linha));
    }
    // The line end typed was not echoed either.
    if (ecoDesligado)
        EscreveNoErroPadrao(QStringLiteral("\n"));
    // A last line without a line end still counts as given; only end of input with nothing read
    // gives no value.
    if (!lida && linha.empty())
        return std::nullopt;
    QByteArray bytes = QByteArray::fromStdString(linha);
    // getline stops at LF and leaves the CR of a CR LF line end, dropped here.
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return bytes;
}

std::optional<QByteArray> LeValorDaEntrada(const QString& pergunta, bool semEco, qsizetype maximo)
{
    if (EntradaEhTerminal())
        return LeLinhaDaEntrada(pergunta, semEco);
    QByteArray bytes;
    char bloco[4096];
    while (bytes.size() < maximo) {
        // Each read asks for at most what is left below maximo, so no more than maximo bytes are
        // taken.
        const std::size_t lidos = std::fread(bloco, 1, std::size_t(std::min<qsizetype>(sizeof bloco, maximo - bytes.size())),
                                             stdin);
        if (lidos == 0)
            break;
        bytes.append(bloco, qsizetype(lidos));
    }
    if (bytes.isEmpty())
        return std::nullopt;
    // Only one final LF and then one CR go: "a\r\n" gives "a", "a\n\n" gives "a\n".
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return bytes;
}
