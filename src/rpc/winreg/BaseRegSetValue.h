#pragma once
// BaseRegSetValue (winreg opnum 22): writes a value of any type.

#include "rpc/ndr/ContextHandle.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tollmere::rpc::winreg {

inline constexpr uint32_t RegDword = 4;

struct BaseRegSetValueRequest {
    static constexpr uint16_t opnum = 22;
    ndr::ContextHandle hKey;
    std::string lpValueName;
    uint32_t dwType = RegDword;
    std::vector<uint8_t> lpData; // cbData is its size
};

struct BaseRegSetValueResponse {
    uint32_t returnValue = 0;
};

uint32_t encode(const BaseRegSetValueRequest& request, std::vector<uint8_t>& stub);
uint32_t decode(std::span<const uint8_t> stub, BaseRegSetValueResponse& response);

} // namespace tollmere::rpc::winreg
