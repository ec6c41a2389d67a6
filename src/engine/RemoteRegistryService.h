#pragma once
#include <string>

#include "platform/Handles.h"

namespace tollmere::engine {

// A computer's Remote Registry service, which Windows keeps stopped (servers) or
// disabled (workstations): started for a change when the account may use the
// computer's service manager, and afterwards put back as it was found.
class RemoteRegistryService
{
public:
    explicit RemoteRegistryService(std::string Computer);

    // Makes the service run: sets a disabled one to start on demand, starts it and waits
    // until it runs (bounded). 0 when it runs now; ERROR_SERVICE_ALREADY_RUNNING when it
    // was running already (so it is not why the registry could not be reached); else the
    // system's code of the refusal.
    DWORD Start();

    // Stops the service and sets its start type back, as far as Start changed them. 0, or
    // the code of the first step that failed.
    DWORD Restore();

    static constexpr const char* kServiceName = "RemoteRegistry";

private:
    std::string m_computer;
    platform::UniqueScHandle m_manager;
    platform::UniqueScHandle m_service;
    bool m_started = false;
    bool m_startTypeChanged = false;
    DWORD m_startType = 0; // as found
};

} // namespace tollmere::engine
