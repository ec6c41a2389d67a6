/*
 * Turns one computer's batch report into a ComputerResult, then renders that result either as a
 * line for people or as a one-line JSON object. resultOf copies the engine's outcome and maps its
 * kind to Ok, Error or Unknown. It sorts out the restart only when a reboot was asked for and the
 * value was actually changed. humanLine and jsonLine read the same fields. The helpers in the
 * unnamed namespace give the fixed words and error objects the JSON output uses, and clean and
 * alreadySo sum up a result for callers.
 */
#include "cli/ComputerResult.h"

#include "cli/Json.h"
#include "engine/AccessHelpers.h"
#include "engine/BeaconryThread.h"
#include "engine/NoAnswer.h"
#include "engine/Trim.h"

namespace tollmere::cli {
namespace {

using engine::BatchTarget;
using engine::ChangeOutcome;
using engine::StartMode;

// Used instead of the no-answer text when the wait ended with ERROR_CANCELLED: the remote write
// may still have gone through.
constexpr const char* kStoppedWaiting = "Stopped waiting: the change may have been made";

// A read value becomes a bare JSON number, so Value 4 gives 4. The other known states become
// quoted words, and NotRead or any value outside the switch falls through to null.
std::string modeJson(const StartMode& mode)
{
    switch (mode.state) {
    case StartMode::State::Value:
        return std::to_string(mode.value);
    case StartMode::State::NoKey:
        return "\"no key\"";
    case StartMode::State::NoValue:
        return "\"no value\"";
    case StartMode::State::NotDword:
        return "\"not a number\"";
    case StartMode::State::NotRead:
        break;
    }
    return "null";
}

// NotAsked, and any value the switch does not name, falls through to "not asked".
const char* restartName(ComputerResult::Restart restart)
{
    switch (restart) {
    case ComputerResult::Restart::Requested:
        return "requested";
    case ComputerResult::Restart::Refused:
        return "refused";
    case ComputerResult::Restart::NotConfirmed:
        return "not confirmed";
    case ComputerResult::Restart::NotAsked:
        break;
    }
    return "not asked";
}

// The text goes through json::quoted, so arbitrary bytes still make a valid JSON string; the code
// is printed in decimal.
std::string errorJson(std::uint32_t code, const std::string& text)
{
    return "{\"code\":" + std::to_string(code) + ",\"text\":" + json::quoted(text) + "}";
}

// Maps an action to the start-mode value it aims for. Read would map to kDisabled, but alreadySo
// never calls this for Read.
unsigned targetValue(BatchTarget::Action action)
{
    return action == BatchTarget::Action::Enable ? engine::TBeaconryThread::kEnabled
                                                 : engine::TBeaconryThread::kDisabled;
}

} // namespace

// Read falls through to "status", the word --json and restore use for it.
const char* actionName(BatchTarget::Action Action)
{
    switch (Action) {
    case BatchTarget::Action::Enable:
        return "enable";
    case BatchTarget::Action::Disable:
        return "disable";
    case BatchTarget::Action::Read:
        break;
    }
    return "status";
}

// Error, and any value the switch does not name, falls through to "error".
const char* resultName(ComputerResult::Result Result)
{
    switch (Result) {
    case ComputerResult::Result::Ok:
        return "ok";
    case ComputerResult::Result::Unknown:
        return "unknown";
    case ComputerResult::Result::Skipped:
        return "skipped";
    case ComputerResult::Result::Error:
        break;
    }
    return "error";
}

// Unknown and Error are never clean. A Refused or NotConfirmed restart also spoils an otherwise
// successful change.
bool ComputerResult::clean() const
{
    return (result == Result::Ok || result == Result::Skipped)
           && (restart == Restart::NotAsked || restart == Restart::Requested);
}

bool ComputerResult::alreadySo() const
{
    // True only for a successful Enable or Disable whose before-value already matched the target,
    // for example Disable on a computer that already read kDisabled.
    return result == Result::Ok && action != BatchTarget::Action::Read && before.Is(targetValue(action));
}

// Copies the outcome's values and errors first, then lets the outcome kind decide the result and
// its error text.
ComputerResult resultOf(const BatchTarget& Target, const engine::BatchReport& Report, bool Reboot)
{
    const ChangeOutcome& outcome = Report.outcome;
    ComputerResult result;
    result.computer = Target.computer;
    result.action = Target.action;
    result.before = outcome.before;
    result.after = outcome.after;
    result.elapsed = Report.elapsed;
    result.serviceError = outcome.serviceError;
    result.writeError = outcome.writeError;
    result.errorCode = outcome.errorCode;
    // Changed and Read both count as Ok. Only Failed keeps the engine's own error text, while
    // Unknown gets one of two fixed texts.
    switch (outcome.kind) {
    case ChangeOutcome::Kind::Changed:
    case ChangeOutcome::Kind::Read:
        result.result = ComputerResult::Result::Ok;
        break;
    case ChangeOutcome::Kind::Failed:
        result.result = ComputerResult::Result::Error;
        result.errorText = outcome.errorText;
        break;
    case ChangeOutcome::Kind::Unknown:
        result.result = ComputerResult::Result::Unknown;
        result.errorText
            = outcome.errorCode == ERROR_CANCELLED ? kStoppedWaiting : engine::TBeaconryThread::kNoAnswerText;
        break;
    }
    // Restart stays NotAsked unless a reboot was requested and the value was changed, so reads and
    // failures never report one. A zero error means the restart was requested. A no-answer code or
    // a cancelled wait leaves it NotConfirmed, and any other code means Refused.
    if (Reboot && outcome.kind == ChangeOutcome::Kind::Changed) {
        result.restartError = outcome.restartError;
        if (outcome.restartError == 0)
            result.restart = ComputerResult::Restart::Requested;
        else
            result.restart = engine::IsNoAnswer(outcome.restartError) || outcome.restartError == ERROR_CANCELLED
                                 ? ComputerResult::Restart::NotConfirmed
                                 : ComputerResult::Restart::Refused;
    }
    return result;
}

std::string humanLine(const ComputerResult& Result, bool Prefixed)
{
    std::string line = Prefixed ? Result.computer + ": " : std::string();
    // Skipped results return here with only the reason, so restart and service notes are never
    // appended to them.
    if (Result.result == ComputerResult::Result::Skipped)
        return line + "left as it is: " + Result.reason;
    if (Result.result != ComputerResult::Result::Ok) {
        // Error and Unknown both show the trimmed error text. The write error's system text is
        // added only for Error.
        line += "Error: (" + engine::Trim(Result.errorText) + ")";
        if (Result.writeError != 0 && Result.result == ComputerResult::Result::Error)
            line += "; reason: " + engine::SystemErrorText(Result.writeError);
    } else if (Result.action == BatchTarget::Action::Read) {
        line += engine::StartModeText(Result.before, Result.computer);
    } else {
        line += engine::TBeaconryThread::SuccessText(Result.action == BatchTarget::Action::Enable, Result.computer);
        // The success text is the same whether or not anything changed, so this note marks a
        // computer that already had the target value.
        if (Result.alreadySo())
            line += " (already so)";
    }
    // Restart and service notes follow the main text, in that order, each after "; ".
    if (Result.restart == ComputerResult::Restart::Refused)
        line += "; restart refused: " + engine::SystemErrorText(Result.restartError);
    else if (Result.restart == ComputerResult::Restart::NotConfirmed)
        line += "; restart not confirmed: " + engine::SystemErrorText(Result.restartError);
    if (Result.serviceError != 0)
        line += "; Remote Registry service not put back: " + engine::SystemErrorText(Result.serviceError);
    return line;
}

// Every key is always written, in a fixed order, with null for anything absent.
std::string jsonLine(const ComputerResult& Result)
{
    std::string line = "{\"computer\":" + json::quoted(Result.computer);
    line += ",\"action\":" + json::quoted(actionName(Result.action));
    line += ",\"result\":" + json::quoted(resultName(Result.result));
    line += ",\"before\":" + modeJson(Result.before);
    line += ",\"after\":" + modeJson(Result.after);
    line += ",\"restart\":" + json::quoted(restartName(Result.restart));
    // The error object appears only for Error and Unknown. Ok and Skipped get null even if
    // errorCode holds a value.
    const bool failed
        = Result.result == ComputerResult::Result::Error || Result.result == ComputerResult::Result::Unknown;
    line += ",\"error\":" + (failed ? errorJson(Result.errorCode, engine::Trim(Result.errorText)) : "null");
    line += ",\"restart_error\":"
            + (Result.restartError != 0 ? errorJson(Result.restartError, engine::SystemErrorText(Result.restartError))
                                        : "null");
    line += ",\"service_error\":"
            + (Result.serviceError != 0 ? errorJson(Result.serviceError, engine::SystemErrorText(Result.serviceError))
                                        : "null");
    line += ",\"reason\":" + (Result.reason.empty() ? std::string("null") : json::quoted(Result.reason));
    // Elapsed time as whole milliseconds, then the closing brace; no newline is added.
    line += ",\"ms\":" + std::to_string(Result.elapsed.count()) + "}";
    return line;
}

} // namespace tollmere::cli
