#pragma once
#include <cstdint>
#include <string>

namespace tollmere::engine {

// Asks Machine to shut down or restart at once. 0 on success, else ShutdownErrorCode().
std::int32_t RemoteReboot(const std::string& Machine, bool ShutdownOnly, bool Force, std::uint32_t Reason);

// Maps the thread's last error: -1 access or account problem, -2 network problem,
// otherwise the code itself.
std::int32_t ShutdownErrorCode();

}  // namespace tollmere::engine
