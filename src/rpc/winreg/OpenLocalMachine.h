#pragma once
// OpenLocalMachine (winreg opnum 2): a handle to HKEY_LOCAL_MACHINE.

#include "rpc/ndr/ContextHandle.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tollmere::rpc::winreg {

struct OpenLocalMachineRequest {
    static constexpr uint16_t opnum = 2;
    uint32_t samDesired = 0x02000000; // MAXIMUM_ALLOWED
};

struct OpenLocalMachineResponse {
    ndr::ContextHandle phKey;
    uint32_t returnValue = 0;
};

// Returns 0, or the Win32 code that stops the request from being sent.
uint32_t encode(const OpenLocalMachineRequest& request, std::vector<uint8_t>& stub);
// Returns 0, or RPC_X_BAD_STUB_DATA for a malformed reply.
uint32_t decode(std::span<const uint8_t> stub, OpenLocalMachineResponse& response);

} // namespace tollmere::rpc::winreg
