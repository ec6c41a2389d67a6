/*
 * Delegates to the shared shutdown stub: the request is written as ShutdownParameters, and the
 * reply holds only the return value.
 */
#include "rpc/winreg/BaseInitiateSystemShutdownEx.h"

namespace tollmere::rpc::winreg {

uint32_t encode(const BaseInitiateSystemShutdownExRequest& request, std::vector<uint8_t>& stub)
{
    return encodeShutdown(request, stub);
}

uint32_t decode(std::span<const uint8_t> stub, BaseInitiateSystemShutdownExResponse& response)
{
    return decodeReturnValue(stub, response.returnValue);
}

} // namespace tollmere::rpc::winreg
