#pragma once
// BaseRegQueryValue (winreg opnum 17): reads a value's type and data.
// With ERROR_MORE_DATA the server reports the size it needs in lpcbData.

#include "rpc/ndr/ContextHandle.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tollmere::rpc::winreg {

struct BaseRegQueryValueRequest {
    static constexpr uint16_t opnum = 17;
    ndr::ContextHandle hKey;
    std::string lpValueName;
    uint32_t lpcbData = 0; // bytes offered for the data
};

struct BaseRegQueryValueResponse {
    std::optional<uint32_t> lpType;
    std::vector<uint8_t> lpData;
    std::optional<uint32_t> lpcbData;
    std::optional<uint32_t> lpcbLen;
    uint32_t returnValue = 0;
};

uint32_t encode(const BaseRegQueryValueRequest& request, std::vector<uint8_t>& stub);
// `offered` is the request's lpcbData: a server returning more is lying.
uint32_t decode(std::span<const uint8_t> stub, uint32_t offered, BaseRegQueryValueResponse& response);

} // namespace tollmere::rpc::winreg
