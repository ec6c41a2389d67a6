/*
 * Draws one status line that overwrites itself on a terminal. Update redraws it at most every 100
 * ms unless forced, and Clear erases it. m_shown records whether a line is on screen, so Clear
 * does nothing when nothing was drawn.
 */
#include "cli/ProgressLine.h"

#include <cstdio>

namespace tollmere::cli {

ProgressLine::ProgressLine(std::ostream& Terminal, bool Enabled, std::size_t Total)
    : m_terminal(Terminal)
    , m_enabled(Enabled)
    , m_total(Total)
    , m_start(std::chrono::steady_clock::now())
{
}

void ProgressLine::Update(std::size_t Done, std::size_t Failed, std::size_t InFlight, bool Force)
{
    if (!m_enabled)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The first draw always happens because m_shown starts false; later ones within 100 ms of the
    // last are dropped unless forced.
    if (!Force && m_shown && now - m_drawn < std::chrono::milliseconds(100))
        return;
    m_drawn = now;
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    char line[128];
    // "\r" returns to column 0 and "\x1b[K" erases to the end of line, so a shorter line leaves no
    // trace of the longer one before it.
    std::snprintf(line,
                  sizeof line,
                  "\r%zu/%zu done, %zu failed, %zu in progress, %.1f s\x1b[K",
                  Done,
                  m_total,
                  Failed,
                  InFlight,
                  seconds);
    m_terminal << line << std::flush;
    m_shown = true;
}

void ProgressLine::Clear()
{
    if (!m_shown)
        return;
    m_terminal << "\r\x1b[K" << std::flush;
    m_shown = false;
}

} // namespace tollmere::cli
