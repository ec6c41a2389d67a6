// The provider walk: one provider, "Microsoft Windows Network", whose containers are
// the network's workgroups and domains, each of which holds its computers.
#include <strings.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/linux/BrowseHelper.h"
#include "platform/linux/EnumPacking.h"
#include "platform/linux/HandleTable.h"
#include "platform/linux/NetworkPresence.h"
#include "platform/linux/Win32Calls.h"

namespace {

using namespace tollmere::platform;
namespace wire = tollmere::browse::wire;

constexpr const char* kProvider = "Microsoft Windows Network";

DWORD fail(DWORD code)
{
    SetLastError(code);
    return code;
}

struct Enumeration {
    std::mutex mutex; // one caller at a time per handle, as on Windows
    std::vector<NetworkResource> resources;
    std::size_t next = 0;
};

HandleTable<std::shared_ptr<Enumeration>>& enumerations()
{
    // Outlives browse threads still running at exit.
    static auto* table = new HandleTable<std::shared_ptr<Enumeration>>(0x20000);
    return *table;
}

bool isProvider(const char* name)
{
    return name != nullptr && strcasecmp(name, kProvider) == 0;
}

// What lies below `container`, or the error that keeps the enumeration from opening.
DWORD listBelow(const NETRESOURCEA* container, std::vector<NetworkResource>& resources)
{
    if (container == nullptr) {
        if (!networkPresent())
            return ERROR_NO_NETWORK;
        resources.push_back({RESOURCEDISPLAYTYPE_NETWORK, RESOURCEUSAGE_CONTAINER, kProvider, "", kProvider});
        return NO_ERROR;
    }
    if (container->lpProvider != nullptr && !isProvider(container->lpProvider))
        return ERROR_BAD_PROVIDER;
    const std::string remote = container->lpRemoteName != nullptr ? container->lpRemoteName : "";

    wire::Request request;
    DWORD childType = RESOURCEDISPLAYTYPE_DOMAIN;
    if (container->dwDisplayType == RESOURCEDISPLAYTYPE_NETWORK || (remote.empty() && isProvider(container->lpProvider))
        || isProvider(remote.c_str())) {
        request.verb = wire::Request::Verb::Domains;
    } else if (container->dwDisplayType == RESOURCEDISPLAYTYPE_DOMAIN && !remote.empty()) {
        request.verb = wire::Request::Verb::Servers;
        request.domain = remote;
        childType = RESOURCEDISPLAYTYPE_SERVER;
    } else if (container->dwDisplayType == RESOURCEDISPLAYTYPE_SERVER) {
        return ERROR_NOT_SUPPORTED; // the shares of a computer are not listed here
    } else {
        return ERROR_NOT_CONTAINER;
    }
    if (!networkPresent())
        return ERROR_NO_NETWORK;

    const wire::Answer answer = askBrowseHelper(request);
    if (answer.status != NO_ERROR)
        return answer.status;
    for (const auto& entry : answer.entries) {
        // Computers are named as Windows names them: "\\NAME".
        std::string name = childType == RESOURCEDISPLAYTYPE_SERVER ? "\\\\" + entry.name : entry.name;
        resources.push_back({childType, RESOURCEUSAGE_CONTAINER, std::move(name), entry.comment, kProvider});
    }
    return NO_ERROR;
}

} // namespace

DWORD WNetOpenEnumA(DWORD dwScope, DWORD dwType, DWORD dwUsage, LPNETRESOURCEA lpNetResource, LPHANDLE lphEnum)
{
    if (lphEnum == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    *lphEnum = nullptr;
    // Connected and remembered resources (drive mappings) are not kept on Linux.
    if (dwScope != RESOURCE_GLOBALNET)
        return fail(ERROR_NOT_SUPPORTED);
    if (dwType != RESOURCETYPE_ANY && dwType != RESOURCETYPE_DISK && dwType != RESOURCETYPE_PRINT)
        return fail(ERROR_INVALID_PARAMETER);
    if ((dwUsage & ~RESOURCEUSAGE_ALL) != 0)
        return fail(ERROR_INVALID_PARAMETER);
    if (lpNetResource != nullptr && !(lpNetResource->dwUsage & RESOURCEUSAGE_CONTAINER))
        return fail(ERROR_NOT_CONTAINER);

    auto enumeration = std::make_shared<Enumeration>();
    if (const DWORD code = listBelow(lpNetResource, enumeration->resources); code != NO_ERROR)
        return fail(code);
    // Everything listed here is a container: asking for connectable resources only leaves nothing.
    if (dwUsage != 0 && !(dwUsage & RESOURCEUSAGE_CONTAINER))
        enumeration->resources.clear();
    *lphEnum = reinterpret_cast<HANDLE>(enumerations().add(std::move(enumeration)));
    return NO_ERROR;
}

DWORD WNetEnumResourceA(HANDLE hEnum, LPDWORD lpcCount, LPVOID lpBuffer, LPDWORD lpBufferSize)
{
    const auto enumeration = enumerations().find(reinterpret_cast<ULONG_PTR>(hEnum)).value_or(nullptr);
    if (!enumeration)
        return fail(ERROR_INVALID_HANDLE);
    if (lpcCount == nullptr || lpBufferSize == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(enumeration->mutex);
    const DWORD code = packResources(enumeration->resources, enumeration->next, *lpcCount, lpBuffer, *lpBufferSize);
    return code == NO_ERROR ? NO_ERROR : fail(code);
}

DWORD WNetCloseEnum(HANDLE hEnum)
{
    if (!enumerations().take(reinterpret_cast<ULONG_PTR>(hEnum)))
        return fail(ERROR_INVALID_HANDLE);
    return NO_ERROR;
}
