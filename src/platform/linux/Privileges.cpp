// Local privilege steps. There is no local shutdown right to hold on this side: the
// target checks its own remote-shutdown right when the request arrives.
#include <cstring>

#include "platform/linux/Win32Calls.h"

namespace tollmere::platform {
bool isProcessToken(HANDLE handle);
HANDLE addProcessToken();
} // namespace tollmere::platform

BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD /*DesiredAccess*/, PHANDLE TokenHandle)
{
    if (TokenHandle == nullptr || ProcessHandle != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *TokenHandle = tollmere::platform::addProcessToken();
    return TRUE;
}

BOOL LookupPrivilegeValueA(LPCSTR /*lpSystemName*/, LPCSTR lpName, PLUID lpLuid)
{
    struct Known {
        const char* name;
        DWORD value;
    };
    static constexpr Known known[] = {{"SeShutdownPrivilege", 19}, {"SeRemoteShutdownPrivilege", 24}};
    if (lpName == nullptr || lpLuid == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (const auto& k : known) {
        if (strcasecmp(k.name, lpName) == 0) {
            *lpLuid = LUID {k.value, 0};
            return TRUE;
        }
    }
    SetLastError(ERROR_NO_SUCH_PRIVILEGE);
    return FALSE;
}

BOOL AdjustTokenPrivileges(HANDLE TokenHandle,
                           BOOL /*DisableAllPrivileges*/,
                           PTOKEN_PRIVILEGES NewState,
                           DWORD /*BufferLength*/,
                           PTOKEN_PRIVILEGES /*PreviousState*/,
                           PDWORD ReturnLength)
{
    if (!tollmere::platform::isProcessToken(TokenHandle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (NewState == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (ReturnLength != nullptr)
        *ReturnLength = 0;
    SetLastError(ERROR_SUCCESS); // as Windows does when every privilege was assigned
    return TRUE;
}
