/*
 * RunBatch keeps up to Parallel ChangeSteps running, each with its own JobBound deadline. Every
 * pass reads Interrupts, starts jobs while slots are free, and waits on the shared Wake until a
 * step signals, the nearest deadline arrives or 100 ms pass. It then reports and removes the jobs
 * that finished, ran past their deadline or are abandoned on a second interrupt, and calls Tick
 * with the count still in flight. Each step's callback holds the Wake through a shared_ptr, so a
 * step that ends after RunBatch returned still has a live object to signal.
 */
#include "engine/ChangeBatch.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/AccessHelpers.h"
#include "engine/BeaconryThread.h"

namespace tollmere::engine {
namespace {

// The tick bounds both the gap between Tick calls and how long an interrupt goes unnoticed.
constexpr auto kTick = std::chrono::milliseconds(100);

using Clock = std::chrono::steady_clock;

// Wakes the batch's thread when any computer ends. Shared with the steps, which may
// outlive the batch when it stopped waiting for them.
struct Wake {
    std::mutex mutex;
    std::condition_variable ready;
    // The flag stays set until the next wait, so a step that ends before waitUntil is called is
    // not missed.
    bool signalled = false;
    void notify()
    {
        {
            std::lock_guard lock(mutex);
            signalled = true;
        }
        ready.notify_one();
    }
    void waitUntil(Clock::time_point until)
    {
        std::unique_lock lock(mutex);
        ready.wait_until(lock, until, [this] { return signalled; });
        // The flag is reset after every wait, timeouts included. Several endings in one pass
        // collapse into one wake, which is enough because every job is checked afterwards.
        signalled = false;
    }
};

struct InFlight {
    std::size_t index;
    std::shared_ptr<ChangeSteps> steps;
    Clock::time_point started;
    Clock::time_point deadline;
};

// Read sets readOnly and never reboots. Enable is true only for the Enable action.
ChangeRequest requestFor(const ChangeRequest& shared, const BatchTarget& target)
{
    ChangeRequest request = shared;
    request.computer = target.computer;
    request.enable = target.action == BatchTarget::Action::Enable;
    request.readOnly = target.action == BatchTarget::Action::Read;
    request.reboot = shared.reboot && !request.readOnly;
    return request;
}

std::chrono::milliseconds since(Clock::time_point start, Clock::time_point now)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
}

} // namespace

void RunBatch(const ChangeRequest& Shared,
              const std::vector<BatchTarget>& Targets,
              std::size_t Parallel,
              const std::atomic<int>& Interrupts,
              const std::function<void(const BatchReport&)>& Report,
              const std::function<void(std::size_t InFlight)>& Tick)
{
    auto wake = std::make_shared<Wake>();
    std::vector<InFlight> inFlight;
    std::size_t next = 0;
    // Treating 0 as 1 keeps the loop from waiting forever with nothing started.
    if (Parallel == 0)
        Parallel = 1;

    while (next < Targets.size() || !inFlight.empty()) {
        const int interrupts = Interrupts.load();
        // Any interrupt reports every unstarted target as cancelled with started false. That moves
        // next to the end, so the loop below starts nothing.
        if (interrupts > 0) {
            for (; next < Targets.size(); ++next) {
                BatchReport report;
                report.index = next;
                report.outcome.errorCode = ERROR_CANCELLED;
                report.outcome.errorText = SystemErrorText(ERROR_CANCELLED);
                Report(report);
            }
        }
        for (; next < Targets.size() && inFlight.size() < Parallel; ++next) {
            const auto now = Clock::now();
            inFlight.push_back({next,
                                ChangeSteps::Start(requestFor(Shared, Targets[next]), [wake] { wake->notify(); }),
                                now,
                                now + TBeaconryThread::JobBound()});
        }

        // The wait ends at the earlier of the next tick and the nearest job deadline.
        auto until = Clock::now() + kTick;
        for (const auto& job : inFlight)
            until = std::min(until, job.deadline);
        wake->waitUntil(until);

        const auto now = Clock::now();
        const bool stopWaiting = Interrupts.load() > 1;
        std::erase_if(inFlight, [&](InFlight& job) {
            const bool done = job.steps->Done();
            if (!done && !stopWaiting && now < job.deadline)
                return false;
            BatchReport report;
            report.index = job.index;
            report.started = true;
            // A finished or overdue job gets its outcome from WaitUntil, which returns at once:
            // either the result or a time-out judged by stage. A job dropped by the second
            // interrupt is abandoned with ERROR_CANCELLED instead.
            report.outcome = done || now >= job.deadline ? job.steps->WaitUntil(job.deadline)
                                                         : job.steps->Abandon(ERROR_CANCELLED);
            // Elapsed time runs to this pass's clock reading, so it can exceed the actual run by
            // up to one tick.
            report.elapsed = since(job.started, now);
            Report(report);
            return true;
        });
        Tick(inFlight.size());
    }
}

} // namespace tollmere::engine
