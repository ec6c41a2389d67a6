#include "netbrowse/NetAPI.h"

#include <algorithm>
#include <array>

#include "netbrowse/AnsiText.h"

namespace tollmere::netbrowse {
namespace {

constexpr DWORD kBatchCount = 64;
constexpr DWORD kBatchBytes = 2048;
constexpr std::size_t kDomainUnits = 101; // 100 units and the terminating zero
constexpr std::uint32_t kWorkstation = 1;
constexpr std::uint32_t kDomainEnum = 0x80000000u;

// One 2,048-byte buffer of network-resource records, aligned for them.
struct alignas(NETRESOURCEA) ResourceBuffer {
    std::array<BYTE, kBatchBytes> bytes;
    const NETRESOURCEA* records() const { return reinterpret_cast<const NETRESOURCEA*>(bytes.data()); }
};

// Closes an enumeration that was opened, and only such.
class OpenEnumeration
{
public:
    OpenEnumeration(const NetCalls& calls, HANDLE handle)
        : m_calls(calls)
        , m_handle(handle)
    {
    }
    ~OpenEnumeration() { m_calls.closeEnum(m_handle); }
    OpenEnumeration(const OpenEnumeration&) = delete;
    OpenEnumeration& operator=(const OpenEnumeration&) = delete;
    HANDLE get() const { return m_handle; }

private:
    const NetCalls& m_calls;
    HANDLE m_handle;
};

// Releases what the browse list returned, whatever happens after.
class ReturnedBuffer
{
public:
    ReturnedBuffer(const NetCalls& calls, LPBYTE buffer)
        : m_calls(calls)
        , m_buffer(buffer)
    {
    }
    ~ReturnedBuffer()
    {
        if (m_buffer != nullptr)
            m_calls.bufferFree(m_buffer);
    }
    ReturnedBuffer(const ReturnedBuffer&) = delete;
    ReturnedBuffer& operator=(const ReturnedBuffer&) = delete;

private:
    const NetCalls& m_calls;
    LPBYTE m_buffer;
};

// Asks for the next batch: the count and the buffer's real size set afresh each time.
DWORD nextBatch(const NetCalls& calls, HANDLE handle, ResourceBuffer& buffer, DWORD& count)
{
    count = kBatchCount;
    DWORD size = kBatchBytes;
    return calls.enumResource(handle, &count, buffer.bytes.data(), &size);
}

void appendBelow(const NetCalls& calls, HANDLE handle, NameList& List)
{
    ResourceBuffer buffer;
    DWORD count = 0;
    while (nextBatch(calls, handle, buffer, count) == NO_ERROR) {
        for (DWORD i = 0; i < count; ++i) {
            const LPSTR remote = buffer.records()[i].lpRemoteName;
            std::string name = remote != nullptr ? remote : "";
            // Entries such as "\\SERVER" are not domains.
            if (name.find("\\\\") == std::string::npos)
                List.push_back(std::move(name));
        }
    }
}

} // namespace

bool EnumServers(NameList& List, const std::string& Domain, std::uint32_t ServerType, const NetCalls& calls)
{
    List.clear();
    std::array<WCHAR, kDomainUnits> domain {};
    LPCWSTR domainArgument = nullptr; // none: the workstation's own primary domain
    if (!Domain.empty()) {
        const auto wide = ansiToWide(Domain);
        if (!wide || wide->size() > kDomainUnits - 1)
            return false;
        std::copy(wide->begin(), wide->end(), domain.begin());
        domainArgument = domain.data();
    }

    LPBYTE buffer = nullptr;
    DWORD read = 0;
    DWORD total = 0;
    DWORD resume = 0;
    const NET_API_STATUS status = calls.serverEnum(
        nullptr, 101, &buffer, MAX_PREFERRED_LENGTH, &read, &total, ServerType, domainArgument, &resume);
    // Also after a failure: with more data, the call hands over a buffer too.
    const ReturnedBuffer release(calls, buffer);
    if (status != NERR_Success)
        return false;
    if (buffer == nullptr)
        return true;
    const auto* entries = reinterpret_cast<const SERVER_INFO_101*>(buffer);
    for (DWORD i = 0; i < read; ++i)
        List.push_back(wideToAnsi(entries[i].sv101_name));
    return true;
}

bool EnumComputers(const std::string& Domain, NameList& List, const NetCalls& calls)
{
    return EnumServers(List, Domain, kWorkstation, calls);
}

bool EnumDomains(NameList& List, const NetCalls& calls)
{
    HANDLE outerHandle = nullptr;
    if (calls.openEnum(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, nullptr, &outerHandle) != NO_ERROR)
        return EnumServers(List, "", kDomainEnum, calls);
    const OpenEnumeration outer(calls, outerHandle);

    ResourceBuffer buffer;
    DWORD count = 0;
    while (nextBatch(calls, outer.get(), buffer, count) == NO_ERROR) {
        for (DWORD i = 0; i < count; ++i) {
            // A copy: the callee may not write through our buffer, and Windows' prototype is not const.
            NETRESOURCEA provider = buffer.records()[i];
            if (!(provider.dwUsage & RESOURCEUSAGE_CONTAINER))
                continue;
            HANDLE innerHandle = nullptr;
            // A provider that cannot be opened ends this batch; the next batch goes on.
            if (calls.openEnum(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, &provider, &innerHandle) != NO_ERROR)
                break;
            const OpenEnumeration inner(calls, innerHandle);
            appendBelow(calls, inner.get(), List);
        }
    }
    return true;
}

} // namespace tollmere::netbrowse
