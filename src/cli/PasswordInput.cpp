#include "PasswordInput.h"

#ifndef _WIN32
#include <termios.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

namespace tollmere::cli {
namespace {

// Turns terminal echo off for its lifetime.
class EchoOff {
 public:
  EchoOff() {
#ifndef _WIN32
    if (tcgetattr(STDIN_FILENO, &m_saved) == 0) {
      termios quiet = m_saved;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
#else
    m_input = GetStdHandle(STD_INPUT_HANDLE);
    if (GetConsoleMode(m_input, &m_saved))
      m_active = SetConsoleMode(m_input, m_saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
#endif
  }
  ~EchoOff() {
#ifndef _WIN32
    if (m_active) tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
#else
    if (m_active) SetConsoleMode(m_input, m_saved);
#endif
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
#ifndef _WIN32
  termios m_saved{};
#else
  HANDLE m_input = nullptr;
  DWORD m_saved = 0;
#endif
  bool m_active = false;
};

}  // namespace

bool readPassword(std::istream& in, std::ostream& prompt, bool inputIsTerminal, std::string& password) {
  bool ok = false;
  if (inputIsTerminal) {
    prompt << "Password: " << std::flush;
    EchoOff echoOff;
    ok = static_cast<bool>(std::getline(in, password));
    prompt << '\n';
  } else {
    ok = static_cast<bool>(std::getline(in, password));
  }
  if (ok && !password.empty() && password.back() == '\r') password.pop_back();
  return ok;
}

}  // namespace tollmere::cli
