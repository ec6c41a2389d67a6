// The provider walk: one provider, "Microsoft Windows Network", whose containers are
// the network's workgroups and domains, each of which holds its computers.
#include <strings.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "BrowseHelper.h"
#include "EnumPacking.h"
#include "Win32Calls.h"

namespace {

using namespace tollmere::platform;
namespace wire = tollmere::browse::wire;

constexpr const char* kProvider = "Microsoft Windows Network";

DWORD fail(DWORD code) {
  SetLastError(code);
  return code;
}

struct Enumeration {
  std::mutex mutex;  // one caller at a time per handle, as on Windows
  std::vector<NetworkResource> resources;
  std::size_t next = 0;
};

class EnumerationTable {
 public:
  HANDLE add(std::shared_ptr<Enumeration> enumeration) {
    std::lock_guard lock(m_mutex);
    const ULONG_PTR id = m_next;
    m_next += 4;
    m_open.emplace(id, std::move(enumeration));
    return reinterpret_cast<HANDLE>(id);
  }
  std::shared_ptr<Enumeration> find(HANDLE handle) {
    std::lock_guard lock(m_mutex);
    const auto it = m_open.find(reinterpret_cast<ULONG_PTR>(handle));
    return it != m_open.end() ? it->second : nullptr;
  }
  bool remove(HANDLE handle) {
    std::lock_guard lock(m_mutex);
    return m_open.erase(reinterpret_cast<ULONG_PTR>(handle)) == 1;
  }

 private:
  std::mutex m_mutex;
  std::map<ULONG_PTR, std::shared_ptr<Enumeration>> m_open;
  ULONG_PTR m_next = 0x20000;
};

EnumerationTable& enumerations() {
  static auto* table = new EnumerationTable;  // outlives browse threads still running at exit
  return *table;
}

bool isProvider(const char* name) { return name != nullptr && strcasecmp(name, kProvider) == 0; }

// What lies below `container`, or the error that keeps the enumeration from opening.
DWORD listBelow(const NETRESOURCEA* container, std::vector<NetworkResource>& resources) {
  if (container == nullptr) {
    if (!networkPresent()) return ERROR_NO_NETWORK;
    resources.push_back({RESOURCEDISPLAYTYPE_NETWORK, RESOURCEUSAGE_CONTAINER, kProvider, "", kProvider});
    return NO_ERROR;
  }
  if (container->lpProvider != nullptr && !isProvider(container->lpProvider)) return ERROR_BAD_PROVIDER;
  const std::string remote = container->lpRemoteName != nullptr ? container->lpRemoteName : "";

  wire::Request request;
  DWORD childType = RESOURCEDISPLAYTYPE_DOMAIN;
  if (container->dwDisplayType == RESOURCEDISPLAYTYPE_NETWORK || (remote.empty() && isProvider(container->lpProvider)) ||
      isProvider(remote.c_str())) {
    request.verb = wire::Request::Verb::Domains;
  } else if (container->dwDisplayType == RESOURCEDISPLAYTYPE_DOMAIN && !remote.empty()) {
    request.verb = wire::Request::Verb::Servers;
    request.domain = remote;
    childType = RESOURCEDISPLAYTYPE_SERVER;
  } else if (container->dwDisplayType == RESOURCEDISPLAYTYPE_SERVER) {
    return ERROR_NOT_SUPPORTED;  // the shares of a computer are not listed here
  } else {
    return ERROR_NOT_CONTAINER;
  }
  if (!networkPresent()) return ERROR_NO_NETWORK;

  const wire::Answer answer = askBrowseHelper(request);
  if (answer.status != NO_ERROR) return answer.status;
  for (const auto& entry : answer.entries) {
    // Computers are named as Windows names them: "\\NAME".
    std::string name = childType == RESOURCEDISPLAYTYPE_SERVER ? "\\\\" + entry.name : entry.name;
    resources.push_back({childType, RESOURCEUSAGE_CONTAINER, std::move(name), entry.comment, kProvider});
  }
  return NO_ERROR;
}

}  // namespace

DWORD WNetOpenEnumA(DWORD dwScope, DWORD dwType, DWORD dwUsage, LPNETRESOURCEA lpNetResource, LPHANDLE lphEnum) {
  if (lphEnum == nullptr) return fail(ERROR_INVALID_PARAMETER);
  *lphEnum = nullptr;
  // Connected and remembered resources (drive mappings) are not kept on Linux.
  if (dwScope != RESOURCE_GLOBALNET) return fail(ERROR_NOT_SUPPORTED);
  if (dwType != RESOURCETYPE_ANY && dwType != RESOURCETYPE_DISK && dwType != RESOURCETYPE_PRINT)
    return fail(ERROR_INVALID_PARAMETER);
  if ((dwUsage & ~RESOURCEUSAGE_ALL) != 0) return fail(ERROR_INVALID_PARAMETER);
  if (lpNetResource != nullptr && !(lpNetResource->dwUsage & RESOURCEUSAGE_CONTAINER))
    return fail(ERROR_NOT_CONTAINER);

  auto enumeration = std::make_shared<Enumeration>();
  if (const DWORD code = listBelow(lpNetResource, enumeration->resources); code != NO_ERROR) return fail(code);
  // Everything listed here is a container: asking for connectable resources only leaves nothing.
  if (dwUsage != 0 && !(dwUsage & RESOURCEUSAGE_CONTAINER)) enumeration->resources.clear();
  *lphEnum = enumerations().add(std::move(enumeration));
  return NO_ERROR;
}

DWORD WNetEnumResourceA(HANDLE hEnum, LPDWORD lpcCount, LPVOID lpBuffer, LPDWORD lpBufferSize) {
  const auto enumeration = enumerations().find(hEnum);
  if (!enumeration) return fail(ERROR_INVALID_HANDLE);
  if (lpcCount == nullptr || lpBufferSize == nullptr) return fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(enumeration->mutex);
  const DWORD code = packResources(enumeration->resources, enumeration->next, *lpcCount, lpBuffer, *lpBufferSize);
  return code == NO_ERROR ? NO_ERROR : fail(code);
}

DWORD WNetCloseEnum(HANDLE hEnum) {
  if (!enumerations().remove(hEnum)) return fail(ERROR_INVALID_HANDLE);
  return NO_ERROR;
}
