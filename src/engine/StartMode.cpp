/*
 * Reads the CD-ROM driver's start value from a registry root and turns it into a StartMode, and
 * from there into text for people. ReadStartMode opens the driver key and hands it to
 * ReadStartValue. Both fold a missing key, a missing value or a non-DWORD value into a State and
 * set Result to success. Result therefore stays nonzero only for a real failure, which returns
 * NotRead.
 */
#include "engine/StartMode.h"

#include "engine/BeaconryThread.h"
#include "platform/Handles.h"

namespace tollmere::engine {

StartMode ReadStartValue(HKEY Key, LONG& Result)
{
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    // The value is read straight into a DWORD, and `size` then tells whether it was four bytes.
    Result = RegQueryValueExA(Key, TBeaconryThread::kValueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    // Set as a Value first; the branches below replace it for every other result.
    StartMode mode = StartMode::Of(value);
    if (Result == ERROR_FILE_NOT_FOUND)
        mode = {StartMode::State::NoValue, 0};
    // A value too big for a DWORD answers "more data": it is not one either.
    else if (Result == ERROR_MORE_DATA || (Result == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof value)))
        mode = {StartMode::State::NotDword, 0};
    else if (Result != ERROR_SUCCESS)
        return {};
    // Every state that reaches this point is an answer, so Result is reset to success.
    Result = ERROR_SUCCESS;
    return mode;
}

StartMode ReadStartMode(HKEY Root, LONG& Result)
{
    platform::UniqueHkey key;
    Result = RegOpenKeyExA(Root, TBeaconryThread::kKeyPath, 0, KEY_QUERY_VALUE, key.receive());
    // A missing key is an answer (NoKey), not a failure.
    if (Result == ERROR_FILE_NOT_FOUND) {
        Result = ERROR_SUCCESS;
        return {StartMode::State::NoKey, 0};
    }
    if (Result != ERROR_SUCCESS)
        return {};
    return ReadStartValue(key.get(), Result);
}

std::string StartModeText(const StartMode& Mode, const std::string& Computer)
{
    switch (Mode.state) {
    case StartMode::State::Value:
        break;
    case StartMode::State::NoKey:
        return "No CD-ROM driver key on " + Computer;
    case StartMode::State::NoValue:
        return "No start mode set for the CD-ROM driver on " + Computer;
    case StartMode::State::NotDword:
        return "The CD-ROM driver's start mode on " + Computer + " is not a number";
    case StartMode::State::NotRead:
        return "The CD-ROM driver's start mode on " + Computer + " is not known";
    }
    // The enabled and disabled values use the worker's own success wording.
    if (Mode.value == TBeaconryThread::kEnabled)
        return TBeaconryThread::SuccessText(true, Computer);
    if (Mode.value == TBeaconryThread::kDisabled)
        return TBeaconryThread::SuccessText(false, Computer);
    // Start modes 0 to 2 get a name and any other value shows only its number. For example, mode 1
    // on PC1 gives "CD-ROM driver start mode 1 (system) on PC1".
    const char* names[] = {" (boot)", " (system)", " (automatic)"};
    return "CD-ROM driver start mode " + std::to_string(Mode.value) + (Mode.value < 3 ? names[Mode.value] : "") + " on "
           + Computer;
}

} // namespace tollmere::engine
