/*
 * Declares the request, which adds only its opnum to the shared ShutdownParameters, and the reply,
 * which carries only the server's return value. Both go through encode and decode overloads that
 * ShutdownStub implements.
 */
#pragma once
// BaseInitiateSystemShutdownEx (winreg opnum 30): remote shutdown or restart.

#include "rpc/winreg/ShutdownStub.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tollmere::rpc::winreg {

struct BaseInitiateSystemShutdownExRequest : ShutdownParameters {
    static constexpr uint16_t opnum = 30;
};

struct BaseInitiateSystemShutdownExResponse {
    uint32_t returnValue = 0;
};

uint32_t encode(const BaseInitiateSystemShutdownExRequest& request, std::vector<uint8_t>& stub);
uint32_t decode(std::span<const uint8_t> stub, BaseInitiateSystemShutdownExResponse& response);

} // namespace tollmere::rpc::winreg
