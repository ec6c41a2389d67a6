/*
 * Uses a remote computer's service control manager to make the Remote Registry service run for one
 * change, then undoes exactly what was done. Start records in m_started and m_startTypeChanged
 * which of its two changes it made. Restore reverses only those changes and clears the flags, so a
 * second Restore does nothing. The handles Start opens stay in the object for Restore to use. Both
 * flags are set only after those handles are open, so when Start fails early Restore has nothing
 * to undo.
 */
#include "engine/RemoteRegistryService.h"

#include <chrono>
#include <thread>
#include <vector>

namespace tollmere::engine {
namespace {

constexpr DWORD kRights
    = SERVICE_QUERY_CONFIG | SERVICE_CHANGE_CONFIG | SERVICE_QUERY_STATUS | SERVICE_START | SERVICE_STOP;
// Windows starts the service in well under a second; a minute-long start is a failure.
constexpr auto kStartWait = std::chrono::seconds(10);
// A 10 s wait polled every 200 ms makes about 50 status checks at most.
constexpr auto kPollEvery = std::chrono::milliseconds(200);

// Some calls can fail without setting a last error, and the fallback keeps such a failure from
// reading as 0, which means success.
DWORD lastErrorOr(DWORD fallback)
{
    const DWORD code = GetLastError();
    return code != 0 ? code : fallback;
}

} // namespace

RemoteRegistryService::RemoteRegistryService(std::string Computer)
    : m_computer(std::move(Computer))
{
}

DWORD RemoteRegistryService::Start()
{
    // UNC form: the computer name PC1 becomes \\PC1.
    const std::string path = "\\\\" + m_computer;
    m_manager.reset(OpenSCManagerA(path.c_str(), nullptr, SC_MANAGER_CONNECT));
    if (!m_manager)
        return lastErrorOr(ERROR_ACCESS_DENIED);
    m_service.reset(OpenServiceA(m_manager.get(), kServiceName, kRights));
    if (!m_service)
        return lastErrorOr(ERROR_ACCESS_DENIED);

    SERVICE_STATUS status {};
    if (!QueryServiceStatus(m_service.get(), &status))
        return lastErrorOr(ERROR_ACCESS_DENIED);
    // A running service is left alone: neither flag is set, so Restore changes nothing.
    if (status.dwCurrentState == SERVICE_RUNNING)
        return ERROR_SERVICE_ALREADY_RUNNING;

    DWORD needed = 0;
    std::vector<BYTE> buffer;
    // The first call, made without a buffer, only learns the size the configuration needs.
    if (!QueryServiceConfigA(m_service.get(), nullptr, 0, &needed)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return lastErrorOr(ERROR_ACCESS_DENIED);
        buffer.resize(needed);
    }
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    // Unless the buffer holds at least the structure, the start ends here with the system's code,
    // or with ERROR_INSUFFICIENT_BUFFER when no code was set.
    if (buffer.size() < sizeof(QUERY_SERVICE_CONFIGA)
        || !QueryServiceConfigA(m_service.get(), config, static_cast<DWORD>(buffer.size()), &needed))
        return lastErrorOr(ERROR_INSUFFICIENT_BUFFER);
    // Kept so that Restore can set back the start type as it was found.
    m_startType = config->dwStartType;

    // A disabled service cannot be started, so it is first switched to demand start and flagged
    // for Restore.
    if (m_startType == SERVICE_DISABLED) {
        if (!ChangeServiceConfigA(m_service.get(),
                                  SERVICE_NO_CHANGE,
                                  SERVICE_DEMAND_START,
                                  SERVICE_NO_CHANGE,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr))
            return lastErrorOr(ERROR_ACCESS_DENIED);
        m_startTypeChanged = true;
    }
    // Already starting (its pipe was opened) is not ours to stop afterwards.
    if (StartServiceA(m_service.get(), 0, nullptr)) {
        m_started = true;
    } else if (GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
        // The code is taken before Restore, whose own calls overwrite the last error.
        const DWORD refused = lastErrorOr(ERROR_ACCESS_DENIED);
        // Undoes the start-type change when the start is refused.
        Restore();
        return refused;
    }

    // Polls while the service is starting, until the deadline. A failing status query also ends
    // the loop, and the status last read is then judged.
    const auto deadline = std::chrono::steady_clock::now() + kStartWait;
    while (QueryServiceStatus(m_service.get(), &status) && status.dwCurrentState == SERVICE_START_PENDING
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kPollEvery);
    // The flags stay set here, so a later Restore still undoes the start and the type change.
    if (status.dwCurrentState != SERVICE_RUNNING)
        return ERROR_SERVICE_NOT_ACTIVE;
    // A service another party was already starting is reported as already running; m_started stays
    // false, so Restore does not stop it.
    return m_started ? 0 : static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING);
}

DWORD RemoteRegistryService::Restore()
{
    DWORD failed = 0;
    if (m_started) {
        SERVICE_STATUS status {};
        // A service that is already stopped counts as stopped, not as a failure.
        if (!ControlService(m_service.get(), SERVICE_CONTROL_STOP, &status)
            && GetLastError() != ERROR_SERVICE_NOT_ACTIVE)
            failed = lastErrorOr(ERROR_ACCESS_DENIED);
        // Cleared even when the stop fails, so a second Restore does not try the stop again.
        m_started = false;
    }
    if (m_startTypeChanged) {
        if (!ChangeServiceConfigA(m_service.get(),
                                  SERVICE_NO_CHANGE,
                                  m_startType,
                                  SERVICE_NO_CHANGE,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr)
            && failed == 0)
            failed = lastErrorOr(ERROR_ACCESS_DENIED);
        m_startTypeChanged = false;
    }
    return failed;
}

} // namespace tollmere::engine
