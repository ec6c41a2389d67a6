/*
 * Sends a shutdown or restart request to a remote machine after enabling the shutdown privilege in
 * this process's token. Any failure's last-error code is folded into the caller's categories. Each
 * failing step returns at once through ShutdownErrorCode, which has to run straight after the
 * failing call so that GetLastError still holds that call's code.
 */
#include "engine/RemoteRebootUnit.h"

#include "platform/Handles.h"
#include "platform/Win32.h"

namespace tollmere::engine {

std::int32_t ShutdownErrorCode()
{
    const DWORD code = GetLastError();
    // Access and account-related codes become -1 and the listed network codes become -2; every
    // other code passes through unchanged.
    if (code == 5 || code == 1265 || code == 1327 || (code >= 1300 && code <= 1399))
        return -1;
    if (code >= 50 && code <= 59)
        return -2;
    return static_cast<std::int32_t>(code);
}

std::int32_t RemoteReboot(const std::string& Machine,
                          bool ShutdownOnly,
                          bool Force,
                          std::uint32_t Reason,
                          InitiateShutdownCall initiate)
{
    platform::UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, token.receive()))
        return ShutdownErrorCode();

    TOKEN_PRIVILEGES privileges {};
    if (!LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid))
        return ShutdownErrorCode();
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    DWORD returnLength = 0;
    // Succeeding without assigning the privilege is fine: the target decides.
    if (!AdjustTokenPrivileges(token.get(), FALSE, &privileges, 16, nullptr, &returnLength))
        return ShutdownErrorCode();

    // An all-ones Reason is replaced by a fixed default reason code.
    if (Reason == 0xFFFFFFFFu)
        Reason = 0x80040001u;

    // Copies are made because the call takes non-const character pointers.
    std::string machine = Machine;
    std::string message;
    // The fifth argument asks for a restart after the shutdown; ShutdownOnly turns it off.
    if (!initiate(machine.data(), message.data(), 0, Force ? TRUE : FALSE, ShutdownOnly ? FALSE : TRUE, Reason))
        return ShutdownErrorCode();
    return 0;
}

} // namespace tollmere::engine
