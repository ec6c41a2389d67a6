#pragma once
// A scripted network behind the five Windows calls, for NetAPI's algorithms: which
// providers the walk finds, what each lists batch by batch, what the browse list
// answers; and a record of every call made.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "netbrowse/AnsiText.h"
#include "netbrowse/NetCalls.h"

namespace tollmere::netbrowse::testing {

struct ScriptedProvider {
    std::string name;
    DWORD usage = RESOURCEUSAGE_CONTAINER;
    bool openFails = false;
    // The names below it, batch by batch; nothing stands for a record without a name.
    std::vector<std::vector<std::optional<std::string>>> batches;
};

struct BatchRequest {
    DWORD count;
    DWORD size;
};

struct ServerCall {
    DWORD level = 0;
    DWORD prefmaxlen = 0;
    DWORD type = 0;
    std::optional<WideString> domain; // nothing: no domain passed
    bool resumeStartsAtZero = false;
};

struct ScriptedNetwork {
    // The provider walk.
    bool outerOpenFails = false;
    std::vector<std::vector<std::size_t>> outerBatches; // provider indexes, batch by batch
    std::vector<ScriptedProvider> providers;

    // The browse list.
    NET_API_STATUS serverStatus = NERR_Success;
    std::vector<std::string> serverNames;
    std::size_t entriesRead = SIZE_MAX; // SIZE_MAX: all names
    bool bufferWithFailure = false;     // a failing call still hands over a buffer

    // What happened: "open:network", "open:<provider>", "enum:<handle>", "close:<handle>",
    // "servers", "free"; handles are "network" and the provider names.
    std::vector<std::string> log;
    std::vector<BatchRequest> batchRequests;
    std::vector<ServerCall> serverCalls;
    int buffersOut = 0;

    std::size_t count(const std::string& entry) const;
};

// The script the calls below read; reset by each test.
ScriptedNetwork& script();
void resetScript();
const NetCalls& scriptedCalls();

} // namespace tollmere::netbrowse::testing
