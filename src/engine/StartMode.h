#pragma once
#include <string>

#include "platform/Win32.h"

namespace tollmere::engine {

// What a computer's CD-ROM driver key says about its start mode.
struct StartMode {
    enum class State {
        NotRead,  // not looked at, or the read failed
        Value,    // a DWORD: `value`
        NoKey,    // the driver's key does not exist
        NoValue,  // the key exists without the value
        NotDword, // the value has another type
    };
    State state = State::NotRead;
    DWORD value = 0;

    static StartMode Of(DWORD Value) { return {State::Value, Value}; }
    bool Is(DWORD Value) const { return state == State::Value && value == Value; }
    friend bool operator==(const StartMode&, const StartMode&) = default;
};

// Reads the start value from the open driver key. Result receives the failing call's
// code (0 also for a missing value or one of another type).
StartMode ReadStartValue(HKEY Key, LONG& Result);

// The read without a change: opens the driver key below Root for reading. NoKey when it
// does not exist; otherwise Result receives the failing call's code (0 on success).
StartMode ReadStartMode(HKEY Root, LONG& Result);

// For people: "CDROM drives enabled on X" for 3, "… disabled …" for 4, and words for
// a missing key or value and any other start mode.
std::string StartModeText(const StartMode& Mode, const std::string& Computer);

} // namespace tollmere::engine
