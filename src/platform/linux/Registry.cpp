// The remote registry calls, on the MS-RRP client. An HKEY is an entry of a table
// of open remote keys; each entry keeps its connection alive.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/linux/HandleTable.h"
#include "platform/linux/RemoteTarget.h"
#include "platform/linux/Win32Calls.h"
#include "rpc/client/WinregConnection.h"

namespace tollmere::platform {
namespace {

// A child key copies its parent's connection pointer, so closing the root key does not drop a
// connection that subkeys in the table still use.
struct RemoteKey {
    std::shared_ptr<rpc::WinregConnection> connection;
    rpc::RegKey key;
};

// HKEY values are the table's numeric handles cast to pointers, and the table is created once, on
// first use.
HandleTable<std::shared_ptr<RemoteKey>>& keyTable()
{
    static auto* table = new HandleTable<std::shared_ptr<RemoteKey>>(0x10000); // outlives workers still running at exit
    return *table;
}

HKEY addKey(std::shared_ptr<RemoteKey> key)
{
    return reinterpret_cast<HKEY>(keyTable().add(std::move(key)));
}

std::shared_ptr<RemoteKey> findKey(HKEY hKey)
{
    // An unknown or already closed handle yields a null pointer, which each caller turns into
    // ERROR_INVALID_HANDLE.
    return keyTable().find(reinterpret_cast<ULONG_PTR>(hKey)).value_or(nullptr);
}

} // namespace
} // namespace tollmere::platform

using namespace tollmere::platform;
using namespace tollmere;

// Opens HKEY_LOCAL_MACHINE of a remote host in three steps: connect, open the root over that
// connection, then register the root; any other predefined key is rejected, and *phkResult stays
// null on every failure.
LONG RegConnectRegistryA(LPCSTR lpMachineName, HKEY hKey, PHKEY phkResult)
{
    if (phkResult == nullptr)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (hKey != HKEY_LOCAL_MACHINE)
        return ERROR_INVALID_HANDLE;
    const std::string host = hostOfMachineName(lpMachineName);
    // This side has no registry of its own: an empty name names no reachable computer.
    if (host.empty())
        return ERROR_BAD_NETPATH;

    std::unique_ptr<rpc::WinregConnection> connection;
    // Any failure code from the client is returned as the function's result unchanged.
    DWORD code = rpc::WinregConnection::connect(host, credentialsFor(host), connectOptions(), connection);
    if (code != ERROR_SUCCESS)
        return static_cast<LONG>(code);

    // If opening the root fails, root is dropped on return and with it the only owner of the new
    // connection.
    auto root = std::make_shared<RemoteKey>();
    root->connection = std::move(connection);
    code = root->connection->openLocalMachine(root->key, MAXIMUM_ALLOWED);
    if (code != ERROR_SUCCESS)
        return static_cast<LONG>(code);
    *phkResult = addKey(std::move(root));
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY hKey,
                     LPCSTR lpSubKey,
                     DWORD /*Reserved*/,
                     LPSTR lpClass,
                     DWORD dwOptions,
                     REGSAM samDesired,
                     const SECURITY_ATTRIBUTES* lpSecurityAttributes,
                     PHKEY phkResult,
                     LPDWORD lpdwDisposition)
{
    // *phkResult is cleared right after the null check, so a caller never keeps a stale handle
    // after a later failure.
    if (phkResult == nullptr || lpSubKey == nullptr)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    // Only what this program asks for is offered: a plain non-volatile key.
    if (dwOptions != REG_OPTION_NON_VOLATILE || (lpClass != nullptr && *lpClass != '\0')
        || lpSecurityAttributes != nullptr)
        return ERROR_INVALID_PARAMETER;
    const auto parent = findKey(hKey);
    if (!parent)
        return ERROR_INVALID_HANDLE;

    // The child shares the parent's connection, which stays open as long as the child is in the
    // table, even if the parent key is closed first.
    auto child = std::make_shared<RemoteKey>();
    child->connection = parent->connection;
    uint32_t disposition = 0;
    const DWORD code = parent->connection->createKey(parent->key, lpSubKey, samDesired, child->key, &disposition);
    if (code != ERROR_SUCCESS)
        return static_cast<LONG>(code);
    // The disposition is written only on success, and only when the caller passed somewhere to put
    // it.
    if (lpdwDisposition != nullptr)
        *lpdwDisposition = disposition;
    *phkResult = addKey(std::move(child));
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult)
{
    if (phkResult == nullptr || lpSubKey == nullptr)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    const auto parent = findKey(hKey);
    if (!parent)
        return ERROR_INVALID_HANDLE;
    auto child = std::make_shared<RemoteKey>();
    child->connection = parent->connection;
    const DWORD code = parent->connection->openKey(parent->key, lpSubKey, samDesired, child->key);
    if (code != ERROR_SUCCESS)
        return static_cast<LONG>(code);
    *phkResult = addKey(std::move(child));
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    const auto key = findKey(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    // Null data is accepted only with a zero size, which gives an empty span; a null value name is
    // sent as the empty name, the key's default value.
    if (lpData == nullptr && cbData != 0)
        return ERROR_INVALID_PARAMETER;
    return static_cast<LONG>(key->connection->setValue(
        key->key, lpValueName != nullptr ? lpValueName : "", dwType, std::span<const uint8_t>(lpData, cbData)));
}

LONG RegQueryValueExA(HKEY hKey,
                      LPCSTR lpValueName,
                      LPDWORD lpReserved,
                      LPDWORD lpType,
                      LPBYTE lpData,
                      LPDWORD lpcbData)
{
    // A non-null lpReserved, or a data buffer with no size pointer, is rejected before any remote
    // call is made.
    if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr))
        return ERROR_INVALID_PARAMETER;
    const auto key = findKey(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    const DWORD code = key->connection->queryValue(key->key, lpValueName != nullptr ? lpValueName : "", type, data);
    if (code != ERROR_SUCCESS)
        return static_cast<LONG>(code);
    if (lpType != nullptr)
        *lpType = type;
    // Size protocol: *lpcbData receives the value's real size; with lpData null the call is only a
    // size query, and with a buffer that is too small nothing is copied. Example: a 12-byte value
    // with *lpcbData of 8 sets *lpcbData to 12 and returns ERROR_MORE_DATA.
    if (lpcbData != nullptr) {
        const DWORD offered = *lpcbData;
        *lpcbData = static_cast<DWORD>(data.size());
        if (lpData != nullptr) {
            if (data.size() > offered)
                return ERROR_MORE_DATA;
            std::copy(data.begin(), data.end(), lpData);
        }
    }
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey)
{
    // take removes the entry before the remote close, so a second close of the same handle gets
    // ERROR_INVALID_HANDLE even when the remote close failed; the connection is released once no
    // key in the table holds it.
    const auto key = keyTable().take(reinterpret_cast<ULONG_PTR>(hKey));
    if (!key)
        return ERROR_INVALID_HANDLE;
    return static_cast<LONG>((*key)->key.close());
}
