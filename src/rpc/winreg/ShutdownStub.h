#pragma once
// The request layout shared by winreg's BaseInitiateSystemShutdownEx and
// InitShutdown's InitEx: both take the same parameters in the same order.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tollmere::rpc::winreg {

struct ShutdownParameters {
    std::string lpMessage; // empty: no message (NULL pointer)
    uint32_t dwTimeout = 0;
    bool bForceAppsClosed = false;
    bool bRebootAfterShutdown = false;
    uint32_t dwReason = 0;
};

uint32_t encodeShutdown(const ShutdownParameters& parameters, std::vector<uint8_t>& stub);
// The reply is only the return value.
uint32_t decodeReturnValue(std::span<const uint8_t> stub, uint32_t& returnValue);

} // namespace tollmere::rpc::winreg
