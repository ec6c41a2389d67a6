#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/ChangeBatch.h"
#include "engine/StartMode.h"

namespace tollmere::cli {

// What became of one computer, for people and for --json.
struct ComputerResult {
    enum class Result { Ok, Error, Unknown, Skipped };
    enum class Restart { NotAsked, Requested, Refused, NotConfirmed };

    std::string computer;
    engine::BatchTarget::Action action = engine::BatchTarget::Action::Read;
    Result result = Result::Error;
    engine::StartMode before;
    engine::StartMode after;
    Restart restart = Restart::NotAsked;
    std::uint32_t errorCode = 0;
    std::string errorText; // the window's error text, unwrapped
    std::uint32_t writeError = 0;
    std::uint32_t restartError = 0;
    std::uint32_t serviceError = 0;
    std::string reason; // why a restore left the computer alone
    std::chrono::milliseconds elapsed {0};

    // Succeeded with nothing left to look at: no failure, no refused restart.
    bool clean() const;
    // A change to the value the computer already had.
    bool alreadySo() const;
};

ComputerResult resultOf(const engine::BatchTarget& Target, const engine::BatchReport& Report, bool Reboot);

// The window's text, then the reasons it leaves out, on one line; after "COMPUTER: "
// when the run has several computers.
std::string humanLine(const ComputerResult& Result, bool Prefixed = true);
// One JSON object on one line, without the line break.
std::string jsonLine(const ComputerResult& Result);

// For --json and restore: "enable", "disable", "status"; "ok", "error", "unknown",
// "skipped"; a start mode as a number, "no key", "no value", "not a number" or null.
const char* actionName(engine::BatchTarget::Action Action);
const char* resultName(ComputerResult::Result Result);

} // namespace tollmere::cli
