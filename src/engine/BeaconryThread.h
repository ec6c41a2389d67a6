#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/ChangeWindow.h"
#include "engine/WorkerThread.h"
#include "secret/SecretString.h"

namespace tollmere::engine {

// Carries out one change request: sets the start mode of the target's CD-ROM driver
// service in its remote registry and, when asked, requests a forced restart. The remote
// steps run on a thread of their own; this one reports their outcome, or what is known
// of it when the job's bound has passed.
class TBeaconryThread final : public WorkerThread
{
public:
    TBeaconryThread(ChangeWindow& Window,
                    bool Enable,
                    bool Reboot,
                    std::string ComputerName,
                    std::string UserName,
                    SecretString Password,
                    std::string Domain);

    // Main thread: the window no longer listens; the run goes on silently.
    void Cancel();
    // Before Resume: whether a stopped or disabled Remote Registry service may be started
    // (and put back afterwards) through the computer's service manager. On by default.
    void SetServiceStart(bool Allowed) { m_serviceStart = Allowed; }

    static constexpr const char* kKeyPath = "SYSTEM\\CurrentControlSet\\Services\\Cdrom";
    static constexpr const char* kValueName = "Start";
    static constexpr unsigned kEnabled = 3;
    static constexpr unsigned kDisabled = 4;
    // Shown when the write went out and no verdict came back.
    static constexpr const char* kNoAnswerText = "No answer in time: the change may have been made";

    // "CDROM drives enabled on " or "… disabled on " and the computer as given.
    static std::string SuccessText(bool Enable, const std::string& ComputerName);

    // The longest a job waits for its outcome: twice the remote call time-out, room for
    // one stalled call and a read-back on a fresh connection.
    static std::chrono::milliseconds JobBound();

protected:
    void Execute() override;

private:
    void SyncSuccess();
    void SyncError();
    void SyncFinished();

    ChangeWindow& m_window;
    std::string FComputerName;
    std::string FUserName;
    SecretString FPassword;
    std::string FDomain;
    bool FEnable;
    bool FReboot;
    std::string FErrorText;
    bool FCancelled = false;
    std::uint32_t m_writeError = 0; // the system's code behind a failed or unanswered write
    bool m_writeUnanswered = false;
    bool m_serviceStart = true;
    std::uint32_t m_serviceError = 0; // the Remote Registry service could not be put back
    std::uint32_t m_restartError = 0; // the system's code of a refused restart
};

} // namespace tollmere::engine
