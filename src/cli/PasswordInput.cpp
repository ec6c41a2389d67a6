#include "cli/PasswordInput.h"

#include <array>
#include <cerrno>
#include <csignal>

#ifndef _WIN32
#include <termios.h>
#include <unistd.h>
#else
#include <io.h>
#include <windows.h>
#endif

namespace tollmere::cli {
namespace {

#ifndef _WIN32
// What a signal handler needs to put the echo back: set before the handlers are.
termios g_savedTerminal {};
constexpr std::array kEndingSignals {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restoreEchoAndEnd(int signal)
{
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    // The default action then ends the process as the signal would have.
    std::signal(signal, SIG_DFL);
    raise(signal);
}
#endif

// Turns terminal echo off for its lifetime, also when a signal ends the process.
class EchoOff
{
public:
    EchoOff()
    {
#ifndef _WIN32
        if (tcgetattr(STDIN_FILENO, &g_savedTerminal) == 0) {
            struct sigaction action {
            };
            action.sa_handler = restoreEchoAndEnd;
            sigemptyset(&action.sa_mask);
            for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
                sigaction(kEndingSignals[i], &action, &m_previous[i]);
            termios quiet = g_savedTerminal;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
            m_handlers = true;
        }
#else
        m_input = GetStdHandle(STD_INPUT_HANDLE);
        if (GetConsoleMode(m_input, &m_saved))
            m_active = SetConsoleMode(m_input, m_saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
#endif
    }
    ~EchoOff()
    {
#ifndef _WIN32
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
        if (m_handlers)
            for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
                sigaction(kEndingSignals[i], &m_previous[i], nullptr);
#else
        if (m_active)
            SetConsoleMode(m_input, m_saved);
#endif
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
#ifndef _WIN32
    std::array<struct sigaction, kEndingSignals.size()> m_previous {};
    bool m_handlers = false;
#else
    HANDLE m_input = nullptr;
    DWORD m_saved = 0;
#endif
    bool m_active = false;
};

// One line into a fixed buffer that is wiped when it goes.
PasswordRead readLine(std::istream& in, SecretString& password)
{
    std::array<char, kMaxPasswordBytes + 1> buffer {}; // one byte more, for a '\r' before the newline
    std::size_t size = 0;
    bool any = false;
    bool tooLong = false;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        any = true;
        if (c == '\n')
            break;
        if (size == buffer.size()) {
            tooLong = true; // stop here: an endless input has no line end to wait for
            break;
        }
        buffer[size++] = static_cast<char>(c);
    }
    if (size > 0 && buffer[size - 1] == '\r')
        --size;
    if (size > kMaxPasswordBytes)
        tooLong = true;
    PasswordRead result = !any ? PasswordRead::Missing : tooLong ? PasswordRead::TooLong : PasswordRead::Ok;
    if (result == PasswordRead::Ok)
        password.assign({buffer.data(), size});
    wipeMemory(buffer.data(), buffer.size());
    return result;
}

} // namespace

PasswordRead readPassword(std::istream& in, std::ostream& prompt, bool inputIsTerminal, SecretString& password)
{
    if (!inputIsTerminal)
        return readLine(in, password);
    // Echo goes off before the prompt shows: nothing typed after it is echoed.
    EchoOff echoOff;
    prompt << "Password: " << std::flush;
    const auto result = readLine(in, password);
    prompt << '\n';
    return result;
}

UnbufferedInput::int_type UnbufferedInput::underflow()
{
    for (;;) {
#ifndef _WIN32
        const auto got = ::read(m_fd, &m_byte, 1);
#else
        const auto got = ::_read(m_fd, &m_byte, 1);
#endif
        if (got == 1) {
            setg(&m_byte, &m_byte, &m_byte + 1);
            return traits_type::to_int_type(m_byte);
        }
        if (got < 0 && errno == EINTR)
            continue;
        return traits_type::eof();
    }
}

} // namespace tollmere::cli
