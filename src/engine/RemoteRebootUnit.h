#pragma once
#include <cstdint>
#include <string>

#include "platform/Win32.h"

namespace tollmere::engine {

// The system call that sends the request; tests put a recorder in its place.
using InitiateShutdownCall = decltype(&::InitiateSystemShutdownExA);

// Asks Machine to shut down or restart at once. 0 on success, else ShutdownErrorCode().
std::int32_t RemoteReboot(const std::string& Machine,
                          bool ShutdownOnly,
                          bool Force,
                          std::uint32_t Reason,
                          InitiateShutdownCall initiate = &::InitiateSystemShutdownExA);

// Maps the thread's last error: -1 access or account problem, -2 network problem,
// otherwise the code itself.
std::int32_t ShutdownErrorCode();

} // namespace tollmere::engine
