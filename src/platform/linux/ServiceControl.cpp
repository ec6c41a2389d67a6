// The service control calls, on the MS-SCMR client. An SC_HANDLE is an entry of a table
// of open remote handles; each entry keeps its connection alive.
#include <memory>
#include <string>

#include "platform/linux/HandleTable.h"
#include "platform/linux/RemoteTarget.h"
#include "platform/linux/Win32Calls.h"
#include "rpc/client/ServiceConnection.h"

namespace tollmere::platform {
namespace {

// One open remote handle, either the manager or a service; services opened from a manager share
// its connection, so that connection stays open until the last of them is closed.
struct RemoteService {
    std::shared_ptr<rpc::ServiceConnection> connection;
    rpc::ndr::ContextHandle handle;
};

// Created once and never freed; its numbers become the SC_HANDLE values.
HandleTable<std::shared_ptr<RemoteService>>& serviceTable()
{
    static auto* table = new HandleTable<std::shared_ptr<RemoteService>>(0x20000); // outlives workers at exit
    return *table;
}

SC_HANDLE addService(std::shared_ptr<RemoteService> service)
{
    return reinterpret_cast<SC_HANDLE>(serviceTable().add(std::move(service)));
}

// An unknown or closed handle gives a null pointer.
std::shared_ptr<RemoteService> findService(SC_HANDLE handle)
{
    return serviceTable().find(reinterpret_cast<ULONG_PTR>(handle)).value_or(nullptr);
}

// Sets the thread's last error and returns FALSE, the failure convention of these BOOL calls.
BOOL fail(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

} // namespace
} // namespace tollmere::platform

using namespace tollmere::platform;
using namespace tollmere;

// Connects to the remote host's service manager; a failure in either connecting or opening returns
// a null handle with the code in the last error. A null database name means the active database.
SC_HANDLE OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName, DWORD dwDesiredAccess)
{
    const std::string host = hostOfMachineName(lpMachineName);
    // Only the active database of another computer: this side has no service manager.
    if (host.empty() || (lpDatabaseName != nullptr && std::string(lpDatabaseName) != "ServicesActive")) {
        SetLastError(host.empty() ? ERROR_BAD_NETPATH : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::unique_ptr<rpc::ServiceConnection> connection;
    DWORD code = rpc::ServiceConnection::connect(host, credentialsFor(host), connectOptions(), connection);
    // manager is created before the connection is known to work so that openManager can fill its
    // handle; on failure it is discarded unused.
    auto manager = std::make_shared<RemoteService>();
    if (code == ERROR_SUCCESS)
        code = connection->openManager(dwDesiredAccess, manager->handle);
    if (code != ERROR_SUCCESS) {
        SetLastError(code);
        return nullptr;
    }
    // The connection is moved in only after openManager succeeded; on failure it is released when
    // connection goes out of scope.
    manager->connection = std::move(connection);
    return addService(std::move(manager));
}

SC_HANDLE OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, DWORD dwDesiredAccess)
{
    const auto manager = findService(hSCManager);
    // A bad manager handle is reported first; a null service name with a valid manager is
    // ERROR_INVALID_PARAMETER.
    if (!manager || lpServiceName == nullptr) {
        SetLastError(manager ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto service = std::make_shared<RemoteService>();
    service->connection = manager->connection;
    const DWORD code
        = manager->connection->openService(manager->handle, lpServiceName, dwDesiredAccess, service->handle);
    if (code != ERROR_SUCCESS) {
        SetLastError(code);
        return nullptr;
    }
    return addService(std::move(service));
}

BOOL QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus)
{
    const auto service = findService(hService);
    if (!service)
        return fail(ERROR_INVALID_HANDLE);
    if (lpServiceStatus == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    DWORD state = 0;
    // A nonzero code from the client is a failure. Only the current state is filled in, and every
    // other SERVICE_STATUS field is zero.
    if (const DWORD code = service->connection->queryStatus(service->handle, state))
        return fail(code);
    *lpServiceStatus = SERVICE_STATUS {};
    lpServiceStatus->dwCurrentState = state;
    return TRUE;
}

BOOL QueryServiceConfigA(SC_HANDLE hService,
                         LPQUERY_SERVICE_CONFIGA lpServiceConfig,
                         DWORD cbBufSize,
                         LPDWORD pcbBytesNeeded)
{
    const auto service = findService(hService);
    if (!service)
        return fail(ERROR_INVALID_HANDLE);
    if (pcbBytesNeeded == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    *pcbBytesNeeded = sizeof(QUERY_SERVICE_CONFIGA);
    if (lpServiceConfig == nullptr || cbBufSize < sizeof(QUERY_SERVICE_CONFIGA))
        return fail(ERROR_INSUFFICIENT_BUFFER);
    DWORD startType = 0;
    if (const DWORD code = service->connection->queryStartType(service->handle, startType))
        return fail(code);
    *lpServiceConfig = QUERY_SERVICE_CONFIGA {};
    lpServiceConfig->dwStartType = startType;
    return TRUE;
}

BOOL ChangeServiceConfigA(SC_HANDLE hService,
                          DWORD dwServiceType,
                          DWORD dwStartType,
                          DWORD dwErrorControl,
                          LPCSTR lpBinaryPathName,
                          LPCSTR lpLoadOrderGroup,
                          LPDWORD lpdwTagId,
                          LPCSTR lpDependencies,
                          LPCSTR lpServiceStartName,
                          LPCSTR lpPassword,
                          LPCSTR lpDisplayName)
{
    const auto service = findService(hService);
    if (!service)
        return fail(ERROR_INVALID_HANDLE);
    // Only a start-type change is supported: every other argument must mean no change, and
    // dwStartType must itself be a real start type rather than SERVICE_NO_CHANGE.
    if (dwServiceType != SERVICE_NO_CHANGE || dwErrorControl != SERVICE_NO_CHANGE || dwStartType == SERVICE_NO_CHANGE
        || lpBinaryPathName != nullptr || lpLoadOrderGroup != nullptr || lpdwTagId != nullptr
        || lpDependencies != nullptr || lpServiceStartName != nullptr || lpPassword != nullptr
        || lpDisplayName != nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    if (const DWORD code = service->connection->changeStartType(service->handle, dwStartType))
        return fail(code);
    return TRUE;
}

BOOL StartServiceA(SC_HANDLE hService, DWORD dwNumServiceArgs, LPCSTR* /*lpServiceArgVectors*/)
{
    const auto service = findService(hService);
    if (!service)
        return fail(ERROR_INVALID_HANDLE);
    // Service arguments are not passed on, so any count above zero is rejected.
    if (dwNumServiceArgs != 0)
        return fail(ERROR_INVALID_PARAMETER);
    if (const DWORD code = service->connection->start(service->handle))
        return fail(code);
    return TRUE;
}

BOOL ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus)
{
    const auto service = findService(hService);
    if (!service)
        return fail(ERROR_INVALID_HANDLE);
    if (lpServiceStatus == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    DWORD state = 0;
    // The status is written even when the control fails, so the caller sees the state the client
    // reported alongside the error.
    const DWORD code = service->connection->control(service->handle, dwControl, state);
    *lpServiceStatus = SERVICE_STATUS {};
    lpServiceStatus->dwCurrentState = state;
    if (code != ERROR_SUCCESS)
        return fail(code);
    return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE hSCObject)
{
    // The handle leaves the table before the remote close, so it is invalid afterwards even if the
    // close fails; closing a manager while its services are open leaves their shared connection
    // alive.
    const auto service = serviceTable().take(reinterpret_cast<ULONG_PTR>(hSCObject));
    if (!service)
        return fail(ERROR_INVALID_HANDLE);
    if (const DWORD code = (*service)->connection->close((*service)->handle))
        return fail(code);
    return TRUE;
}
