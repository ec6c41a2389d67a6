#pragma once
// BaseRegCloseKey (winreg opnum 5): releases a key handle on the server.

#include "rpc/ndr/ContextHandle.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tollmere::rpc::winreg {

struct BaseRegCloseKeyRequest {
    static constexpr uint16_t opnum = 5;
    ndr::ContextHandle hKey;
};

struct BaseRegCloseKeyResponse {
    ndr::ContextHandle hKey; // zeroed by the server
    uint32_t returnValue = 0;
};

uint32_t encode(const BaseRegCloseKeyRequest& request, std::vector<uint8_t>& stub);
uint32_t decode(std::span<const uint8_t> stub, BaseRegCloseKeyResponse& response);

} // namespace tollmere::rpc::winreg
