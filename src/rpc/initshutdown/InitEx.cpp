/*
 * Reuses winreg's shutdown stub code for InitEx: the request shares its parameters, and the
 * response carries only a return value.
 */
#include "rpc/initshutdown/InitEx.h"

namespace tollmere::rpc::initshutdown {

uint32_t encode(const InitExRequest& request, std::vector<uint8_t>& stub)
{
    return winreg::encodeShutdown(request, stub);
}

uint32_t decode(std::span<const uint8_t> stub, InitExResponse& response)
{
    return winreg::decodeReturnValue(stub, response.returnValue);
}

} // namespace tollmere::rpc::initshutdown
