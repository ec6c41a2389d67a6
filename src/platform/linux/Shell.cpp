/*
 * Implements ShellExecuteA's open verb by starting an opener program with the target as its only
 * argument, optionally in a given working directory. The opener name is shared state, guarded by a
 * mutex because setShellOpener may change it while other threads start programs. Each started
 * child is reaped on a detached thread so that no zombie remains.
 */
#include "platform/linux/Shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <mutex>
#include <thread>

#include "platform/linux/Win32Calls.h"

extern char** environ;

namespace tollmere::platform {
namespace {

std::mutex g_openerMutex;
std::string& opener()
{
    // Allocated once and never destroyed, so it is still valid for calls made during program exit.
    static auto* program = new std::string("xdg-open");
    return *program;
}

bool isDirectory(const char* path)
{
    struct stat st {
    };
    // A null, empty, missing or non-directory path gives false, and the child then keeps this
    // process's working directory.
    return path != nullptr && *path != '\0' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void setShellOpener(std::string program)
{
    std::lock_guard lock(g_openerMutex);
    opener() = std::move(program);
}

} // namespace tollmere::platform

HINSTANCE ShellExecuteA(HWND /*hwnd*/,
                        LPCSTR lpOperation,
                        LPCSTR lpFile,
                        LPCSTR /*lpParameters*/,
                        LPCSTR lpDirectory,
                        int /*nShowCmd*/)
{
    // Results follow the ShellExecute convention of an HINSTANCE that carries a number.
    constexpr ULONG_PTR kFileNotFound = 2;
    constexpr ULONG_PTR kNoAssociation = 31;
    constexpr ULONG_PTR kStarted = 42; // anything above 32 means success
    auto result = [](ULONG_PTR code) { return reinterpret_cast<HINSTANCE>(code); };

    if (lpFile == nullptr || *lpFile == '\0')
        return result(kFileNotFound);
    // Only the null default verb and "open" are handled; any other verb reports no association.
    if (lpOperation != nullptr && std::strcmp(lpOperation, "open") != 0)
        return result(kNoAssociation);

    std::string program;
    {
        std::lock_guard lock(tollmere::platform::g_openerMutex);
        // Copied under the lock so the spawn uses one consistent name even if setShellOpener runs
        // meanwhile.
        program = tollmere::platform::opener();
    }
    std::string file = lpFile;
    char* argv[] = {program.data(), file.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (tollmere::platform::isDirectory(lpDirectory))
        posix_spawn_file_actions_addchdir_np(&actions, lpDirectory);
    pid_t pid = 0;
    // The target is one argument of its own: no shell ever sees it.
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // A spawn failure, such as the opener not being found on PATH, is reported as no association.
    if (rc != 0)
        return result(kNoAssociation);
    // The detached thread waits for this one child, so its exit status is collected and no zombie
    // stays behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return result(kStarted);
}
