// NetServerEnum's buffer: level-100 or level-101 records, then their UTF-16 strings,
// in one block that NetApiBufferFree releases.
#include <cstdlib>
#include <cstring>

#include "platform/linux/EnumPacking.h"

namespace tollmere::platform {
namespace {

// Any level other than 100 gets the level-101 size; packServers rejects other levels before
// calling this.
std::size_t recordSize(DWORD level)
{
    return level == 100 ? sizeof(SERVER_INFO_100) : sizeof(SERVER_INFO_101);
}

// Gives the byte size of a server's UTF-16 strings including terminators; level 101 adds the
// comment. Example: a 5-unit name and a 9-unit comment at level 101 give (6 + 10) * 2 = 32 bytes.
std::size_t stringsSize(const ServerEntry& server, DWORD level)
{
    std::size_t units = server.name.size() + 1;
    if (level == 101)
        units += server.comment.size() + 1;
    return units * sizeof(WCHAR);
}

} // namespace

NET_API_STATUS packServers(const std::vector<ServerEntry>& servers,
                           DWORD level,
                           DWORD prefmaxlen,
                           LPBYTE* bufptr,
                           DWORD& entriesread,
                           DWORD& totalentries)
{
    *bufptr = nullptr;
    entriesread = 0;
    // totalentries reports the number of servers whether or not all of them fit.
    totalentries = static_cast<DWORD>(servers.size());
    if (level != 100 && level != 101)
        return ERROR_INVALID_LEVEL;

    // As many entries as the preferred maximum holds; all of them for MAX_PREFERRED_LENGTH.
    std::size_t fitting = 0;
    std::size_t bytes = 0;
    for (const auto& server : servers) {
        const std::size_t need = recordSize(level) + stringsSize(server, level);
        // Entries are taken in order and counting stops at the first one that would pass
        // prefmaxlen, so a smaller entry later in the list is never packed in its place.
        if (prefmaxlen != MAX_PREFERRED_LENGTH && bytes + need > prefmaxlen)
            break;
        bytes += need;
        ++fitting;
    }
    // When nothing fits, *bufptr stays null and ERROR_MORE_DATA is returned with entriesread 0; an
    // empty server list gives NERR_Success and no buffer.
    const NET_API_STATUS status = fitting < servers.size() ? ERROR_MORE_DATA : NERR_Success;
    if (fitting == 0)
        return status;

    // Records first: the allocation is aligned for them, and WCHAR needs no more.
    auto* block = static_cast<BYTE*>(std::calloc(1, bytes));
    if (block == nullptr) {
        totalentries = 0;
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    // The strings start after all fitting records and are appended in record order.
    BYTE* strings = block + fitting * recordSize(level);
    const auto place = [&](const std::u16string& text) {
        auto* at = reinterpret_cast<LPWSTR>(strings);
        std::memcpy(strings, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        strings += (text.size() + 1) * sizeof(WCHAR);
        return at;
    };
    for (std::size_t i = 0; i < fitting; ++i) {
        const ServerEntry& server = servers[i];
        if (level == 100) {
            auto* record = reinterpret_cast<SERVER_INFO_100*>(block) + i;
            record->sv100_platform_id = PLATFORM_ID_NT;
            record->sv100_name = place(server.name);
        } else {
            auto* record = reinterpret_cast<SERVER_INFO_101*>(block) + i;
            record->sv101_platform_id = PLATFORM_ID_NT;
            record->sv101_name = place(server.name);
            record->sv101_version_major = 0;
            record->sv101_version_minor = 0;
            record->sv101_type = server.type;
            record->sv101_comment = place(server.comment);
        }
    }
    *bufptr = block;
    entriesread = static_cast<DWORD>(fitting);
    return status;
}

} // namespace tollmere::platform
