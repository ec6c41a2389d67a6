#pragma once
// One service control call (MS-SCMR), marshalled by Samba's own code through the shim.

#include "rpc/shim/svcctl.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tollmere::rpc::svcctl {

// What each opnum reads and fills: see shim_svcctl_call.
struct ServiceRequest {
    uint16_t opnum = 0;
    shim_svcctl_call call {};
};

struct ServiceResponse {
    uint16_t opnum = 0;
    shim_svcctl_call call {};
};

uint32_t encode(const ServiceRequest& request, std::vector<uint8_t>& stub);
uint32_t decode(std::span<const uint8_t> stub, ServiceResponse& response);

} // namespace tollmere::rpc::svcctl
