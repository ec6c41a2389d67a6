/*
 * Writes the key's context handle as the whole request. The reply is the returned handle followed
 * by the return value, with no bytes allowed after them.
 */
#include "rpc/winreg/BaseRegCloseKey.h"

#include "rpc/Win32Error.h"
#include "rpc/ndr/NdrReader.h"
#include "rpc/ndr/NdrWriter.h"

namespace tollmere::rpc::winreg {

uint32_t encode(const BaseRegCloseKeyRequest& request, std::vector<uint8_t>& stub)
{
    ndr::NdrWriter w;
    w.contextHandle(request.hKey); // [in,out] hKey
    stub = w.take();
    return w.error();
}

uint32_t decode(std::span<const uint8_t> stub, BaseRegCloseKeyResponse& response)
{
    ndr::NdrReader r(stub);
    response.hKey = r.contextHandle();
    response.returnValue = r.u32();
    return r.finish() ? 0 : win32::RpcBadStubData;
}

} // namespace tollmere::rpc::winreg
