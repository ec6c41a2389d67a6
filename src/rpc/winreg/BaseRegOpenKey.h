/*
 * Declares the open-key request and reply. samDesired defaults to KeyRead, so a request that sets
 * nothing else asks for that access.
 */
#pragma once
// BaseRegOpenKey (winreg opnum 15): opens an existing subkey.

#include "rpc/ndr/ContextHandle.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tollmere::rpc::winreg {

inline constexpr uint32_t KeyRead = 0x00020019;

struct BaseRegOpenKeyRequest {
    static constexpr uint16_t opnum = 15;
    ndr::ContextHandle hKey;
    std::string lpSubKey;
    uint32_t dwOptions = 0;
    uint32_t samDesired = KeyRead;
};

struct BaseRegOpenKeyResponse {
    ndr::ContextHandle phkResult;
    uint32_t returnValue = 0;
};

uint32_t encode(const BaseRegOpenKeyRequest& request, std::vector<uint8_t>& stub);
uint32_t decode(std::span<const uint8_t> stub, BaseRegOpenKeyResponse& response);

} // namespace tollmere::rpc::winreg
