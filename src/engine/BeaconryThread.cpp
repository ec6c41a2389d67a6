/*
 * Runs one change for a window. Execute starts ChangeSteps on their own thread and waits at most
 * JobBound for them. It then posts the outcome through Synchronize as SyncSuccess or SyncError,
 * always followed by SyncFinished. FCancelled, set by Cancel or by SyncFinished, stops any further
 * calls on the window. Both also set FreeOnTerminate.
 */
#include "engine/BeaconryThread.h"

#include "engine/ChangeSteps.h"
#include "platform/CallTimeout.h"

namespace tollmere::engine {

TBeaconryThread::TBeaconryThread(ChangeWindow& Window,
                                 bool Enable,
                                 bool Reboot,
                                 std::string ComputerName,
                                 std::string UserName,
                                 SecretString Password,
                                 std::string Domain)
    : m_window(Window)
    , FComputerName(std::move(ComputerName))
    , FUserName(std::move(UserName))
    , FPassword(std::move(Password))
    , FDomain(std::move(Domain))
    , FEnable(Enable)
    , FReboot(Reboot)
{
}

void TBeaconryThread::Cancel()
{
    FCancelled = true;
    FreeOnTerminate = true;
}

std::string TBeaconryThread::SuccessText(bool Enable, const std::string& ComputerName)
{
    return (Enable ? "CDROM drives enabled on " : "CDROM drives disabled on ") + ComputerName;
}

std::chrono::milliseconds TBeaconryThread::JobBound()
{
    // For example, a 30 s remote call time-out gives a 60 s bound.
    return 2 * platform::RemoteCallTimeout();
}

void TBeaconryThread::Execute()
{
    const auto deadline = std::chrono::steady_clock::now() + JobBound();
    // The password is moved into the request, so FPassword is empty afterwards. m_serviceStart
    // must be set before this runs.
    auto steps = ChangeSteps::Start(
        ChangeRequest {FEnable, FReboot, FComputerName, FUserName, std::move(FPassword), FDomain, m_serviceStart});
    // If the deadline passes first, WaitUntil abandons the steps and returns what is known from
    // the stage they reached.
    const ChangeOutcome outcome = steps->WaitUntil(deadline);
    // Only this thread's reference is dropped. The steps' own thread holds another, so a late run
    // finishes on its own.
    steps.reset();
    m_serviceError = outcome.serviceError;

    try {
        switch (outcome.kind) {
        case ChangeOutcome::Kind::Changed:
        case ChangeOutcome::Kind::Read: // never asked for by a window
            m_restartError = outcome.restartError;
            Synchronize([this] { SyncSuccess(); });
            break;
        case ChangeOutcome::Kind::Failed:
            FErrorText = outcome.errorText;
            m_writeError = outcome.writeError;
            Synchronize([this] { SyncError(); });
            break;
        // The fixed text replaces any error text. m_writeUnanswered makes SyncError call
        // WriteUnanswered instead of WriteFailed.
        case ChangeOutcome::Kind::Unknown:
            FErrorText = kNoAnswerText;
            m_writeError = outcome.writeError;
            m_writeUnanswered = true;
            Synchronize([this] { SyncError(); });
            break;
        }
        // This runs after either result call, so the window always returns to idle.
        Synchronize([this] { SyncFinished(); });
    } catch (const DispatcherClosed&) {
        // The program is ending: nobody is left to tell.
    }
}

void TBeaconryThread::SyncSuccess()
{
    if (FCancelled)
        return;
    // A service that could not be put back is reported on both the success and the error path.
    if (m_serviceError != 0)
        m_window.ServiceNotRestored(m_serviceError);
    if (m_restartError != 0)
        m_window.RestartRefused(m_restartError);
    m_window.ShowStatus(SuccessText(FEnable, FComputerName));
}

void TBeaconryThread::SyncError()
{
    if (FCancelled)
        return;
    if (m_serviceError != 0)
        m_window.ServiceNotRestored(m_serviceError);
    if (m_writeUnanswered)
        m_window.WriteUnanswered(m_writeError);
    else if (m_writeError != 0)
        m_window.WriteFailed(m_writeError);
    m_window.ShowError(FErrorText);
}

void TBeaconryThread::SyncFinished()
{
    if (FCancelled)
        return;
    // Setting FCancelled makes a later Cancel or Sync call do nothing. Clearing FWorker stops the
    // window from using this thread once it is set to be freed.
    FCancelled = true;
    m_window.FWorker = nullptr;
    m_window.ShowIdle();
    FreeOnTerminate = true;
}

} // namespace tollmere::engine
