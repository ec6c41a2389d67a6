// Logon tokens and per-thread impersonation.
#include <optional>
#include <string>

#include "platform/linux/HandleTable.h"
#include "platform/linux/Identity.h"
#include "platform/linux/Win32Calls.h"

namespace tollmere::platform {
namespace {

// A logon token carries the account from LogonUserA and is the only kind ImpersonateLoggedOnUser
// accepts; a process token carries none.
enum class HandleKind { LogonToken, ProcessToken };

struct HandleObject {
    HandleKind kind;
    Account account; // for logon tokens
};

HandleTable<HandleObject>& handles()
{
    // Ids start at 0x1000 and step by 4, so none equals the odd all-ones value GetCurrentProcess
    // returns.
    static auto* table = new HandleTable<HandleObject>(0x1000); // outlives workers still running at exit
    return *table;
}

// Per thread: impersonating on one worker leaves every other thread acting as the user's own
// identity.
thread_local std::optional<Account> t_impersonated;

HANDLE addHandle(HandleObject object)
{
    return reinterpret_cast<HANDLE>(handles().add(std::move(object)));
}

std::optional<HandleObject> findHandle(HANDLE handle)
{
    return handles().find(reinterpret_cast<ULONG_PTR>(handle));
}

// Rejects any control byte below 32, newline and tab included; bytes from 128 up pass because of
// the unsigned cast.
bool validAccountText(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) < 32)
            return false;
    return true;
}

} // namespace

std::optional<Account> impersonatedAccount()
{
    return t_impersonated;
}

bool isProcessToken(HANDLE handle)
{
    const auto object = findHandle(handle);
    return object && object->kind == HandleKind::ProcessToken;
}

HANDLE addProcessToken()
{
    return addHandle({HandleKind::ProcessToken, {}});
}

} // namespace tollmere::platform

using namespace tollmere::platform;

BOOL CloseHandle(HANDLE hObject)
{
    // The entry is removed, so a second close of the same handle, or closing the process pseudo
    // handle, fails with ERROR_INVALID_HANDLE.
    if (!handles().take(reinterpret_cast<ULONG_PTR>(hObject))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HANDLE GetCurrentProcess()
{
    return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(-1));
}

BOOL LogonUserA(LPCSTR lpszUsername,
                LPCSTR lpszDomain,
                LPCSTR lpszPassword,
                DWORD dwLogonType,
                DWORD dwLogonProvider,
                PHANDLE phToken)
{
    if (phToken == nullptr || lpszUsername == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phToken = nullptr;
    // Only the logon that keeps the local identity and lends the account to outgoing
    // connections can be given here; its password is checked by the target, later.
    if (dwLogonType != LOGON32_LOGON_NEW_CREDENTIALS
        || (dwLogonProvider != LOGON32_PROVIDER_WINNT50 && dwLogonProvider != 0)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const char* domain = lpszDomain != nullptr ? lpszDomain : "";
    const char* password = lpszPassword != nullptr ? lpszPassword : "";
    // An empty or control-bearing name or domain fails, while the password is accepted unchecked.
    if (*lpszUsername == '\0' || !validAccountText(lpszUsername) || !validAccountText(domain)) {
        SetLastError(ERROR_LOGON_FAILURE);
        return FALSE;
    }
    // A user principal name (name@dns.domain) carries its own domain.
    const std::string name = lpszUsername;
    const auto at = name.rfind('@');
    if (at != std::string::npos && at > 0 && at + 1 < name.size()) {
        *phToken = addHandle({HandleKind::LogonToken, Account(name.substr(0, at), name.substr(at + 1), password)});
        return TRUE;
    }
    *phToken = addHandle({HandleKind::LogonToken, Account(lpszUsername, domain, password)});
    return TRUE;
}

BOOL ImpersonateLoggedOnUser(HANDLE hToken)
{
    const auto object = findHandle(hToken);
    if (!object || object->kind != HandleKind::LogonToken) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The account is copied, so closing the token afterwards leaves this thread impersonating.
    t_impersonated = object->account;
    return TRUE;
}

BOOL RevertToSelf()
{
    // Succeeds even when the thread impersonates nobody.
    t_impersonated.reset();
    return TRUE;
}
