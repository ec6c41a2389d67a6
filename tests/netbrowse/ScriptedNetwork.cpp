/*
 * Serves the provider enumeration, server-list and buffer-free calls of NetCalls from one global
 * ScriptedNetwork that a test fills in first, appending every call to its log so tests can check
 * order and counts. openEnum makes a Cursor under an integer handle, enumResource hands out that
 * cursor's scripted batches in order and advances it, and closeEnum forgets the handle. serverEnum
 * hands out buffers kept in g_buffers until bufferFree drops them, with buffersOut counting those
 * still out. resetScript clears all of this between tests.
 */
#include "ScriptedNetwork.h"

#include <algorithm>
#include <cstring>

namespace tollmere::netbrowse::testing {
namespace {

ScriptedNetwork g_script;

struct Cursor {
    std::string name;
    std::size_t provider = SIZE_MAX; // SIZE_MAX: the network itself
    std::size_t batch = 0;
};
std::map<ULONG_PTR, Cursor> g_open;
// Handles count up from 0x100, and resetScript leaves this counter alone, so a handle from one
// test is not reused in the next.
ULONG_PTR g_nextHandle = 0x100;

// The records point into names, so both are kept together, keyed by the records' address; the
// heap-held Allocation keeps that address valid after the move into the map.
struct Allocation {
    std::vector<SERVER_INFO_101> records;
    std::vector<WideString> names;
};
std::map<LPBYTE, std::unique_ptr<Allocation>> g_buffers;

WideString wide(const std::string& text)
{
    // A name that fails conversion becomes an empty wide string.
    return ansiToWide(text).value_or(WideString());
}

DWORD openEnum(DWORD scope, DWORD type, DWORD usage, LPNETRESOURCEA resource, LPHANDLE handle)
{
    // Wrong arguments are only logged; the open still goes ahead.
    if (scope != RESOURCE_GLOBALNET || type != RESOURCETYPE_ANY || usage != 0)
        g_script.log.push_back("bad-arguments");
    Cursor cursor;
    if (resource == nullptr) {
        g_script.log.push_back("open:network");
        if (g_script.outerOpenFails)
            return ERROR_NO_NETWORK;
        cursor.name = "network";
    } else {
        const std::string name = resource->lpRemoteName != nullptr ? resource->lpRemoteName : "";
        g_script.log.push_back("open:" + name);
        const auto& providers = g_script.providers;
        const auto found
            = std::find_if(providers.begin(), providers.end(), [&](const auto& p) { return p.name == name; });
        // An unknown provider, or one scripted to fail, gets no handle.
        if (found == providers.end() || found->openFails)
            return ERROR_NO_BROWSER_SERVERS_FOUND;
        cursor.name = name;
        cursor.provider = static_cast<std::size_t>(found - providers.begin());
    }
    const ULONG_PTR id = g_nextHandle++;
    g_open[id] = cursor;
    *handle = reinterpret_cast<HANDLE>(id);
    return NO_ERROR;
}

DWORD enumResource(HANDLE handle, LPDWORD count, LPVOID buffer, LPDWORD size)
{
    const auto it = g_open.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == g_open.end())
        return ERROR_INVALID_HANDLE;
    Cursor& cursor = it->second;
    g_script.log.push_back("enum:" + cursor.name);
    g_script.batchRequests.push_back({*count, *size});

    std::vector<NETRESOURCEA> records;
    if (cursor.provider == SIZE_MAX) {
        if (cursor.batch >= g_script.outerBatches.size())
            return ERROR_NO_MORE_ITEMS;
        for (const std::size_t index : g_script.outerBatches[cursor.batch]) {
            auto& provider = g_script.providers[index];
            NETRESOURCEA record {};
            record.dwScope = RESOURCE_GLOBALNET;
            record.dwDisplayType = RESOURCEDISPLAYTYPE_NETWORK;
            record.dwUsage = provider.usage;
            // Record strings point into the script's own provider names, so they stay valid only
            // until the script is changed or reset.
            record.lpRemoteName = provider.name.data();
            record.lpProvider = provider.name.data();
            records.push_back(record);
        }
    } else {
        auto& provider = g_script.providers[cursor.provider];
        if (cursor.batch >= provider.batches.size())
            return ERROR_NO_MORE_ITEMS;
        for (auto& name : provider.batches[cursor.batch]) {
            NETRESOURCEA record {};
            record.dwScope = RESOURCE_GLOBALNET;
            record.dwDisplayType = RESOURCEDISPLAYTYPE_DOMAIN;
            record.dwUsage = RESOURCEUSAGE_CONTAINER;
            // A scripted null name gives a record with no remote name.
            record.lpRemoteName = name ? name->data() : nullptr;
            record.lpProvider = provider.name.data();
            records.push_back(record);
        }
    }
    // A batch over either the record count or the byte size is refused whole and the cursor is not
    // advanced, so a retry with more room gets the same batch; for example, three records against
    // a *count of 2 give ERROR_MORE_DATA.
    if (records.size() > *count || records.size() * sizeof(NETRESOURCEA) > *size) {
        g_script.log.push_back("batch-too-large");
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, records.data(), records.size() * sizeof(NETRESOURCEA));
    *count = static_cast<DWORD>(records.size());
    ++cursor.batch;
    return NO_ERROR;
}

DWORD closeEnum(HANDLE handle)
{
    const auto it = g_open.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == g_open.end()) {
        g_script.log.push_back("close:unknown");
        return ERROR_INVALID_HANDLE;
    }
    g_script.log.push_back("close:" + it->second.name);
    g_open.erase(it);
    return NO_ERROR;
}

NET_API_STATUS serverEnum(LPCWSTR server,
                          DWORD level,
                          LPBYTE* buffer,
                          DWORD prefmaxlen,
                          LPDWORD read,
                          LPDWORD total,
                          DWORD type,
                          LPCWSTR domain,
                          LPDWORD resume)
{
    g_script.log.push_back("servers");
    if (server != nullptr)
        g_script.log.push_back("server-named");
    ServerCall call;
    call.level = level;
    call.prefmaxlen = prefmaxlen;
    call.type = type;
    if (domain != nullptr)
        call.domain = WideString(domain);
    // True only when a resume pointer is passed and it holds 0.
    call.resumeStartsAtZero = resume != nullptr && *resume == 0;
    g_script.serverCalls.push_back(call);

    *buffer = nullptr;
    *read = 0;
    *total = static_cast<DWORD>(g_script.serverNames.size());
    // total is set even on failure; a failing status comes without a buffer unless
    // bufferWithFailure asks for one.
    if (g_script.serverStatus != NERR_Success && !g_script.bufferWithFailure)
        return g_script.serverStatus;

    auto allocation = std::make_unique<Allocation>();
    for (const auto& name : g_script.serverNames)
        allocation->names.push_back(wide(name));
    for (auto& name : allocation->names) {
        SERVER_INFO_101 record {};
        // Every record gets platform id 500 and echoes the requested type.
        record.sv101_platform_id = 500;
        record.sv101_name = name.data();
        record.sv101_type = type;
        allocation->records.push_back(record);
    }
    if (allocation->records.empty())
        allocation->records.resize(1); // a buffer even for no entries
    auto* bytes = reinterpret_cast<LPBYTE>(allocation->records.data());
    g_buffers[bytes] = std::move(allocation);
    ++g_script.buffersOut;
    *buffer = bytes;
    *read = static_cast<DWORD>(std::min(g_script.entriesRead, g_script.serverNames.size()));
    // read was capped at the names held, so entriesRead 2 with 5 names reads 2 of a total of 5;
    // the scripted status comes back along with the buffer.
    return g_script.serverStatus;
}

NET_API_STATUS bufferFree(LPVOID buffer)
{
    g_script.log.push_back("free");
    // Only a pointer handed out by serverEnum lowers buffersOut; any other, a second free
    // included, is logged as unknown, and the call reports success either way.
    if (g_buffers.erase(static_cast<LPBYTE>(buffer)) == 1) {
        --g_script.buffersOut;
    } else {
        g_script.log.push_back("free:unknown");
    }
    return NERR_Success;
}

} // namespace

std::size_t ScriptedNetwork::count(const std::string& entry) const
{
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
}

ScriptedNetwork& script()
{
    return g_script;
}

void resetScript()
{
    // Handles are not renumbered, and clearing g_buffers discards any buffer a test never freed.
    g_script = ScriptedNetwork {};
    g_open.clear();
    g_buffers.clear();
}

const NetCalls& scriptedCalls()
{
    // Built once, its entries filling NetCalls' members in declaration order.
    static const NetCalls calls {&openEnum, &enumResource, &closeEnum, &serverEnum, &bufferFree};
    return calls;
}

} // namespace tollmere::netbrowse::testing
