// Authenticated connections to a computer's IPC$ share, recorded per host so that
// later connections to that host act as the same account, as Windows reuses the session.
#include <strings.h>

#include <string>

#include "platform/linux/RemoteTarget.h"
#include "platform/linux/Win32Calls.h"
#include "rpc/client/WinregConnection.h"

namespace {

DWORD fail(DWORD code)
{
    SetLastError(code);
    return code;
}

} // namespace

using namespace tollmere::platform;
using namespace tollmere;

DWORD WNetAddConnection2A(LPNETRESOURCEA lpNetResource, LPCSTR lpPassword, LPCSTR lpUserName, DWORD /*dwFlags*/)
{
    if (lpNetResource == nullptr || lpNetResource->lpRemoteName == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    if (lpNetResource->lpLocalName != nullptr && *lpNetResource->lpLocalName != '\0')
        return fail(ERROR_BAD_DEVICE);

    // \\HOST\share: only the IPC$ share is of use here.
    const std::string remote = lpNetResource->lpRemoteName;
    if (!remote.starts_with("\\\\"))
        return fail(ERROR_BAD_NET_NAME);
    const auto slash = remote.find('\\', 2);
    if (slash == std::string::npos)
        return fail(ERROR_BAD_NET_NAME);
    const std::string host = remote.substr(2, slash - 2);
    const std::string share = remote.substr(slash + 1);
    if (host.empty())
        return fail(ERROR_BAD_NETPATH);
    if (share.size() != 4 || strncasecmp(share.c_str(), "ipc$", 4) != 0)
        return fail(ERROR_BAD_NET_NAME);

    // "DOMAIN\user", or a bare user name for an account of the target itself.
    Account account;
    const std::string userName = lpUserName != nullptr ? lpUserName : "";
    if (const auto sep = userName.find('\\'); sep != std::string::npos) {
        account.domain = userName.substr(0, sep);
        account.user = userName.substr(sep + 1);
    } else {
        account.user = userName;
    }
    account.password.assign(lpPassword != nullptr ? lpPassword : "");

    const DWORD code = rpc::connectIpc(host, toCredentials(account), connectOptions());
    if (code != ERROR_SUCCESS)
        return fail(code);
    recordConnection(host, account);
    return ERROR_SUCCESS;
}

DWORD WNetCancelConnection2A(LPCSTR lpName, DWORD /*dwFlags*/, BOOL /*fForce*/)
{
    const std::string remote = lpName != nullptr ? lpName : "";
    const auto slash = remote.find('\\', 2);
    if (!remote.starts_with("\\\\") || slash == std::string::npos)
        return fail(2250);
    const std::string host = remote.substr(2, slash - 2);
    if (!recordedAccount(host))
        return fail(2250);
    forgetConnection(host);
    return ERROR_SUCCESS;
}
