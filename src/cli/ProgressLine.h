#pragma once
#include <chrono>
#include <cstddef>
#include <ostream>

namespace tollmere::cli {

// A line on a terminal that shows how far a run is, redrawn in place at most ten
// times a second; cleared before other output so the two never mix.
class ProgressLine
{
public:
    ProgressLine(std::ostream& Terminal, bool Enabled, std::size_t Total);

    void Update(std::size_t Done, std::size_t Failed, std::size_t InFlight, bool Force = false);
    void Clear();

private:
    std::ostream& m_terminal;
    bool m_enabled;
    bool m_shown = false;
    std::size_t m_total;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_drawn;
};

} // namespace tollmere::cli
