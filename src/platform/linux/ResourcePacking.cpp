// WNetEnumResourceA's buffer: NETRESOURCEA records from the front, their strings
// from the back, so both fit in whatever size the caller gives.
#include <cstring>

#include "platform/linux/EnumPacking.h"

namespace tollmere::platform {
namespace {

// Counts the bytes a record's strings take, each with its terminating NUL; an empty comment takes
// none because it is stored as a null pointer. Example: a 10-character remote name, a 6-character
// provider and no comment need 11 + 7 = 18 bytes.
std::size_t stringBytes(const NetworkResource& resource)
{
    std::size_t bytes = resource.remoteName.size() + 1 + resource.provider.size() + 1;
    if (!resource.comment.empty())
        bytes += resource.comment.size() + 1;
    return bytes;
}

} // namespace

// Packs resources starting at index next; on return next points past the last packed one and count
// holds how many were packed, so repeated calls continue the enumeration.
DWORD packResources(const std::vector<NetworkResource>& resources,
                    std::size_t& next,
                    DWORD& count,
                    void* buffer,
                    DWORD& size)
{
    // count is the caller's maximum, and zero asks for nothing.
    if (count == 0 || (buffer == nullptr && size != 0))
        return ERROR_INVALID_PARAMETER;
    if (next >= resources.size()) {
        count = 0;
        return ERROR_NO_MORE_ITEMS;
    }
    auto* bytes = static_cast<char*>(buffer);
    std::size_t front = 0;   // end of the records
    std::size_t back = size; // start of the strings
    DWORD packed = 0;
    while (packed < count && next < resources.size()) {
        const NetworkResource& resource = resources[next];
        const std::size_t need = sizeof(NETRESOURCEA) + stringBytes(resource);
        // front and back never cross, so back - front is the free space left. If not even the
        // first record fits, size is set to what that record needs and ERROR_MORE_DATA asks for a
        // larger buffer; otherwise the records packed so far are returned.
        if (back - front < need) {
            if (packed == 0) {
                size = static_cast<DWORD>(need);
                return ERROR_MORE_DATA;
            }
            break;
        }
        const auto place = [&](const std::string& text) -> LPSTR {
            // Strings are placed from the back downward, so each new string sits below the ones
            // placed before it.
            back -= text.size() + 1;
            std::memcpy(bytes + back, text.c_str(), text.size() + 1);
            return bytes + back;
        };
        NETRESOURCEA record {};
        record.dwScope = RESOURCE_GLOBALNET;
        record.dwType = RESOURCETYPE_ANY;
        record.dwDisplayType = resource.displayType;
        record.dwUsage = resource.usage;
        record.lpLocalName = nullptr;
        record.lpRemoteName = place(resource.remoteName);
        record.lpComment = resource.comment.empty() ? nullptr : place(resource.comment);
        record.lpProvider = place(resource.provider);
        // The caller's buffer need not be aligned for the record.
        std::memcpy(bytes + front, &record, sizeof record);
        front += sizeof record;
        ++packed;
        ++next;
    }
    count = packed;
    return NO_ERROR;
}

} // namespace tollmere::platform
