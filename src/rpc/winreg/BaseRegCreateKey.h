#pragma once
// BaseRegCreateKey (winreg opnum 6): opens a subkey, creating it when missing.

#include "rpc/ndr/ContextHandle.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tollmere::rpc::winreg {

inline constexpr uint32_t RegOptionNonVolatile = 0;
inline constexpr uint32_t RegCreatedNewKey = 1;
inline constexpr uint32_t RegOpenedExistingKey = 2;

struct BaseRegCreateKeyRequest {
    static constexpr uint16_t opnum = 6;
    ndr::ContextHandle hKey;
    std::string lpSubKey; // UTF-8, relative to hKey
    std::string lpClass;  // empty: sent as the absent string
    uint32_t dwOptions = RegOptionNonVolatile;
    uint32_t samDesired = 0;
    uint32_t lpdwDisposition = 0;
};

struct BaseRegCreateKeyResponse {
    ndr::ContextHandle phkResult;
    std::optional<uint32_t> lpdwDisposition;
    uint32_t returnValue = 0;
};

uint32_t encode(const BaseRegCreateKeyRequest& request, std::vector<uint8_t>& stub);
uint32_t decode(std::span<const uint8_t> stub, BaseRegCreateKeyResponse& response);

} // namespace tollmere::rpc::winreg
