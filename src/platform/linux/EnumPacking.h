#pragma once
// How the enumeration calls hand their results over: records first, their strings
// inside the same buffer, as Windows lays them out.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/linux/Win32Calls.h"

namespace tollmere::platform {

struct NetworkResource {
    DWORD displayType = RESOURCEDISPLAYTYPE_GENERIC;
    DWORD usage = RESOURCEUSAGE_CONTAINER;
    std::string remoteName;
    std::string comment; // NULL in the record when empty
    std::string provider;
};

// WNetEnumResourceA's part: copies resources from `next` on into `buffer`, at most
// `count` of them (0xFFFFFFFF: as many as fit), each record with its strings.
// Success with `count` and `next` moved on; ERROR_NO_MORE_ITEMS at the end;
// ERROR_MORE_DATA with `size` set to what the next one needs when not even it fits.
DWORD packResources(const std::vector<NetworkResource>& resources,
                    std::size_t& next,
                    DWORD& count,
                    void* buffer,
                    DWORD& size);

struct ServerEntry {
    std::u16string name;
    std::u16string comment;
    DWORD type = 0;
};

// NetServerEnum's part: one allocation for NetApiBufferFree with the level-100 or
// level-101 records and their strings. With a preferred maximum below the whole,
// the entries that fit and ERROR_MORE_DATA. `*bufptr` is NULL when nothing is returned.
NET_API_STATUS packServers(const std::vector<ServerEntry>& servers,
                           DWORD level,
                           DWORD prefmaxlen,
                           LPBYTE* bufptr,
                           DWORD& entriesread,
                           DWORD& totalentries);

} // namespace tollmere::platform
