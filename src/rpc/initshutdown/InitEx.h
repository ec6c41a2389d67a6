#pragma once
// InitEx (\PIPE\InitShutdown opnum 2): the remote restart for servers whose
// winreg interface does not offer it.

#include "rpc/winreg/ShutdownStub.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tollmere::rpc::initshutdown {

struct InitExRequest : winreg::ShutdownParameters {
    static constexpr uint16_t opnum = 2;
};

struct InitExResponse {
    uint32_t returnValue = 0;
};

uint32_t encode(const InitExRequest& request, std::vector<uint8_t>& stub);
uint32_t decode(std::span<const uint8_t> stub, InitExResponse& response);

} // namespace tollmere::rpc::initshutdown
