#include <cstdio>
#include <cstdlib>
#include <iostream>

#ifdef __linux__
#include <sys/prctl.h>
#include <sys/resource.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#else
#include <io.h>
#endif

#include "cli/CliCommand.h"
#include "cli/PasswordInput.h"

#ifdef __linux__
namespace {

// A lazily bound call saves the vector registers, which may still hold the password just
// copied, onto a stack that nothing wipes: every library binds its symbols at start instead.
void bindSymbolsAtStart(char** argv)
{
    if (std::getenv("LD_BIND_NOW") != nullptr)
        return;
    setenv("LD_BIND_NOW", "1", 1);
    execv("/proc/self/exe", argv);
    unsetenv("LD_BIND_NOW"); // no /proc: go on, bound lazily
}

} // namespace
#endif

int main(int argc, char** argv)
{
#ifdef __linux__
    bindSymbolsAtStart(argv);
    // The password must not end up in a core file or in reach of another process's ptrace.
    const rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
#ifndef _WIN32
    const bool terminal = isatty(STDIN_FILENO) != 0;
    const bool errTerminal = isatty(STDERR_FILENO) != 0;
    tollmere::cli::UnbufferedInput input(STDIN_FILENO);
#else
    const bool terminal = _isatty(_fileno(stdin)) != 0;
    const bool errTerminal = _isatty(_fileno(stderr)) != 0;
    tollmere::cli::UnbufferedInput input(_fileno(stdin));
#endif
    std::istream in(&input);
    const int code = tollmere::cli::runCli(args, in, std::cout, std::cerr, terminal, errTerminal);
    std::cout.flush();
    std::cerr.flush();
    // A worker stuck on the network past the wait is not waited for longer: the outcome
    // has been printed, so end without running exit handlers under it.
    if (tollmere::cli::workerStillRunning())
        std::_Exit(code);
    return code;
}
