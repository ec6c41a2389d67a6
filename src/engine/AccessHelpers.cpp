/*
 * Windows helpers for reaching a remote computer under other credentials, turning system error
 * codes into text, and opening targets through the shell with a working directory taken from the
 * target. LogonToComputer tries a logon with impersonation first and falls back to
 * AddNetConnection on the target's IPC$.
 */
#include "engine/AccessHelpers.h"

#include <array>

#include "engine/Trim.h"

namespace tollmere::engine {

void LogonToComputer(const std::string& UserName,
                     const SecretString& Password,
                     const std::string& Domain,
                     const std::string& Computer,
                     HANDLE& Token)
{
    // A blank user name keeps the thread's own identity: nothing is tried and Token is left
    // untouched.
    const std::string user = Trim(UserName);
    if (user.empty())
        return;
    std::string domain = Trim(Domain);
    if (domain.empty())
        domain = Computer; // an account local to the target

    // With a new-credentials logon the thread keeps its local identity and uses these credentials
    // only for network access. Both calls must succeed; if impersonation fails, the fallback still
    // runs while Token holds the logon handle.
    if (LogonUserA(user.c_str(),
                   domain.c_str(),
                   Password.c_str(),
                   LOGON32_LOGON_NEW_CREDENTIALS,
                   LOGON32_PROVIDER_WINNT50,
                   &Token)
        && ImpersonateLoggedOnUser(Token)) {
        return;
    }
    // With user "admin", a blank domain and computer "PC1", this connects to \\PC1\ipc$ as
    // PC1\admin.
    const std::string account = domain.empty() ? user : domain + "\\" + user;
    const std::string remote = "\\\\" + Trim(Computer) + "\\ipc$";
    AddNetConnection("", remote, account, Password);
}

DWORD AddNetConnection(const std::string& LocalName,
                       const std::string& RemoteName,
                       const std::string& UserName,
                       const SecretString& Password)
{
    // Empty texts stay empty texts: an empty password means no password, not the default one.
    std::string local = LocalName;
    // These are copies because NETRESOURCEA takes non-const char pointers. The pointers are valid
    // only during the call below.
    std::string remote = RemoteName;
    NETRESOURCEA resource {};
    resource.dwType = RESOURCETYPE_ANY;
    // An empty local name connects without mapping a device.
    resource.lpLocalName = local.data();
    resource.lpRemoteName = remote.data();
    resource.lpProvider = nullptr;
    return WNetAddConnection2A(&resource, Password.c_str(), UserName.c_str(), 0);
}

std::string SystemErrorText(DWORD code)
{
    // The buffer is zero-filled, so it is terminated even if FormatMessageA writes nothing.
    std::array<char, 1024> buffer {};
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
    if (length == 0)
        return {};
    // Trimming drops the line break that system messages end with.
    return Trim(std::string_view(buffer.data()));
}

std::string LastErrorText()
{
    return SystemErrorText(GetLastError());
}

// Examples: "C:\Docs\a.txt" gives "C:\Docs", "C:\a.txt" gives "C:\", "\\srv\a" gives "\\srv", and
// "a.txt" gives an empty string.
std::string ShellDirectoryOf(const std::string& Target)
{
    const auto pos = Target.find_last_of("\\:");
    if (pos == std::string::npos)
        return {};
    std::string dir = Target.substr(0, pos + 1);
    // A backslash that follows a colon or another backslash is kept, so "C:\" stays the root
    // rather than becoming "C:".
    if (dir.size() > 1 && dir.back() == '\\') {
        const char before = dir[dir.size() - 2];
        if (before != ':' && before != '\\')
            dir.pop_back();
    }
    return dir;
}

namespace {
// Written and read on the main thread only.
HWND g_shellOwner = nullptr;
} // namespace

void SetShellOwner(HWND Owner)
{
    g_shellOwner = Owner;
}

void ShellOpen(const std::string& Target)
{
    if (Trim(Target).empty())
        return;
    const std::string dir = ShellDirectoryOf(Target);
    // 1 is SW_SHOWNORMAL.
    ShellExecuteA(g_shellOwner, "open", Target.c_str(), nullptr, dir.c_str(), 1);
}

} // namespace tollmere::engine
