/*
 * Counts Ctrl-C presses in a process-wide atomic instead of letting the first one end the process.
 * catchInterrupts installs a console control handler on Windows and a SIGINT handler elsewhere,
 * and other code polls interruptCount(). On the third press either handler hands the event to the
 * default action, which ends the process.
 */
#include "cli/Interrupts.h"

#include <csignal>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tollmere::cli {
namespace {

std::atomic<int> g_interrupts {0};
static_assert(std::atomic<int>::is_always_lock_free, "counted from a signal handler");

constexpr int kEndingCount = 3;

#ifdef _WIN32
BOOL WINAPI onControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    // FALSE hands the event on to the default handler, which ends the process.
    return ++g_interrupts < kEndingCount ? TRUE : FALSE;
}
#else
extern "C" void onInterrupt(int signal)
{
    // The handler is reset to SIG_DFL before re-raising, so the raised signal ends the process
    // instead of counting again.
    if (++g_interrupts >= kEndingCount) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}
#endif

} // namespace

std::atomic<int>& interruptCount()
{
    return g_interrupts;
}

void catchInterrupts()
{
#ifdef _WIN32
    SetConsoleCtrlHandler(&onControl, TRUE);
#else
    struct sigaction action {
    };
    action.sa_handler = &onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
#endif
}

} // namespace tollmere::cli
