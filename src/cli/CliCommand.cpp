/*
 * Runs the tollmere-cli command. runCli answers --help, parses the options, plans a batch when the
 * run is not single, and reads the password when --user is given. It then hands off to runBatch or
 * runSingle. runSingle drives one TBeaconryThread worker, whose window calls reach a StatusLine
 * through a QueueDispatcher pumped on this thread. It then turns what that window recorded into
 * printed lines and an exit code. g_workerStillRunning records whether work was still going on
 * when runCli returned.
 */
#include "cli/CliCommand.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <optional>

#include "cli/BatchCommand.h"
#include "cli/CliOptions.h"
#include "cli/PasswordInput.h"
#include "engine/AccessHelpers.h"
#include "engine/BeaconryThread.h"
#include "engine/ChangeSteps.h"
#include "engine/NoAnswer.h"
#include "engine/QueueDispatcher.h"
#include "engine/Trim.h"
#include "platform/CallTimeout.h"

namespace tollmere::cli {
namespace {

// Written at the end of each run and read through workerStillRunning; it reflects the last run
// only.
std::atomic<bool> g_workerStillRunning {false};

// The window as the command sees it: it keeps the last line shown.
class StatusLine final : public engine::ChangeWindow
{
public:
    // A later status clears failed, so a run counts as failed only when an error was the last
    // thing shown.
    void ShowStatus(const std::string& Text) override
    {
        line = Text;
        failed = false;
    }
    void ShowError(const std::string& Text) override
    {
        line = "Error: (" + engine::Trim(Text) + ")";
        failed = true;
    }
    void ShowIdle() override { idle = true; }
    void WriteFailed(std::uint32_t SystemError) override { writeError = SystemError; }
    // unanswered tells a write that got no reply (exit 4) from one that was refused (exit 1).
    void WriteUnanswered(std::uint32_t SystemError) override
    {
        writeError = SystemError;
        unanswered = true;
    }
    void RestartRefused(std::uint32_t SystemError) override { restartError = SystemError; }
    void ServiceNotRestored(std::uint32_t SystemError) override { serviceError = SystemError; }

    std::string line;
    std::uint32_t writeError = 0;
    std::uint32_t restartError = 0;
    std::uint32_t serviceError = 0;
    bool failed = false;
    bool unanswered = false;
    bool idle = false;
};

// The timeout is set before the worker exists. The window gets the worker's pointer and the
// service option is set, both before Resume starts the thread.
int runSingle(const CliOptions& Request, SecretString password, std::ostream& out)
{
    platform::SetRemoteCallTimeout(Request.timeout);
    auto dispatcher = std::make_shared<engine::QueueDispatcher>();
    StatusLine window;
    auto* worker = engine::WorkerThread::create<engine::TBeaconryThread>(dispatcher,
                                                                         window,
                                                                         Request.action == Action::Enable,
                                                                         Request.reboot,
                                                                         Request.computers.front(),
                                                                         Request.user.value_or(""),
                                                                         std::move(password),
                                                                         Request.domain);
    window.FWorker = worker;
    worker->SetServiceStart(Request.serviceStart);
    worker->Resume();
    // The worker bounds its own wait; the steps behind it may still be closing keys.
    while (!window.idle)
        dispatcher->pump(std::chrono::milliseconds(100));
    dispatcher->close();
    // The worker lets go of the dispatcher as its thread ends; ending the process under a
    // thread that is still unwinding gets it killed on some systems (seen under Wine).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Each reference above one is a holder other than this function, such as the worker; the loop
    // polls every 2 ms and gives up after 30 seconds.
    while (dispatcher.use_count() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // A moment for the closes to go out; a computer that stopped answering is not waited for.
    const bool stepsEnded = engine::ChangeSteps::AllEndedWithin(std::chrono::seconds(1));
    // Counts as still running if the dispatcher is still held or the steps did not end within the
    // second.
    g_workerStillRunning = dispatcher.use_count() > 1 || !stepsEnded;

    // The last line shown is printed whether the run succeeded or failed.
    out << window.line << '\n';
    if (window.serviceError != 0)
        out << "Remote Registry service not put back: " << engine::SystemErrorText(window.serviceError) << '\n';
    if (window.failed) {
        if (window.writeError != 0)
            out << "reason: " << engine::SystemErrorText(window.writeError) << '\n';
        // A failure is returned before the restart check, so a restart error recorded alongside it
        // is not reported.
        return window.unanswered ? kOutcomeUnknown : 1;
    }
    if (window.restartError != 0) {
        // An unanswered request may still restart the computer: it is not called refused.
        out << (engine::IsNoAnswer(window.restartError) ? "restart not confirmed: " : "restart refused: ")
            << engine::SystemErrorText(window.restartError) << '\n';
        return kRestartRefused;
    }
    return 0;
}

} // namespace

bool workerStillRunning()
{
    return g_workerStillRunning;
}

int runCli(const std::vector<std::string>& args,
           std::istream& in,
           std::ostream& out,
           std::ostream& err,
           bool inputIsTerminal,
           bool errIsTerminal)
{
    // --help anywhere in the arguments wins, even next to bad options, and exits 0.
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return 0;
        }
    }
    std::string problem;
    auto request = parseOptions(args, problem);
    BatchPlan plan;
    // A planning problem, such as a bad name or unreadable targets file, is reported like a parse
    // error with exit code 2.
    if (request && !request->single() && !planBatch(*request, plan, problem))
        request.reset();
    if (!request) {
        err << "tollmere-cli: " << problem << "\n\n" << kUsage;
        return 2;
    }

    SecretString password;
    // Without --user no password is read and an empty one is passed on.
    if (request->user) {
        switch (readPassword(in, err, inputIsTerminal, password)) {
        case PasswordRead::Ok:
            break;
        case PasswordRead::Missing:
            err << "tollmere-cli: no password on standard input\n\n" << kUsage;
            return 2;
        case PasswordRead::TooLong:
            err << "tollmere-cli: the password is longer than " << kMaxPasswordBytes << " bytes\n\n" << kUsage;
            return 2;
        }
    }
    if (!request->single()) {
        const int code = runBatch(*request, std::move(plan), std::move(password), out, err, errIsTerminal);
        // After a batch, work counts as still running while any change steps remain.
        g_workerStillRunning = engine::ChangeSteps::Running() > 0;
        return code;
    }
    return runSingle(*request, std::move(password), out);
}

} // namespace tollmere::cli
