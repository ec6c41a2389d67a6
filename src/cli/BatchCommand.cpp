/*
 * Plans and runs a command over many computers at once. planBatch runs before the password is
 * asked for and fills the plan. It takes either a restore report, or the command-line names plus a
 * targets file, each given the engine action derived from the command's action. runBatch then adds
 * workgroup members, drops repeats and prints the report's skipped entries. It hands the targets
 * to engine::RunBatch with one ChangeRequest shared by all. Each finished computer becomes a
 * ComputerResult that is counted in a Tally and printed at once. The Tally then gives the summary
 * line and the exit code.
 */
#include "cli/BatchCommand.h"

#include <chrono>
#include <unordered_set>

#include "cli/Interrupts.h"
#include "cli/ProgressLine.h"
#include "cli/RestorePlan.h"
#include "cli/TargetList.h"
#include "engine/BeaconryThread.h"
#include "engine/ChangeSteps.h"
#include "platform/CallTimeout.h"

namespace tollmere::cli {
namespace {

using engine::BatchTarget;

// Only Enable and Disable write; Status reads. Restore also falls to Read here, since a restore's
// targets come with their own actions from its report.
BatchTarget::Action actionOf(Action action)
{
    switch (action) {
    case Action::Enable:
        return BatchTarget::Action::Enable;
    case Action::Disable:
        return BatchTarget::Action::Disable;
    case Action::Status:
    case Action::Restore:
        break;
    }
    return BatchTarget::Action::Read;
}

// changed and already count writes; enabled, disabled and otherwise count reads; restartsRefused
// can overlap either group.
struct Tally {
    std::size_t changed = 0, already = 0, failed = 0, unknown = 0, skipped = 0, restartsRefused = 0;
    std::size_t enabled = 0, disabled = 0, otherwise = 0;

    // Error, Unknown and Skipped are counted alone. An Ok result lands in one read or write bucket
    // and, if not clean, also in restartsRefused. A changed computer whose restart was refused is
    // therefore counted twice.
    void add(const ComputerResult& result)
    {
        switch (result.result) {
        case ComputerResult::Result::Error:
            ++failed;
            return;
        case ComputerResult::Result::Unknown:
            ++unknown;
            return;
        case ComputerResult::Result::Skipped:
            ++skipped;
            return;
        case ComputerResult::Result::Ok:
            break;
        }
        if (!result.clean())
            ++restartsRefused;
        if (result.action == BatchTarget::Action::Read) {
            if (result.before.Is(engine::TBeaconryThread::kEnabled))
                ++enabled;
            else if (result.before.Is(engine::TBeaconryThread::kDisabled))
                ++disabled;
            else
                ++otherwise;
        } else if (result.alreadySo()) {
            ++already;
        } else {
            ++changed;
        }
    }
    // A refused restart counts against the run even though the value was changed, and that makes
    // the exit code 1.
    std::size_t notClean() const { return failed + unknown + restartsRefused; }

    // A status run with 3 enabled and 1 failed reads "3 enabled, 0 disabled, 0 otherwise, 1
    // failed". A change with 2 changed and 1 unknown reads "2 changed, 0 already so, 0 failed, 1
    // unknown". The trailing parts appear only when non-zero.
    std::string summary(bool status) const
    {
        const auto count = [](std::size_t n, const char* what) { return std::to_string(n) + " " + what; };
        std::string line = status
                               ? count(enabled, "enabled, ") + count(disabled, "disabled, ")
                                     + count(otherwise, "otherwise, ") + count(failed, "failed")
                               : count(changed, "changed, ") + count(already, "already so, ") + count(failed, "failed");
        if (unknown != 0)
            line += ", " + count(unknown, "unknown");
        if (restartsRefused != 0)
            line += ", " + count(restartsRefused, "restarts not made");
        if (skipped != 0)
            line += ", " + count(skipped, "left alone");
        return line;
    }
};

} // namespace

// A restore takes both its targets and its skipped computers from the report and ignores
// Options.computers. Otherwise each named computer is checked in order and the first bad one stops
// planning, with its name appended to the message. The targets file then appends its names, and
// every target gets the same action.
bool planBatch(const CliOptions& Options, BatchPlan& Plan, std::string& problem)
{
    if (Options.action == Action::Restore) {
        RestorePlan restore;
        if (!readRestorePlan(Options.report, restore, problem))
            return false;
        Plan.targets = std::move(restore.targets);
        Plan.skipped = std::move(restore.skipped);
        return true;
    }
    std::vector<std::string> names;
    for (const auto& name : Options.computers) {
        if (auto wrong = computerNameProblem(name); !wrong.empty()) {
            problem = wrong + ": " + name;
            return false;
        }
        names.push_back(name);
    }
    if (Options.targetsFile && !readTargetsFile(*Options.targetsFile, names, problem))
        return false;
    for (auto& name : names)
        Plan.targets.push_back({std::move(name), actionOf(Options.action)});
    return true;
}

int runBatch(const CliOptions& Options,
             BatchPlan Plan,
             SecretString Password,
             std::ostream& out,
             std::ostream& err,
             bool errIsTerminal)
{
    // The workgroup is listed only here, after the password, and a listing failure exits 1 rather
    // than the usage code 2.
    if (Options.workgroup) {
        std::vector<std::string> listed;
        std::string problem;
        if (!workgroupComputers(*Options.workgroup, listed, problem)) {
            err << "tollmere-cli: " << problem << '\n';
            return 1;
        }
        for (auto& name : listed)
            Plan.targets.push_back({std::move(name), actionOf(Options.action)});
    }
    // Each computer once, as it was named first.
    std::unordered_set<std::string> seen;
    // Names are compared through foldedName, so two spellings that fold alike are one computer;
    // erase_if visits in order, so the earliest entry survives.
    std::erase_if(Plan.targets,
                  [&](const BatchTarget& target) { return !seen.insert(foldedName(target.computer)).second; });
    // A restore whose report left every computer alone still goes on, so its skipped lines and
    // summary are printed.
    if (Plan.targets.empty() && Plan.skipped.empty()) {
        err << "tollmere-cli: no computers to work on\n";
        return 1;
    }

    Tally tally;
    // Counts skipped computers too; it decides whether humanLine prefixes each line with the
    // computer's name.
    const bool several = Plan.targets.size() + Plan.skipped.size() > 1;
    // Counting and printing happen together, and each line is flushed so that a reader of a pipe
    // sees every computer as it ends.
    const auto print = [&](const ComputerResult& result) {
        tally.add(result);
        out << (Options.json ? jsonLine(result) : humanLine(result, several)) << '\n' << std::flush;
    };
    for (const auto& skipped : Plan.skipped)
        print(skipped);

    engine::ChangeRequest shared;
    shared.user = Options.user.value_or("");
    shared.password = std::move(Password);
    shared.domain = Options.domain;
    shared.reboot = Options.reboot;
    shared.startService = Options.serviceStart;
    shared.recordModes = true;
    // The answer timeout is process-wide and set before any computer is contacted.
    platform::SetRemoteCallTimeout(Options.timeout);

    auto& interrupts = interruptCount();
    // Reset before the handler is installed so that Ctrl-C presses from before this run are not
    // counted.
    interrupts = 0;
    catchInterrupts();
    ProgressLine progress(err, errIsTerminal, Plan.targets.size());
    std::size_t done = 0;
    bool told = false;
    engine::RunBatch(
        shared,
        Plan.targets,
        Options.parallel,
        interrupts,
        [&](const engine::BatchReport& report) {
            progress.Clear();
            // report.index points into Plan.targets, so the targets must not change while RunBatch
            // runs.
            print(resultOf(Plan.targets[report.index], report, Options.reboot));
            ++done;
        },
        [&](std::size_t inFlight) {
            // The notice is written once, only after a Ctrl-C while computers are still in
            // progress. The progress line is cleared first so that the two do not share a line.
            if (interrupts > 0 && !told && inFlight > 0) {
                progress.Clear();
                err << "tollmere-cli: interrupted: waiting for the " << inFlight
                    << " computers in progress (Ctrl-C again to stop waiting)\n";
                told = true;
            }
            progress.Update(done, tally.notClean(), inFlight);
        });
    progress.Clear();
    (Options.json ? err : out) << tally.summary(Options.action == Action::Status) << '\n';
    // Cleared once the run is over, since no computer needs the password after RunBatch returns.
    shared.password.clear();

    // A moment for the last closes to go out; a computer that stopped answering is not
    // waited for.
    engine::ChangeSteps::AllEndedWithin(std::chrono::seconds(1));
    return tally.notClean() == 0 ? 0 : 1;
}

} // namespace tollmere::cli
