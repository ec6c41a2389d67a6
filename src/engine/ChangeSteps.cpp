#include "engine/ChangeSteps.h"

#include <atomic>
#include <stdexcept>
#include <thread>

#include "engine/AccessHelpers.h"
#include "engine/BeaconryThread.h"
#include "engine/NoAnswer.h"
#include "engine/RemoteRebootUnit.h"
#include "engine/RemoteRegistryService.h"
#include "platform/CallTimeout.h"
#include "platform/Handles.h"

namespace tollmere::engine {

// The open keys of one change; closing them closes the remote registry connection.
struct ChangeSteps::Keys {
    platform::UniqueHkey root;
    platform::UniqueHkey key;
    void close()
    {
        key.reset();
        root.reset();
    }
};

namespace {

constexpr DWORD kTimeout = 1460; // ERROR_TIMEOUT
constexpr int kPipeBusyTries = 4;
constexpr auto kPipeBusyWait = std::chrono::seconds(1);
constexpr const char* kServiceRefused = "The Remote Registry service is not running and could not be started: ";

std::atomic<int> g_running {0};

std::string setDataFailed()
{
    return std::string("Failed to set data for '") + TBeaconryThread::kValueName + "'";
}

ChangeOutcome of(ChangeOutcome::Kind kind)
{
    ChangeOutcome outcome;
    outcome.kind = kind;
    return outcome;
}

ChangeOutcome failed(std::string text, std::uint32_t code, std::uint32_t writeError = 0)
{
    auto outcome = of(ChangeOutcome::Kind::Failed);
    outcome.errorText = std::move(text);
    outcome.errorCode = code;
    outcome.writeError = writeError;
    return outcome;
}

ChangeOutcome failed(std::uint32_t code)
{
    return failed(SystemErrorText(code), code);
}

ChangeOutcome unknown(std::uint32_t code)
{
    auto outcome = of(ChangeOutcome::Kind::Unknown);
    outcome.writeError = code;
    outcome.errorCode = code;
    return outcome;
}

} // namespace

std::shared_ptr<ChangeSteps> ChangeSteps::Start(ChangeRequest Request, std::function<void()> OnDone)
{
    auto steps = std::make_shared<ChangeSteps>(std::move(Request));
    steps->m_onDone = std::move(OnDone);
    ++g_running;
    std::thread([steps]() mutable {
        steps->Run();
        steps.reset();
        --g_running;
    }).detach();
    return steps;
}

int ChangeSteps::Running()
{
    return g_running;
}

bool ChangeSteps::AllEndedWithin(std::chrono::milliseconds Limit)
{
    const auto until = std::chrono::steady_clock::now() + Limit;
    while (g_running > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return g_running == 0;
}

ChangeSteps::ChangeSteps(ChangeRequest Request)
    : m_request(std::move(Request))
{
}

ChangeOutcome ChangeSteps::WaitUntil(std::chrono::steady_clock::time_point Deadline)
{
    {
        std::unique_lock lock(m_mutex);
        if (m_done.wait_until(lock, Deadline, [this] { return m_outcome.has_value(); }))
            return *m_outcome;
    }
    return Abandon(kTimeout);
}

bool ChangeSteps::Done()
{
    std::lock_guard lock(m_mutex);
    return m_outcome.has_value();
}

ChangeOutcome ChangeSteps::Abandon(std::uint32_t Code)
{
    std::lock_guard lock(m_mutex);
    if (m_outcome)
        return *m_outcome;
    m_abandoned = true;
    switch (m_stage) {
    case Stage::Connecting:
        return failed(Code);
    case Stage::Writing:
    case Stage::Verifying:
        return unknown(Code);
    case Stage::Written:
    case Stage::Restoring:
    case Stage::Restarting:
        break;
    }
    // Written: a restart that was asked for is not confirmed.
    auto outcome = of(ChangeOutcome::Kind::Changed);
    outcome.restartError = m_request.reboot ? Code : 0;
    outcome.before = m_before;
    return outcome;
}

bool ChangeSteps::Enter(Stage stage)
{
    std::lock_guard lock(m_mutex);
    if (m_abandoned)
        return false;
    m_stage = stage;
    return true;
}

void ChangeSteps::Finish(ChangeOutcome outcome)
{
    {
        std::lock_guard lock(m_mutex);
        m_outcome = std::move(outcome);
    }
    m_done.notify_all();
    if (m_onDone)
        m_onDone();
}

void ChangeSteps::Run()
{
    platform::UniqueHandle token;
    HANDLE Token = nullptr;
    LogonToComputer(m_request.user, m_request.password, m_request.domain, m_request.computer, Token);
    token.reset(Token); // closing the token does not end the impersonation

    Keys keys;
    RemoteRegistryService service(m_request.computer);
    bool restoreService = false;
    ChangeOutcome outcome;
    try {
        outcome = ChangeStartMode(keys, service, restoreService);
    } catch (const std::exception& e) {
        outcome = failed(e.what(), 0);
    } catch (...) {
        outcome = failed("Unknown error", 0);
    }
    // A failure is shown once the keys are released; a success does not wait for that,
    // unless the service goes back first, which ends the registry's connections anyway.
    if (outcome.kind == ChangeOutcome::Kind::Failed || restoreService)
        keys.close();
    // The service as found before the restart request: set back to disabled now, it
    // stays disabled through the restart, where one left on demand would stay on demand;
    // and the request itself goes out without the Remote Registry service.
    if (restoreService) {
        Enter(Stage::Restoring);
        outcome.serviceError = service.Restore();
    }
    if (outcome.kind == ChangeOutcome::Kind::Changed && m_request.reboot) {
        Enter(Stage::Restarting);
        // The mapped result loses the system's code; the last error still holds it.
        if (RemoteReboot(m_request.computer, false, true, 0) != 0)
            outcome.restartError = GetLastError();
    }
    Finish(std::move(outcome));
}

LONG ChangeSteps::Connect(HKEY& root)
{
    const std::string path = "\\\\" + m_request.computer;
    LONG result = ERROR_PIPE_BUSY;
    // A service that starts when its pipe is first opened answers "busy" meanwhile.
    for (int attempt = 0; attempt < kPipeBusyTries && result == ERROR_PIPE_BUSY; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(kPipeBusyWait);
        root = nullptr;
        result = RegConnectRegistryA(path.c_str(), HKEY_LOCAL_MACHINE, &root);
    }
    return result;
}

ChangeOutcome ChangeSteps::ChangeStartMode(Keys& keys, RemoteRegistryService& service, bool& restoreService)
{
    HKEY remote = nullptr;
    const auto begin = std::chrono::steady_clock::now();
    LONG result = Connect(remote);
    // "Not found" from a computer that answered at once is its stopped or disabled
    // service; a computer that did not answer in time is not worth a second wait.
    if (result == ERROR_BAD_NETPATH && m_request.startService
        && std::chrono::steady_clock::now() - begin < platform::RemoteCallTimeout() / 2) {
        const DWORD started = service.Start();
        // Put back whatever Start changed, even when it then failed.
        restoreService = started != ERROR_BAD_NETPATH;
        // Running already: perhaps just started by the open that failed (a trigger start).
        if (started == ERROR_SUCCESS || started == ERROR_SERVICE_ALREADY_RUNNING) {
            result = Connect(remote);
        } else if (started == ERROR_ACCESS_DENIED) {
            // The service manager answered and refused (a plain account, or a local one
            // whose rights Windows filters over the network): that is the cause to name.
            // Anything else says no more than the connect's own error.
            return failed(SystemErrorText(ERROR_BAD_NETPATH) + " " + kServiceRefused + SystemErrorText(started),
                          started);
        }
    }
    if (result != ERROR_SUCCESS || remote == nullptr) {
        // The connect call's own result names the failure; the thread's last error may be stale.
        const auto code = static_cast<DWORD>(result);
        return failed(code != ERROR_SUCCESS ? SystemErrorText(code) : "Could not connect to remote host", code);
    }
    keys.root.reset(remote);
    if (!m_request.readOnly)
        return WriteStartMode(keys);

    auto outcome = of(ChangeOutcome::Kind::Read);
    LONG read = ERROR_SUCCESS;
    outcome.before = ReadStartMode(keys.root.get(), read);
    if (read != ERROR_SUCCESS)
        return failed(static_cast<std::uint32_t>(read));
    return outcome;
}

ChangeOutcome ChangeSteps::WriteStartMode(Keys& keys)
{
    DWORD disposition = 0;
    const LONG created = RegCreateKeyExA(keys.root.get(),
                                         TBeaconryThread::kKeyPath,
                                         0,
                                         nullptr,
                                         REG_OPTION_NON_VOLATILE,
                                         KEY_ALL_ACCESS,
                                         nullptr,
                                         keys.key.receive(),
                                         &disposition);
    if (!keys.key) {
        const auto code = static_cast<std::uint32_t>(created != ERROR_SUCCESS ? created : ERROR_INVALID_HANDLE);
        return failed(setDataFailed(), code, code);
    }

    StartMode before;
    if (m_request.recordModes) {
        LONG read = ERROR_SUCCESS;
        before = disposition == REG_CREATED_NEW_KEY ? StartMode {StartMode::State::NoKey, 0}
                                                    : ReadStartValue(keys.key.get(), read);
        // Nothing has been asked to change yet, and later calls on this connection would
        // wait behind the unanswered one: a failure, not an unknown.
        if (IsNoAnswer(static_cast<std::uint32_t>(read)))
            return failed(static_cast<std::uint32_t>(read));
        std::lock_guard lock(m_mutex);
        m_before = before;
    }

    const DWORD data = m_request.enable ? TBeaconryThread::kEnabled : TBeaconryThread::kDisabled;
    // Nobody waits for the outcome any more: a write sent now would go unreported.
    if (!Enter(Stage::Writing))
        return failed(kTimeout);
    const LONG written = RegSetValueExA(
        keys.key.get(), TBeaconryThread::kValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    auto outcome = of(ChangeOutcome::Kind::Changed);
    outcome.before = before;
    if (written != ERROR_SUCCESS) {
        const auto code = static_cast<std::uint32_t>(written);
        if (!IsNoAnswer(code))
            return failed(setDataFailed(), code, code);
        // The request may have been carried out: only the computer itself can tell.
        Enter(Stage::Verifying);
        if (!ValueReadsBack(data)) {
            auto unanswered = unknown(code);
            unanswered.before = before;
            return unanswered;
        }
        outcome.after = StartMode::Of(data);
    }
    Enter(Stage::Written);
    if (written == ERROR_SUCCESS && m_request.recordModes) {
        LONG read = ERROR_SUCCESS;
        outcome.after = ReadStartValue(keys.key.get(), read);
    }
    return outcome;
}

bool ChangeSteps::ValueReadsBack(unsigned Expected)
{
    HKEY remote = nullptr;
    if (Connect(remote) != ERROR_SUCCESS || remote == nullptr)
        return false;
    const platform::UniqueHkey root(remote);
    LONG read = ERROR_SUCCESS;
    return ReadStartMode(root.get(), read).Is(Expected);
}

} // namespace tollmere::engine
