/*
 * Turns a report of one JSON object per line into a restore plan. readRestorePlan reads each line,
 * entryOf checks its fields into an Entry, and whyLeftAlone decides whether that computer's
 * earlier start mode goes back. A computer whose value goes back becomes a target whose action
 * writes the recorded value again. Every other computer goes to the skipped list with its reason.
 * A line that cannot be read or checked, or a computer named twice, ends the read with a message
 * that starts with the report path and line number.
 */
#include "cli/RestorePlan.h"

#include <fstream>
#include <map>

#include "cli/Json.h"
#include "cli/TargetList.h"
#include "engine/BeaconryThread.h"
#include "engine/Trim.h"

namespace tollmere::cli {
namespace {

using engine::BatchTarget;
using engine::StartMode;

// Longer lines are refused before json::parse ever sees them, which bounds the work a single line
// can cause.
constexpr std::size_t kMaxLineLength = 64 * 1024;

// One checked report line. before is the start mode recorded before that run; a JSON null leaves
// it as StartMode is default-constructed.
struct Entry {
    std::string computer;
    BatchTarget::Action action = BatchTarget::Action::Read;
    std::string result;
    StartMode before;
};

// The checks run in order (object, computer, action, result, before), and the first that fails
// sets problem and returns nullopt.
std::optional<Entry> entryOf(const json::Value& line, std::string& problem)
{
    // Yields null both for an absent member and for one that is not a string, so a non-string
    // field is reported as if it were missing.
    const auto text = [&](const char* name) -> const std::string* {
        const json::Value* member = line.member(name);
        return member == nullptr ? nullptr : member->string();
    };
    if (line.object() == nullptr) {
        problem = "not a JSON object";
        return std::nullopt;
    }
    Entry entry;
    const std::string* computer = text("computer");
    if (computer == nullptr) {
        problem = "no \"computer\"";
        return std::nullopt;
    }
    // This is the same name check the targets file uses, so a report cannot bring in a name a
    // targets file would refuse.
    if (auto wrong = computerNameProblem(*computer); !wrong.empty()) {
        problem = wrong;
        return std::nullopt;
    }
    entry.computer = *computer;
    // "status" keeps the default Read action; a missing action or any other word is refused.
    const std::string* action = text("action");
    if (action != nullptr && *action == "enable")
        entry.action = BatchTarget::Action::Enable;
    else if (action != nullptr && *action == "disable")
        entry.action = BatchTarget::Action::Disable;
    else if (action == nullptr || *action != "status") {
        problem = "\"action\" is not enable, disable or status";
        return std::nullopt;
    }
    const std::string* result = text("result");
    if (result == nullptr || (*result != "ok" && *result != "error" && *result != "unknown" && *result != "skipped")) {
        problem = "\"result\" is not ok, error, unknown or skipped";
        return std::nullopt;
    }
    entry.result = *result;
    const json::Value* before = line.member("before");
    if (before == nullptr) {
        problem = "no \"before\"";
        return std::nullopt;
    }
    // A number must be a whole DWORD: 3 passes; 3.5 fails because it casts to 3 and 3 != 3.5; -1
    // and 4294967296 fail the range test, so the cast only ever sees values in range.
    if (const double* number = before->number()) {
        if (*number < 0 || *number > 0xFFFFFFFFu || *number != static_cast<double>(static_cast<DWORD>(*number))) {
            problem = "\"before\" is not a start mode";
            return std::nullopt;
        }
        entry.before = StartMode::Of(static_cast<DWORD>(*number));
    } else if (const std::string* word = before->string()) {
        // These words stand for a missing key, a missing value and a value that was not a DWORD.
        if (*word == "no key")
            entry.before.state = StartMode::State::NoKey;
        else if (*word == "no value")
            entry.before.state = StartMode::State::NoValue;
        else if (*word == "not a number")
            entry.before.state = StartMode::State::NotDword;
        else {
            problem = "\"before\" is not a start mode";
            return std::nullopt;
        }
    } else if (!before->isNull()) {
        problem = "\"before\" is not a start mode";
        return std::nullopt;
    }
    return entry;
}

// Why the entry's computer is left alone, or empty when its value goes back.
std::string whyLeftAlone(const Entry& entry)
{
    using engine::TBeaconryThread;
    // The tests run from the coarsest to the finest, and the first that applies gives the reason.
    // Example: a Disable run with result "ok" and before 3 passes every test and returns empty, so
    // the computer is restored. The same run with before 4 returns "already so".
    if (entry.action == BatchTarget::Action::Read)
        return "that run only read the value";
    // Both "ok" and "unknown" go on, since an unanswered write may still have been made.
    if (entry.result == "error" || entry.result == "skipped")
        return "that run did not change it";
    switch (entry.before.state) {
    case StartMode::State::NoKey:
        return "the key did not exist before that run; it is not deleted";
    case StartMode::State::NoValue:
        return "there was no value before that run; it is not deleted";
    case StartMode::State::NotDword:
        return "the value before that run was not a number";
    case StartMode::State::NotRead:
        return "the value before that run is not known";
    case StartMode::State::Value:
        break;
    }
    // Only the two values this program writes can be put back. A recorded 2, for example, is
    // reported and left alone.
    if (entry.before.value != TBeaconryThread::kEnabled && entry.before.value != TBeaconryThread::kDisabled)
        return "the value before that run was " + std::to_string(entry.before.value) + ", neither 3 nor 4";
    const unsigned target
        = entry.action == BatchTarget::Action::Enable ? TBeaconryThread::kEnabled : TBeaconryThread::kDisabled;
    if (entry.before.value == target)
        return "it was already so before that run";
    return {};
}

} // namespace

bool readRestorePlan(const std::string& Path, RestorePlan& Plan, std::string& problem)
{
    std::ifstream file(Path, std::ios::binary);
    if (!file) {
        problem = "cannot read the report " + Path;
        return false;
    }
    // Keys are folded names, so "PC1" and "pc1" count as the same computer. The stored line number
    // goes into the duplicate message.
    std::map<std::string, std::size_t> lines; // computer, folded → its line
    std::string line;
    std::size_t number = 0;
    while (std::getline(file, line)) {
        ++number;
        // The prefix is built only when a line fails.
        const auto where = [&] { return Path + ":" + std::to_string(number) + ": "; };
        if (line.size() > kMaxLineLength) {
            problem = where() + "the line is too long for a report";
            return false;
        }
        // Blank lines are skipped but still counted, so line numbers match the file.
        if (engine::Trim(line).empty())
            continue;
        std::string why;
        const auto value = json::parse(line, why);
        // When parsing fails, why holds the parser's message and entryOf is not called.
        const auto entry = value ? entryOf(*value, why) : std::nullopt;
        if (!entry) {
            problem = where() + why;
            return false;
        }
        // A repeated computer fails the read even when both of its lines would have been skipped.
        const auto [seen, added] = lines.emplace(foldedName(entry->computer), number);
        if (!added) {
            problem = where() + entry->computer + " is already on line " + std::to_string(seen->second);
            return false;
        }
        if (auto reason = whyLeftAlone(*entry); !reason.empty()) {
            ComputerResult skipped;
            skipped.computer = entry->computer;
            skipped.action = entry->action;
            skipped.result = ComputerResult::Result::Skipped;
            skipped.before = entry->before;
            skipped.reason = std::move(reason);
            Plan.skipped.push_back(std::move(skipped));
        } else {
            // Only before values 3 and 4 reach here, so 3 restores with Enable and 4 with Disable.
            Plan.targets.push_back({entry->computer,
                                    entry->before.value == engine::TBeaconryThread::kEnabled
                                        ? BatchTarget::Action::Enable
                                        : BatchTarget::Action::Disable});
        }
    }
    // A getline that stops at the end of the file sets eof and fail, not bad, so only a real read
    // error lands here.
    if (file.bad()) {
        problem = "cannot read the report " + Path;
        return false;
    }
    return true;
}

} // namespace tollmere::cli
