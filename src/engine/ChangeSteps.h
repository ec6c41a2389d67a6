#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/StartMode.h"
#include "platform/Win32.h"
#include "secret/SecretString.h"

namespace tollmere::engine {

class RemoteRegistryService;

struct ChangeRequest {
    bool enable = true;
    bool reboot = false;
    std::string computer;
    std::string user;
    SecretString password;
    std::string domain;
    // Start the Remote Registry service when it is stopped or disabled (and put it back).
    bool startService = true;
    // Only read the start mode (into `before`); nothing is written, no restart.
    bool readOnly = false;
    // Read the start mode before and after the write, on the same connection.
    bool recordModes = false;
};

struct ChangeOutcome {
    enum class Kind {
        Changed, // the value is written (restartError: a restart refused or unanswered)
        Failed,  // nothing written: errorText says why (writeError: the write's own code)
        Unknown, // the write went out and no verdict came back
        Read,    // a read-only request: `before` holds what was read
    };
    Kind kind = Kind::Failed;
    std::string errorText;
    std::uint32_t writeError = 0;
    std::uint32_t restartError = 0;
    std::uint32_t serviceError = 0; // the Remote Registry service could not be put back
    std::uint32_t errorCode = 0;    // the system's code behind a failure, when there is one
    StartMode before;               // when recorded or read
    StartMode after;
};

// The remote side of one change, on a thread of its own: log on, write the value, read
// it back on a fresh connection when the write went unanswered, restart. A system call
// that does not return cannot hold the caller past its deadline; what the steps do
// after that, nobody hears.
class ChangeSteps
{
public:
    // OnDone, when given, is called on the steps' thread once the outcome is known.
    static std::shared_ptr<ChangeSteps> Start(ChangeRequest Request, std::function<void()> OnDone = {});
    // Steps threads not yet ended, for a program deciding how to end.
    static int Running();
    // Waits at most Limit for every steps thread to end; true when they all have.
    static bool AllEndedWithin(std::chrono::milliseconds Limit);

    // The outcome once the steps are done, or what is known of it at Deadline.
    ChangeOutcome WaitUntil(std::chrono::steady_clock::time_point Deadline);
    // True once the steps are done (the outcome no longer changes).
    bool Done();
    // Stops waiting: what is known now, with Code (a time-out, a cancel) for what is not.
    // A write not yet sent is not sent any more; one in flight leaves the outcome unknown.
    ChangeOutcome Abandon(std::uint32_t Code);

    explicit ChangeSteps(ChangeRequest Request);

private:
    enum class Stage { Connecting, Writing, Verifying, Written, Restoring, Restarting };
    struct Keys;

    void Run();
    LONG Connect(HKEY& root);
    ChangeOutcome ChangeStartMode(Keys& keys, RemoteRegistryService& service, bool& restoreService);
    ChangeOutcome WriteStartMode(Keys& keys);
    bool ValueReadsBack(unsigned Expected);
    // False, and the stage unchanged, once nobody waits for the outcome.
    bool Enter(Stage stage);
    void Finish(ChangeOutcome outcome);

    ChangeRequest m_request;
    std::mutex m_mutex;
    std::condition_variable m_done;
    Stage m_stage = Stage::Connecting;
    std::optional<ChangeOutcome> m_outcome;
    bool m_abandoned = false;
    StartMode m_before; // once recorded, for an outcome reported before the steps end
    std::function<void()> m_onDone;
};

} // namespace tollmere::engine
