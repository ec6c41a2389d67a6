// Remote restart requests.
#include <memory>
#include <string>

#include "platform/linux/RemoteTarget.h"
#include "platform/linux/Win32Calls.h"
#include "rpc/client/WinregConnection.h"

using namespace tollmere::platform;
using namespace tollmere;

// Sends a restart or shutdown request to a remote host, first over the registry connection and,
// when connecting there reports ERROR_BAD_NETPATH, over the separate shutdown call; any other
// connect error is returned unchanged. A null message is sent as empty.
BOOL InitiateSystemShutdownExA(LPSTR lpMachineName,
                               LPSTR lpMessage,
                               DWORD dwTimeout,
                               BOOL bForceAppsClosed,
                               BOOL bRebootAfterShutdown,
                               DWORD dwReason)
{
    const std::string host = hostOfMachineName(lpMachineName);
    // No local shutdown from here: this program only restarts other computers.
    if (host.empty()) {
        SetLastError(ERROR_BAD_NETPATH);
        return FALSE;
    }
    rpc::ShutdownRequest request;
    request.message = lpMessage != nullptr ? lpMessage : "";
    request.timeoutSeconds = dwTimeout;
    // A BOOL is true for any nonzero value, so each flag is compared with FALSE rather than with
    // TRUE.
    request.forceAppsClosed = bForceAppsClosed != FALSE;
    request.reboot = bRebootAfterShutdown != FALSE;
    request.reason = dwReason;
    std::unique_ptr<rpc::WinregConnection> connection;
    DWORD code = rpc::WinregConnection::connect(host, credentialsFor(host), connectOptions(), connection);
    if (code == ERROR_SUCCESS) {
        code = connection->initiateShutdown(request);
    } else if (code == ERROR_BAD_NETPATH) {
        // No registry pipe (its service stopped): the restart has a pipe of its own.
        code = rpc::requestShutdown(host, credentialsFor(host), connectOptions(), request);
    }
    if (code != ERROR_SUCCESS) {
        SetLastError(code);
        return FALSE;
    }
    return TRUE;
}
